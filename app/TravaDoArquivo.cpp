#include "app/TravaDoArquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>

namespace {

// The lock files this program holds, by path: one program may show more than one window.
QSet<QString>& travasDestePrograma()
{
    static QSet<QString> travas;
    return travas;
}

// The name this machine goes by in lock files: Windows writes its computer name there (in capitals), not the
// host name that QSysInfo gives. Learnt once from a lock of our own in pasta; empty when none can be made there.
QString nomeDaMaquinaNasTravas(const QString& pasta)
{
    static QString nome;
    if (nome.isEmpty()) {
        // Named by our process number, so no other running program uses it; one left by a program killed while
        // it held it is ours to remove.
        const QString caminho
            = QDir(pasta).filePath(QStringLiteral(".sonda-%1.lock").arg(QCoreApplication::applicationPid()));
        QFile::remove(caminho);
        QLockFile sonda(caminho);
        qint64 numero = 0;
        QString programa;
        if (sonda.tryLock(0))
            sonda.getLockInfo(&numero, &nome, &programa);
    }
    return nome;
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
        && !travasDestePrograma().contains(trava.fileName())
        && maquina == nomeDaMaquinaNasTravas(QFileInfo(trava.fileName()).absolutePath()) && !maquina.isEmpty();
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
