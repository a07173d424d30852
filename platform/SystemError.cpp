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
    case ENAMETOOLONG:
        return tr("o nome do arquivo é longo demais");
#ifdef ELOOP
    case ELOOP:
        return tr("os atalhos (links simbólicos) do caminho formam um ciclo");
#endif
    case ENOTDIR:
        return tr("uma parte do caminho não é uma pasta");
    case EEXIST:
        return tr("o arquivo já existe");
    case EMFILE:
    case ENFILE:
        return tr("há arquivos abertos demais");
    case EIO:
        return tr("erro de leitura ou gravação no disco");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return tr("o arquivo está em uso");
    case EFBIG:
        return tr("o arquivo é grande demais");
    case ENXIO:
    case ENODEV:
        return tr("o dispositivo não existe");
    case ENOMEM:
        return tr("memória insuficiente");
    case EXDEV:
        return tr("o arquivo está em outro disco");
    default:
        // No system text: it would be in the machine's language, and the program speaks Portuguese only.
        return tr("erro %1 do sistema").arg(errorNumber);
    }
}

QString systemErrorText(const QFileDevice& file)
{
    const QString systemText = file.errorString();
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
