#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

QString systemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("não há espaço livre no disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de acesso");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    case EROFS:
        return QStringLiteral("o disco é somente de leitura");
    case ENOENT:
        return QStringLiteral("o arquivo ou a pasta não existe");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("os atalhos (links simbólicos) do caminho formam um ciclo");
#endif
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EEXIST:
        return QStringLiteral("o arquivo já existe");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("há arquivos abertos demais");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("o arquivo está em uso");
    case EFBIG:
        return QStringLiteral("o arquivo é grande demais");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("o dispositivo não existe");
    case ENOMEM:
        return QStringLiteral("memória insuficiente");
    case EXDEV:
        return QStringLiteral("o arquivo está em outro disco");
    default:
        // No system text: it would be in the machine's language, and the program speaks Portuguese only.
        return QStringLiteral("erro %1 do sistema").arg(errorNumber);
    }
}

QString systemErrorText(const QFileDevice& file)
{
    const QString systemText = file.errorString();
    // First: some C libraries (MinGW's) give the same "Unknown error" for every errno they lack a text for.
    if (systemText.isEmpty() || systemText == QCoreApplication::translate("QIODevice", "Unknown error"))
        return QStringLiteral("erro desconhecido");
    static const int known[]
        = {ENOSPC,
#ifdef EDQUOT
           EDQUOT,
#endif
           EACCES,  EPERM,  EISDIR, EROFS,  ENOENT, ENAMETOOLONG,
#ifdef ELOOP
           ELOOP,
#endif
#ifdef ETXTBSY
           ETXTBSY,
#endif
           ENOTDIR, EEXIST, EMFILE, ENFILE, EIO,    EBUSY,        EFBIG, ENXIO, ENODEV, ENOMEM, EXDEV};
    for (const int errorNumber : known) {
        if (systemText == QString::fromLocal8Bit(std::strerror(errorNumber)))
            return systemErrorText(errorNumber);
#ifndef Q_OS_WIN
        // On Windows qt_error_string takes the system's own error codes (below), where 5 is "access denied", not
        // EIO: asked with an errno it would give another error's text.
        if (systemText == qt_error_string(errorNumber))
            return systemErrorText(errorNumber);
#endif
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
    if (systemText == QCoreApplication::translate("QIODevice", "file to open is a directory"))
        return systemErrorText(EISDIR);
    return systemText;
}
