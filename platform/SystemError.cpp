#include "platform/SystemError.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

QString systemErrorText(int errorNumber)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("SystemError", text); };
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return tr("não há espaço livre no disco");
    case EACCES:
    case EPERM:
        return tr("sem permissão de acesso");
    case EISDIR:
        return tr("é uma pasta");
    case EROFS:
        return tr("o disco é somente de leitura");
    case ENOENT:
        return tr("o arquivo ou a pasta não existe");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}
