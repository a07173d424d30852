#include "app/TravaDoArquivo.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>

namespace {

// The lock files this program holds, by path: one program may show more than one window.
QSet<QString>& travasDestePrograma()
{
    static QSet<QString> travas;
    return travas;
}

// A lock file that names this very program, which does not hold it, was left by a program that ended without
// removing it and whose process number the system has given to us (Windows reuses numbers quickly: a program
// killed and started again often gets its old one). The lock's own check takes such a file for ours, and so for
// a live one.
bool deixadaComNossoNumero(const QLockFile& trava)
{
    qint64 numero = 0;
    QString maquina;
    QString programa;
    return trava.getLockInfo(&numero, &maquina, &programa) && numero == QCoreApplication::applicationPid()
        && maquina == QSysInfo::machineHostName() && !travasDestePrograma().contains(trava.fileName());
}

} // namespace

void SoltaTrava::operator()(QLockFile* trava) const
{
    if (trava->isLocked())
        travasDestePrograma().remove(trava->fileName());
    delete trava;
}

TravaDoArquivo tentaTravar(const QString& caminho)
{
    TravaDoArquivo trava(new QLockFile(caminho));
    // Only a lock whose program is no longer running is stale (a crash, a killed program), however old it is.
    trava->setStaleLockTime(0);
    if (trava->tryLock(0) || (deixadaComNossoNumero(*trava) && trava->removeStaleLockFile() && trava->tryLock(0)))
        travasDestePrograma().insert(caminho);
    return trava;
}
