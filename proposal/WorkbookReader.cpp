#include "proposal/WorkbookReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <memory>

namespace WorkbookReader {

namespace {

constexpr int maximumRow = 1048576; // the rows and columns a sheet has
constexpr int maximumColumn = 16384;
// Different texts a filled row may bring, the other sheets' included.
constexpr qsizetype textsPerRow = 32;

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

// minizip reads the archive through the QFile we opened, so that every path the system takes works.
voidpf openArchive(voidpf opaque, const void*, int)
{
    return opaque;
}
uLong readArchive(voidpf, voidpf stream, void* buffer, uLong size)
{
    const qint64 got = static_cast<QFile*>(stream)->read(static_cast<char*>(buffer), qint64(size));
    return got < 0 ? 0 : uLong(got);
}
uLong writeArchive(voidpf, voidpf, const void*, uLong)
{
    return 0;
}
ZPOS64_T tellArchive(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QFile*>(stream)->pos());
}
long seekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<QFile*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = file->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = file->size();
    return file->seek(base + qint64(offset)) ? 0 : -1;
}
int closeArchive(voidpf, voidpf)
{
    return 0;
}
int archiveError(voidpf, voidpf stream)
{
    return static_cast<QFile*>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

// The archive, closed at the end of the reading.
struct Archive
{
    explicit Archive(QFile& file)
    {
        zlib_filefunc64_def functions {openArchive, readArchive,  writeArchive, tellArchive,
                                       seekArchive, closeArchive, archiveError, &file};
        handle = unzOpen2_64(nullptr, &functions);
    }
    ~Archive()
    {
        if (handle)
            unzClose(handle);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    unzFile handle = nullptr;
};

// The part of the archive open for reading as it inflates, failing once it passes the limit: a small
// archive cannot make the reader inflate more than the limit, whatever sizes its directory claims.
class BoundedPart : public QIODevice
{
public:
    BoundedPart(unzFile archive, qint64 limit)
        : m_archive(archive)
        , m_limit(limit)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool exceeded() const { return m_exceeded; }
    bool failed() const { return m_failed; }
    bool atEnd() const override { return m_ended || m_exceeded || m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_ended)
            return 0;
        if (m_exceeded || m_failed)
            return -1;
        const int got = unzReadCurrentFile(m_archive, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (got < 0) {
            m_failed = true;
            return -1;
        }
        if (got == 0)
            m_ended = true;
        m_read += got;
        if (m_read > m_limit) {
            m_exceeded = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_archive;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_ended = false;
    bool m_exceeded = false;
    bool m_failed = false;
};

// One part read as XML, token by token. A DTD is refused: a workbook's parts have none, and without
// one no entity can be declared, expanded or fetched.
class XmlPart
{
public:
    XmlPart(unzFile zip, const QString& name, qint64 limit)
        : m_zip(zip)
        , m_name(name)
        , m_limit(limit)
    {
    }
    ~XmlPart()
    {
        if (m_open)
            unzCloseCurrentFile(m_zip);
    }
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // An optional part: false with the reason in error when it cannot be unzipped; found says whether it is there.
    bool openOptional(bool& found, QString& error)
    {
        if (open(false, found))
            return true;
        error = m_error;
        return false;
    }

    // False with the reason when the part is missing (and needed) or cannot be unzipped.
    bool open(bool needed, bool& found)
    {
        // Part names are compared without case, as the format says.
        found = unzLocateFile(m_zip, m_name.toUtf8().constData(), 2) == UNZ_OK;
        if (!found) {
            if (needed)
                m_error = QStringLiteral("a parte %1 não existe; não é uma planilha do Excel (.xlsx)").arg(m_name);
            return !needed;
        }
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(QStringLiteral("a parte %1 não pode ser lida").arg(m_name));
        if (info.flag & 1)
            return fail(QStringLiteral("a parte %1 está protegida por senha").arg(m_name));
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            return fail(QStringLiteral("a parte %1 está compactada de um modo desconhecido").arg(m_name));
        // Refused before inflating anything when the archive says so; BoundedPart holds to it when the archive lies.
        if (info.uncompressed_size > quint64(m_limit))
            return tooLarge();
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return fail(QStringLiteral("a parte %1 não pode ser descompactada").arg(m_name));
        m_open = true;
        m_device = std::make_unique<BoundedPart>(m_zip, m_limit);
        m_xml.setDevice(m_device.get());
        return true;
    }

    // The next start or end of an element, with the text read since the last one; false at the end or on
    // failure (then error() says why).
    bool next()
    {
        m_text.resize(0); // keeps the room of the last text
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                m_text += m_xml.text();
                break;
            case QXmlStreamReader::DTD:
                return fail(QStringLiteral("a parte %1 declara um DTD, que uma planilha não tem").arg(m_name));
            case QXmlStreamReader::EntityReference:
                return fail(QStringLiteral("a parte %1 usa a entidade \"&%2;\", que uma planilha não tem")
                                .arg(m_name, m_xml.name()));
            case QXmlStreamReader::EndDocument:
                return finish();
            case QXmlStreamReader::Invalid:
                return invalid();
            default:
                break;
            }
        }
    }

    bool isStart(QLatin1StringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QLatin1StringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    QString attribute(QLatin1StringView name) const
    {
        // By local name: the prefix ("r:id") and the namespace vary between writers.
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            if (a.name() == name)
                return a.value().toString();
        }
        return {};
    }
    bool hasAttribute(QLatin1StringView name) const
    {
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            if (a.name() == name)
                return true;
        }
        return false;
    }
    const QString& text() const { return m_text; }
    const QString& name() const { return m_name; }
    const QString& error() const { return m_error; }
    bool fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }

private:
    bool tooLarge()
    {
        return fail(QStringLiteral("a parte %1 passa de %2 MB descompactada, mais do que uma planilha deste "
                                   "processo precisa")
                        .arg(m_name, megabytes(m_limit)));
    }

    bool invalid()
    {
        if (m_device->exceeded())
            return tooLarge();
        // Ended before its XML did: a part cut short, or one whose size the archive understates (minizip
        // inflates no more than the stated size); its checksum tells.
        if (m_device->failed() || (m_device->atEnd() && closeDamaged()))
            return fail(QStringLiteral("a parte %1 está danificada").arg(m_name));
        return fail(QStringLiteral("a parte %1 não é XML válido (linha %2, coluna %3)")
                        .arg(m_name)
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.columnNumber()));
    }

    bool closeDamaged()
    {
        m_open = false;
        return unzCloseCurrentFile(m_zip) != UNZ_OK;
    }

    bool finish()
    {
        // The whole part was read: its checksum is compared on closing.
        m_open = false;
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            return fail(QStringLiteral("a parte %1 está danificada").arg(m_name));
        return false;
    }

    unzFile m_zip;
    QString m_name;
    qint64 m_limit;
    bool m_open = false;
    std::unique_ptr<BoundedPart> m_device;
    QXmlStreamReader m_xml;
    QString m_text;
    QString m_error;
};

// A part's name from a relationship's target, relative to the folder of the part that points to it.
QString resolve(const QString& folder, const QString& target)
{
    QStringList parts = target.startsWith(u'/') ? QStringList() : folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(u'/');
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString relationshipsOf(const QString& part)
{
    const QString folder = folderOf(part);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/")
        + part.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
}

struct Relationship
{
    QString type; // the last piece of the type's URI: "officeDocument", "worksheet", "sharedStrings", "styles"
    QString target; // resolved
};

bool readRelationships(unzFile zip, const QString& part, qint64 limit, QHash<QString, Relationship>& found,
                       QString& error)
{
    const QString name = relationshipsOf(part);
    XmlPart xml(zip, name, limit);
    bool exists = false;
    if (!xml.openOptional(exists, error))
        return false;
    if (!exists)
        return true;
    const QString folder = part.isEmpty() ? QString() : folderOf(part);
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("Relationship"))) {
            const QString type = xml.attribute(QLatin1StringView("Type"));
            found.insert(
                xml.attribute(QLatin1StringView("Id")),
                {type.mid(type.lastIndexOf(u'/') + 1), resolve(folder, xml.attribute(QLatin1StringView("Target")))});
        }
    }
    error = xml.error();
    return error.isEmpty();
}

// Display formats that show a number as a date or a time: Excel's built-in ones, and codes with day,
// month, year, hour or second outside quotes, brackets and escapes.
bool isDateCode(const QString& code)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            // Elapsed time ([h], [mm], [ss]) is time; colours and conditions are not.
            if (c == u']')
                bracket = false;
            else if (QStringLiteral("hHmMsS").contains(c) && code.at(i - 1) == u'[')
                return true;
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'[')
            bracket = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (QStringLiteral("dDmMyYhHsS").contains(c))
            return true;
    }
    return false;
}

bool isBuiltInDate(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Which cell styles show a date: the display format of each of the styles' cellXfs.
bool readDateStyles(unzFile zip, const QString& part, qint64 limit, QList<bool>& dateStyles, QString& error)
{
    XmlPart xml(zip, part, limit);
    bool exists = false;
    if (!xml.openOptional(exists, error))
        return false;
    if (!exists)
        return true;
    QHash<int, bool> custom;
    bool inCellXfs = false;
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("numFmt"))) {
            custom.insert(xml.attribute(QLatin1StringView("numFmtId")).toInt(),
                          isDateCode(xml.attribute(QLatin1StringView("formatCode"))));
        } else if (xml.isStart(QLatin1StringView("cellXfs"))) {
            inCellXfs = true;
        } else if (xml.isEnd(QLatin1StringView("cellXfs"))) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStart(QLatin1StringView("xf"))) {
            const int id = xml.attribute(QLatin1StringView("numFmtId")).toInt();
            dateStyles.append(custom.contains(id) ? custom.value(id) : isBuiltInDate(id));
        }
    }
    error = xml.error();
    return error.isEmpty();
}

// The texts of <t> inside element (a shared string's <si>, a cell's <is>), phonetic runs left out; the
// reader stands on element's start.
bool readRichText(XmlPart& xml, QLatin1StringView element, QString& text)
{
    int phonetic = 0;
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("rPh")))
            ++phonetic;
        else if (xml.isEnd(QLatin1StringView("rPh")))
            --phonetic;
        else if (xml.isEnd(QLatin1StringView("t")) && phonetic == 0)
            text += xml.text();
        else if (xml.isEnd(element))
            return true;
    }
    return false;
}

// At most maximumCount texts: each costs memory beyond its bytes, so that a part of empty texts cannot make the
// reader hold many times its size.
bool readSharedStrings(unzFile zip, const QString& part, qint64 limit, qsizetype maximumCount, QStringList& strings,
                       QString& error)
{
    XmlPart xml(zip, part, limit);
    bool exists = false;
    if (!xml.openOptional(exists, error))
        return false;
    if (!exists)
        return true;
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("si"))) {
            QString text;
            if (!readRichText(xml, QLatin1StringView("si"), text))
                break;
            if (strings.size() == maximumCount) {
                xml.fail(QStringLiteral("a planilha tem mais de %1 textos, mais do que uma planilha deste processo "
                                        "precisa")
                             .arg(maximumCount));
                break;
            }
            strings.append(text);
        }
    }
    error = xml.error();
    return error.isEmpty();
}

// A cell reference ("J5"): its zero-based column and one-based row; false when it is no reference of a sheet.
bool parseReference(QStringView reference, int& column, int& row)
{
    qsizetype i = 0;
    column = 0;
    while (i < reference.size() && i < 3 && reference.at(i) >= u'A' && reference.at(i) <= u'Z')
        column = column * 26 + (reference.at(i++).unicode() - u'A' + 1);
    if (i == 0 || column > maximumColumn)
        return false;
    --column;
    row = 0;
    const qsizetype digits = i;
    while (i < reference.size() && i - digits < 7 && reference.at(i) >= u'0' && reference.at(i) <= u'9')
        row = row * 10 + (reference.at(i++).unicode() - u'0');
    return i == reference.size() && i > digits && row >= 1 && row <= maximumRow;
}

// A number as saved ("1234.56", "1.0000000000000001E-4") at the 15 significant digits spreadsheets work with
// and show, written as a Brazilian user types it: "1234,56", "0,0001". Empty when the text is no number.
QString numberText(const QString& saved)
{
    // Most numbers are saved as they are typed ("1234.56"): with at most 15 digits and no zero a shorter form
    // would drop, the text is the value.
    {
        const qsizetype n = saved.size();
        qsizetype i = n > 0 && saved.front() == u'-' ? 1 : 0;
        const qsizetype first = i;
        int digits = 0;
        qsizetype point = -1;
        bool plain = i < n;
        for (; plain && i < n; ++i) {
            const QChar c = saved.at(i);
            if (c == u'.' && point < 0 && i > first)
                point = i;
            else if (c >= u'0' && c <= u'9')
                ++digits;
            else
                plain = false;
        }
        const bool leadingZero = n > first + 1 && saved.at(first) == u'0' && saved.at(first + 1) != u'.';
        const bool trailing = point >= 0 && (saved.back() == u'0' || saved.back() == u'.');
        const bool negativeZero = first == 1 && saved.mid(1) == QLatin1String("0");
        if (plain && digits <= 15 && !leadingZero && !trailing && !negativeZero) {
            QString text = saved;
            if (point >= 0)
                text[point] = u',';
            return text;
        }
    }
    bool ok = false;
    const double value = saved.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");
    const QString scientific = QString::number(std::fabs(value), 'e', 14); // "1.23456000000000e+03"
    const qsizetype e = scientific.indexOf(u'e');
    const QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    const int exponent = scientific.mid(e + 1).toInt();
    QString integer;
    QString fraction;
    if (exponent < 0) {
        integer = QStringLiteral("0");
        fraction = QString(-exponent - 1, u'0') + digits;
    } else if (exponent + 1 >= digits.size()) {
        integer = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        integer = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    }
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return (value < 0 ? QStringLiteral("-") : QString()) + integer + (fraction.isEmpty() ? QString() : u',' + fraction);
}

// A date serial number as the cell shows it.
QString dateText(const QString& saved, bool date1904)
{
    bool ok = false;
    const double serial = saved.toDouble(&ok);
    if (!ok || !std::isfinite(serial) || serial < 0 || serial > 3e6)
        return saved;
    const qint64 days = qint64(std::floor(serial));
    // Day 60 of the 1900 system is the 29th of February 1900 that never was.
    const QDate date = date1904 ? QDate(1904, 1, 1).addDays(days)
        : days < 60             ? QDate(1899, 12, 31).addDays(days)
                                : QDate(1899, 12, 30).addDays(days);
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A cell's value from what the sheet saved; false when the workbook cannot be read on.
struct CellValue
{
    SheetCellType type = SheetCellType::Text;
    QString text;
};

} // namespace

struct RowSource::Private
{
    Private(QFile& f, const Limits& l)
        : file(f)
        , limits(l)
    {
    }

    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    bool readRow(SheetRow& row);
    bool readCell(CellValue& cell, bool& hasValue, int column, int line);

    QFile& file;
    Limits limits;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<XmlPart> sheet;
    QStringList strings;
    QList<bool> dateStyles;
    bool date1904 = false;
    int lastRow = 0;
    int filledRows = 0;
    QString error;
};

bool RowSource::Private::readRow(SheetRow& row)
{
    XmlPart& xml = *sheet;
    const QString r = xml.attribute(QLatin1StringView("r"));
    int number = lastRow + 1;
    if (!r.isEmpty()) {
        bool ok = false;
        number = r.toInt(&ok);
        if (!ok || number < 1 || number > maximumRow)
            return xml.fail(QStringLiteral("a linha \"%1\" não existe numa planilha").arg(r.left(20)));
    }
    if (number <= lastRow)
        return xml.fail(QStringLiteral("a linha %1 da planilha vem depois da linha %2").arg(number).arg(lastRow));
    lastRow = number;
    row.line = number;
    row.cells.clear();
    row.types.clear();
    int column = -1;
    while (xml.next()) {
        if (xml.isEnd(QLatin1StringView("row")))
            return true;
        if (!xml.isStart(QLatin1StringView("c")))
            continue;
        const QString reference = xml.attribute(QLatin1StringView("r"));
        int at = column + 1;
        if (!reference.isEmpty()) {
            int cellRow = 0;
            if (!parseReference(reference, at, cellRow) || cellRow != number)
                return xml.fail(
                    QStringLiteral("a célula \"%1\" não é uma célula da linha %2").arg(reference.left(20)).arg(number));
        }
        if (at <= column || at >= maximumColumn)
            return xml.fail(QStringLiteral("a célula %1 vem fora de ordem na linha %2")
                                .arg(sheetCellName(std::min(at, maximumColumn - 1), number))
                                .arg(number));
        column = at;
        CellValue cell;
        bool hasValue = false;
        if (!readCell(cell, hasValue, column, number))
            return false;
        if (hasValue) {
            while (row.cells.size() < column) {
                row.cells.append(QString());
                row.types.append(SheetCellType::Text);
            }
            row.cells.append(cell.text);
            row.types.append(cell.type);
        }
    }
    return false;
}

bool RowSource::Private::readCell(CellValue& cell, bool& hasValue, int column, int line)
{
    XmlPart& xml = *sheet;
    const QString type = xml.attribute(QLatin1StringView("t"));
    const int style = xml.attribute(QLatin1StringView("s")).toInt();
    bool formula = false;
    bool value = false;
    QString saved;
    QString inlineText;
    bool inlineString = false;
    while (xml.next()) {
        if (xml.isEnd(QLatin1StringView("c")))
            break;
        if (xml.isStart(QLatin1StringView("f"))) {
            formula = true;
        } else if (xml.isEnd(QLatin1StringView("v"))) {
            value = true;
            saved = xml.text();
        } else if (xml.isStart(QLatin1StringView("is"))) {
            inlineString = true;
            if (!readRichText(xml, QLatin1StringView("is"), inlineText))
                return false;
        }
    }
    if (!xml.error().isEmpty())
        return false;
    hasValue = true;
    if (type == QLatin1String("inlineStr")) {
        cell.text = inlineText;
        hasValue = inlineString;
        return true;
    }
    if (!value || (formula && saved.isEmpty() && type != QLatin1String("str"))) {
        hasValue = formula;
        cell.type = SheetCellType::NoValue;
        return true;
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qint64 index = saved.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= strings.size())
            return xml.fail(QStringLiteral("a célula %1 aponta o texto compartilhado \"%2\", que a planilha não tem")
                                .arg(sheetCellName(column, line), saved.left(20)));
        cell.text = strings.at(index);
    } else if (type == QLatin1String("str")) {
        cell.text = saved;
    } else if (type == QLatin1String("b")) {
        cell.type = SheetCellType::Boolean;
        cell.text = saved.trimmed() == QLatin1String("1") ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    } else if (type == QLatin1String("e")) {
        cell.type = SheetCellType::Error;
        cell.text = saved;
    } else if (type == QLatin1String("d")) {
        cell.type = SheetCellType::Date;
        const QDate date = QDate::fromString(saved.left(10), Qt::ISODate);
        cell.text = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : saved;
    } else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style)) {
        cell.type = SheetCellType::Date;
        cell.text = dateText(saved, date1904);
    } else {
        cell.text = numberText(saved);
        if (cell.text.isEmpty())
            cell.text = saved; // the number rules say what is wrong with it
        else
            cell.type = SheetCellType::Number;
    }
    return true;
}

bool looksLikeWorkbook(const QByteArray& head)
{
    return head.startsWith("PK\x03\x04");
}

RowSource::RowSource(QFile& file, const Limits& limits)
    : d(std::make_unique<Private>(file, limits))
{
}

RowSource::~RowSource() = default;

bool RowSource::open()
{
    d->archive = std::make_unique<Archive>(d->file);
    unzFile zip = d->archive->handle;
    if (!zip)
        return d->fail(
            QStringLiteral("não é uma planilha do Excel (.xlsx) legível: o arquivo compactado está danificado"));
    const qint64 limit = d->limits.partBytes;
    QString error;
    // The package's relationships name the workbook; the workbook's name its sheets, texts and styles.
    QHash<QString, Relationship> package;
    if (!readRelationships(zip, QString(), limit, package, error))
        return d->fail(error);
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& relationship : std::as_const(package)) {
        if (relationship.type == QLatin1String("officeDocument"))
            workbookPart = relationship.target;
    }
    QList<std::pair<QString, QString>> sheets; // name, relationship id
    {
        XmlPart xml(zip, workbookPart, limit);
        bool exists = false;
        if (!xml.open(true, exists))
            return d->fail(xml.error());
        while (xml.next()) {
            if (xml.isStart(QLatin1StringView("sheet"))) {
                sheets.append({xml.attribute(QLatin1StringView("name")), xml.attribute(QLatin1StringView("id"))});
            } else if (xml.isStart(QLatin1StringView("workbookPr"))) {
                const QString value = xml.attribute(QLatin1StringView("date1904"));
                d->date1904 = value == QLatin1String("1") || value == QLatin1String("true");
            }
        }
        if (!xml.error().isEmpty())
            return d->fail(xml.error());
    }
    if (sheets.isEmpty())
        return d->fail(QStringLiteral("a planilha não tem nenhuma folha"));
    QHash<QString, Relationship> parts;
    if (!readRelationships(zip, workbookPart, limit, parts, error))
        return d->fail(error);
    std::pair<QString, QString> chosen = sheets.first();
    for (const auto& sheet : std::as_const(sheets)) {
        if (sheet.first == QLatin1String("Itens")) {
            chosen = sheet;
            break;
        }
    }
    const auto sheetPart = parts.constFind(chosen.second);
    if (sheetPart == parts.constEnd() || sheetPart->type != QLatin1String("worksheet"))
        return d->fail(QStringLiteral("a folha \"%1\" não é uma folha de células").arg(chosen.first));
    for (const Relationship& relationship : std::as_const(parts)) {
        if (relationship.type == QLatin1String("sharedStrings")
            && !readSharedStrings(zip, relationship.target, limit, qsizetype(d->limits.filledRows) * textsPerRow,
                                  d->strings, error))
            return d->fail(error);
        if (relationship.type == QLatin1String("styles")
            && !readDateStyles(zip, relationship.target, limit, d->dateStyles, error))
            return d->fail(error);
    }
    d->sheet = std::make_unique<XmlPart>(zip, sheetPart->target, limit);
    bool exists = false;
    if (!d->sheet->open(true, exists))
        return d->fail(d->sheet->error());
    return true;
}

bool RowSource::next(SheetRow& row)
{
    if (!d->sheet || !d->error.isEmpty())
        return false;
    XmlPart& xml = *d->sheet;
    while (xml.next()) {
        if (!xml.isStart(QLatin1StringView("row")))
            continue;
        if (!d->readRow(row))
            break;
        if (row.cells.isEmpty())
            continue;
        if (++d->filledRows > d->limits.filledRows)
            return d->fail(QStringLiteral("a planilha tem mais de %1 linhas preenchidas, mais do que este processo "
                                          "precisa")
                               .arg(d->limits.filledRows));
        return true;
    }
    if (!xml.error().isEmpty())
        d->fail(xml.error());
    return false;
}

QString RowSource::errorString() const
{
    return d->error.isEmpty() ? QString() : QStringLiteral("A planilha não pôde ser lida (%1).").arg(d->error);
}

QString RowSource::reason() const
{
    return d->error;
}

qint64 RowSource::position() const
{
    return d->file.pos();
}

qint64 RowSource::size() const
{
    return d->file.size();
}

} // namespace WorkbookReader
