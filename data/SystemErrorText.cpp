/*
 * Turns a system error into a message text by looking it up in tables that pair codes with source
 * texts, translated at the moment of the lookup. One overload has the errno value and compares
 * codes. The other has only a QFileDevice, so it compares the device's error string with the
 * string Qt gives for each code. Both use the errno table, so an entry added there serves both,
 * and both end with the system's own text when nothing matches.
 */
#include "data/SystemErrorText.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cerrno>

namespace {

// One table entry. text is the untranslated source string, so that the tables can be constexpr
// while tr() still follows the language in use at run time.
struct Known
{
    int code;
    const char* text;
};

// errno values, as the C library and Qt's file engine report them.
constexpr Known errnoTexts[] = {
    {ENOSPC, QT_TRANSLATE_NOOP("SystemErrorText", "não há espaço livre no disco")},
#ifdef EDQUOT
    {EDQUOT, QT_TRANSLATE_NOOP("SystemErrorText", "a cota de espaço em disco acabou")},
#endif
    {EACCES, QT_TRANSLATE_NOOP("SystemErrorText", "sem permissão de acesso")},
    {EPERM, QT_TRANSLATE_NOOP("SystemErrorText", "operação não permitida")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemErrorText", "é uma pasta")},
    {EROFS, QT_TRANSLATE_NOOP("SystemErrorText", "o disco é somente leitura")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemErrorText", "arquivo ou pasta não encontrado")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemErrorText", "uma parte do caminho não é uma pasta")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemErrorText", "nome de arquivo longo demais")},
    {EIO, QT_TRANSLATE_NOOP("SystemErrorText", "erro de entrada e saída no dispositivo")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemErrorText", "arquivos abertos demais")},
    {ENFILE, QT_TRANSLATE_NOOP("SystemErrorText", "arquivos abertos demais no sistema")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemErrorText", "o arquivo está em uso")},
    {EEXIST, QT_TRANSLATE_NOOP("SystemErrorText", "o arquivo já existe")},
    {EFBIG, QT_TRANSLATE_NOOP("SystemErrorText", "o arquivo ficaria grande demais")},
};

#ifdef Q_OS_WIN
// Windows error codes, whose texts Qt's file engine reports there.
constexpr Known windowsTexts[] = {
    {2, QT_TRANSLATE_NOOP("SystemErrorText", "arquivo ou pasta não encontrado")}, // ERROR_FILE_NOT_FOUND
    {3, QT_TRANSLATE_NOOP("SystemErrorText", "arquivo ou pasta não encontrado")}, // ERROR_PATH_NOT_FOUND
    {5, QT_TRANSLATE_NOOP("SystemErrorText", "sem permissão de acesso")}, // ERROR_ACCESS_DENIED
    {19, QT_TRANSLATE_NOOP("SystemErrorText", "o disco é somente leitura")}, // ERROR_WRITE_PROTECT
    {32, QT_TRANSLATE_NOOP("SystemErrorText", "o arquivo está em uso")}, // ERROR_SHARING_VIOLATION
    {33, QT_TRANSLATE_NOOP("SystemErrorText", "o arquivo está em uso")}, // ERROR_LOCK_VIOLATION
    {39, QT_TRANSLATE_NOOP("SystemErrorText", "não há espaço livre no disco")}, // ERROR_HANDLE_DISK_FULL
    {112, QT_TRANSLATE_NOOP("SystemErrorText", "não há espaço livre no disco")}, // ERROR_DISK_FULL
    {206, QT_TRANSLATE_NOOP("SystemErrorText", "nome de arquivo longo demais")}, // ERROR_FILENAME_EXCED_RANGE
};
#endif

// The context must stay the one written in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation and returns the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("SystemErrorText", text);
}

} // namespace

QString systemErrorText(int errorCode)
{
    for (const Known& known : errnoTexts) {
        if (known.code == errorCode)
            return tr(known.text);
    }
    return qt_error_string(errorCode);
}

QString systemErrorText(const QFileDevice& file)
{
    const QString systemText = file.errorString();
    // Qt keeps only the text of the error: it is matched against the texts of the errors known here.
    for (const Known& known : errnoTexts) {
        // The whole text must be equal: one with anything added to it, such as a file name,
        // matches no entry.
        if (systemText == qt_error_string(known.code))
            return tr(known.text);
    }
#ifdef Q_OS_WIN
    // A table of its own is needed because the numbers differ: a full disk is 28 as ENOSPC but 112
    // here.
    for (const Known& known : windowsTexts) {
        if (systemText == qt_error_string(known.code))
            return tr(known.text);
    }
#endif
    // This text belongs to Qt and to no system code, so the tables cannot match it. It is
    // translated in Qt's own context before the comparison, because a loaded Qt translation
    // changes the device's text too.
    if (systemText == QCoreApplication::translate("QIODevice", "file to open is a directory"))
        return tr(QT_TRANSLATE_NOOP("SystemErrorText", "é uma pasta"));
    if (systemText.isEmpty() || systemText == QCoreApplication::translate("QIODevice", "Unknown error"))
        return tr(QT_TRANSLATE_NOOP("SystemErrorText", "erro desconhecido"));
    return systemText;
}
