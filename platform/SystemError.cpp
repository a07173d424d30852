#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QFileDevice>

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

QString systemErrorText(const QFileDevice& file)
{
    const QString systemText = file.errorString();
    static const int known[] = {ENOSPC,
#ifdef EDQUOT
                                EDQUOT,
#endif
                                EACCES, EPERM, EISDIR, EROFS, ENOENT};
    for (const int errorNumber : known) {
        if (systemText == QString::fromLocal8Bit(std::strerror(errorNumber))
            || systemText == qt_error_string(errorNumber))
            return systemErrorText(errorNumber);
    }
#ifdef Q_OS_WIN
    // There Qt reports the Windows error's text: the usual ones are told apart by their codes.
    static const struct
    {
        int windowsError;
        int errorNumber;
    } windows[] = {{2, ENOENT}, {3, ENOENT}, {5, EACCES}, {19, EROFS}, {39, ENOSPC}, {112, ENOSPC}};
    for (const auto& w : windows) {
        if (systemText == qt_error_string(w.windowsError))
            return systemErrorText(w.errorNumber);
    }
#endif
    const auto tr = [](const char* text) { return QCoreApplication::translate("SystemError", text); };
    if (systemText == QCoreApplication::translate("QIODevice", "file to open is a directory"))
        return systemErrorText(EISDIR);
    if (systemText.isEmpty() || systemText == QCoreApplication::translate("QIODevice", "Unknown error"))
        return tr("erro desconhecido");
    return systemText;
}
