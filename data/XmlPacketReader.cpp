/*
 * Reads a data packet in its XML form into a DataPacket, pulling one tag at a time from the
 * tokenizer. read() sets the order: fields, then params, then the conversion of names and texts to
 * the packet's code page, then the rows, whose values storeValue() parses by field type into the
 * record store. The order matters because the LCID that selects the code page comes after the
 * fields, and the rows need finished columns. The steps share m_fields, m_params, m_columnByAttr
 * and m_codePage. A failed step returns false, which its callers pass up at once.
 */
#include "data/XmlPacketReader.h"

#include "data/ChangeLog.h"
#include "data/CodePage.h"
#include "data/FieldTypeTraits.h"
#include "data/PacketValue.h"
#include "data/XmlText.h"
#include "data/XmlTokenizer.h"

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>

using namespace XmlText;

namespace {

// Bounds the recursion of readField(), so that endlessly nested FIELD elements end in an error
// message and not in an exhausted stack.
constexpr int maxDepth = 64;
// Records may take this many bytes of memory per byte of XML read so far (plus the allowance below):
// far above any real packet, far below what a few bytes of "<ROW/>" could otherwise claim.
constexpr qint64 memoryPerInputByte = 64;
// 64 MiB, so that a small file is not refused for its tiny per-byte share: after 1 MiB of XML the
// limit is 64 + 64 = 128 MiB.
constexpr qint64 memoryAllowance = 64 << 20;

// The translation context is "PacketReader", not the name of the class; a text looked up under
// another context would stay untranslated.
QString tr(const char* text)
{
    return QCoreApplication::translate("PacketReader", text);
}

// std::from_chars ignores the locale, so the decimal separator is a point whatever the system's
// settings. It accepts neither leading blanks nor a plus sign, which is why both are skipped by
// hand first.
bool parseDouble(QByteArrayView text, double& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    while (b != e && isSpace(*b))
        ++b;
    while (e != b && isSpace(e[-1]))
        --e;
    if (b != e && *b == '+')
        ++b;
    const auto result = std::from_chars(b, e, value);
    // The number must reach the end of the trimmed text: "12.5x" stops at the x and is refused.
    // Blank text leaves b equal to e, and a number outside the range of double sets ec, so both
    // fail as well.
    return b != e && result.ec == std::errc() && result.ptr == e;
}

// Reads exactly count digits starting at from, or returns -1 when the text is too short or holds
// another character. The length check lets callers ask for positions past the end. They keep count
// at nine or less, so the int cannot overflow.
int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return -1;
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// "HH:MM:SS[mmm]" from position from; -1 when malformed.
qint64 parseTime(QByteArrayView text, qsizetype from)
{
    const int h = digits(text, from, 2);
    const int m = digits(text, from + 3, 2);
    const int s = digits(text, from + 6, 2);
    // The tests for -1 must come first: they show that the text reaches position from + 7, and
    // only then may the separators at from + 2 and from + 5 be read.
    if (h < 0 || m < 0 || s < 0 || text[from + 2] != ':' || text[from + 5] != ':' || h > 23 || m > 59 || s > 59)
        return -1;
    int ms = 0;
    // After the eight characters comes either nothing or exactly three digits, with no point
    // between: "10:20:30250" is 250 ms past 10:20:30, while "10:20:30.250" leaves four characters
    // and is refused.
    const qsizetype rest = text.size() - (from + 8);
    if (rest == 3)
        ms = digits(text, from + 8, 3);
    else if (rest != 0)
        return -1;
    if (ms < 0)
        return -1;
    // The largest result, for "23:59:59999", is 86399999, which fits the 32 bits a time field is
    // stored in.
    return ((h * 60 + m) * 60 + s) * 1000LL + ms;
}

// "YYYYMMDD[THH:MM:SS[mmm]]" to a date and the milliseconds of the day. A binary day number may lie before year 1
// or after 9999; the writer gives such years a sign or more digits ("-00011231", "14320490324"), read back here.
bool parseDateTime(QByteArrayView text, QDate& date, qint64& ms)
{
    const bool negative = !text.isEmpty() && text[0] == '-';
    const qsizetype start = negative ? 1 : 0;
    qsizetype end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    // The last four digits are month and day, and whatever stands before them is the year:
    // "14320490324" has 11 digits, so 7 are the year 1432049, followed by month 03 and day 24. The
    // upper limit of nine keeps the year within an int.
    const qsizetype yearDigits = end - start - 4;
    if (yearDigits < 4 || yearDigits > 9)
        return false;
    const int y = digits(text, start, yearDigits);
    const int mo = digits(text, end - 4, 2);
    const int d = digits(text, end - 2, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    date = QDate(negative ? -y : y, mo, d);
    // QDate has no year 0 and knows the length of each month, so "00000101" and "20230229" are
    // both refused here.
    if (!date.isValid())
        return false;
    ms = 0;
    if (text.size() == end)
        return true;
    if (text[end] != 'T' && text[end] != 't' && text[end] != ' ')
        return false;
    ms = parseTime(text, end + 1);
    return ms >= 0;
}

// The binary form counts days in 32 bits: a date past that is refused rather than stored as another day.
bool fitsDayNumber(QDate date)
{
    return date >= PacketValue::dateFromDayNumber(std::numeric_limits<qint32>::min())
        && date <= PacketValue::dateFromDayNumber(std::numeric_limits<qint32>::max());
}

// Copies the first size bytes of value as they lie in memory, which on a little-endian machine are
// its low bytes: 300 with size 2 gives 2C 01. size must not exceed the size of T or the room in
// out, and the caller has to check the range beforehand, since higher bytes are dropped silently.
template<typename T>
void putLe(uchar* out, T value, int size)
{
    std::memcpy(out, &value, size_t(size));
}

} // namespace

XmlPacketReader::XmlPacketReader(InputBuffer& input, const QString& name)
    : m_xml(input, name)
{
}

// The tokenizer keeps the error for both classes, so the message is found in one place whoever
// detected the problem. Callers return this result directly as their own failure.
bool XmlPacketReader::fail(const QString& message, int line)
{
    return m_xml.fail(message, line);
}

// Reads one PARAM element and appends it to into. What Value means depends on Type, and attributes
// may come in any order, so the value is kept as text until the loop is over. Without a Type it is
// base64 for raw bytes; a Type not listed below gives a string.
bool XmlPacketReader::readParamElement(const XmlTokenizer::Tag& tag, QList<PacketParam>& into)
{
    QByteArray name;
    QByteArray value;
    QByteArray type;
    bool roundtrip = false;
    bool hasName = false;
    bool hasValue = false;
    for (const XmlTokenizer::Attribute& a : tag.attributes) {
        QByteArray text;
        if (!m_xml.decodeValue(a.rawValue, text))
            return false;
        if (a.name == "Name") {
            name = text;
            hasName = true;
        } else if (a.name == "Value") {
            value = text;
            hasValue = true;
        } else if (a.name == "Type")
            type = text;
        else if (a.name == "Roundtrip")
            roundtrip = text.compare("True", Qt::CaseInsensitive) == 0;
        else
            return fail(tr("atributo \"%1\" desconhecido em <PARAM>.").arg(shown(a.name)), tag.line);
    }
    // An empty name is kept: the binary form allows one, and the writer puts it here as Name="".
    if (!hasName || !hasValue)
        return fail(tr("<PARAM> sem Name ou sem Value."), tag.line);
    const QByteArray& packetName = name;
    PacketParam param;
    qint64 number = 0;
    if (type.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(tr("o valor do parâmetro \"%1\" não é base64 válido.").arg(shown(name)), tag.line);
        // The length goes in front of the bytes in 16 bits, so a longer value could not be
        // described.
        if (decoded.decoded.size() > 0xFFFF)
            return fail(tr("o valor do parâmetro \"%1\" passa de 65535 bytes.").arg(shown(name.left(40))), tag.line);
        param = PacketParam {packetName, 2, quint16(PacketType::Bytes | PacketType::Varying), {}, true};
        // The data is the two-byte length followed by the bytes: "AQID" decodes to 01 02 03 and is
        // kept, on a little-endian machine, as 03 00 01 02 03.
        const auto length = quint16(decoded.decoded.size());
        param.data.append(reinterpret_cast<const char*>(&length), 2);
        param.data.append(decoded.decoded);
    } else if (type == "boolean") {
        param = PacketParam::fromBool(packetName, value.compare("TRUE", Qt::CaseInsensitive) == 0);
    } else if (type == "i1" || type == "i2" || type == "i4" || type == "i8" || type == "ui1" || type == "ui2"
               || type == "ui4" || type == "ui8") {
        if (!parseInt(value, number))
            return fail(tr("o valor do parâmetro \"%1\" não é um número inteiro.").arg(shown(name)), tag.line);
        const bool isSigned = type.startsWith('i');
        // The last character of the type name is the size in bytes; 4 is what remains once 1, 2
        // and 8 are ruled out, so "ui2" gives 2 and "i4" gives 4.
        const quint16 size = quint16(type.endsWith('1') ? 1 : type.endsWith('2') ? 2 : type.endsWith('8') ? 8 : 4);
        param = PacketParam {packetName, size, isSigned ? PacketType::Int : PacketType::UInt, QByteArray(size, '\0'),
                             true};
        std::memcpy(param.data.data(), &number, size);
    } else {
        param = PacketParam::fromString(packetName, value);
    }
    // Both marks are set after the branches above, because each of them replaces the whole param
    // and would wipe out a flag set earlier.
    param.element = true;
    if (roundtrip)
        param.type |= PacketType::Roundtrip;
    into.append(param);
    return true;
}

// Consumes the next tag, which must be the end tag of name, and takes back the ++m_depth made when
// that element was opened. For METADATA that step is in read().
bool XmlPacketReader::expectEnd(const char* name)
{
    XmlTokenizer::Tag end;
    if (!m_xml.nextTag(end))
        return false;
    if (end.kind != XmlTokenizer::Tag::End || end.name != QByteArrayView(name))
        return fail(tr("esperava </%1>.").arg(QLatin1String(name)), end.line);
    --m_depth;
    return true;
}

// Reads the FIELD whose opening tag is in tag, appends it to m_fields and calls itself for the
// subfields of a composite field. parent is the index of the enclosing field in m_fields, or -1 at
// the top level. The list ends up in document order, with a parent before its subfields, and these
// indexes later serve as column numbers.
bool XmlPacketReader::readField(XmlTokenizer::Tag& tag, int parent, int depth)
{
    if (depth > maxDepth)
        return fail(tr("elementos aninhados em excesso."), tag.line);
    PendingField pending;
    QByteArray fieldName;
    QByteArray fieldType;
    for (const XmlTokenizer::Attribute& a : tag.attributes) {
        QByteArray text;
        if (!m_xml.decodeValue(a.rawValue, text))
            return false;
        if (a.name == "attrname") {
            pending.attrName = text;
        } else if (a.name == "fieldname") {
            fieldName = text;
        } else if (a.name == "fieldtype") {
            fieldType = text;
        } else if (a.name == "hidden" || a.name == "readonly" || a.name == "required" || a.name == "linkfield") {
            if (text.compare("true", Qt::CaseInsensitive) == 0) {
                pending.field.attrs |= a.name == "hidden" ? PacketField::Hidden
                    : a.name == "readonly"                ? PacketField::ReadOnly
                    : a.name == "required"                ? PacketField::Required
                                                          : PacketField::LinkField;
            }
        } else {
            // Names and texts stay in the document's encoding until the LCID is known (see read()).
            const QByteArray name = a.name.toByteArray();
            const QByteArray& value = text;
            qint64 number = 0;
            // The order of the tests decides the param's type. WIDTH and DECIMALS must fit 16
            // bits; SUBTYPE stays a string even when it looks like a number; then come whole
            // numbers that fit 32 bits, then TRUE or FALSE in capitals. Whatever is left is a
            // string, so "3000000000" becomes one.
            if (a.name == "WIDTH" || a.name == "DECIMALS") {
                if (!parseInt(text, number) || number < 0 || number > 0xFFFF)
                    return fail(tr("%1 inválido: \"%2\".").arg(shown(a.name), shown(text)), tag.line);
                pending.field.params.append(PacketParam::fromUInt16(name, quint16(number)));
            } else if (a.name == "SUBTYPE") {
                pending.field.params.append(PacketParam::fromString(name, value));
            } else if (parseInt(text, number) && number >= INT_MIN && number <= INT_MAX) {
                pending.field.params.append(PacketParam::fromInt(name, qint32(number)));
            } else if (text == "TRUE" || text == "FALSE") {
                pending.field.params.append(PacketParam::fromBool(name, text == "TRUE"));
            } else {
                pending.field.params.append(PacketParam::fromString(name, value));
            }
        }
    }
    if (pending.attrName.isEmpty())
        return fail(tr("<FIELD> sem attrname."), tag.line);
    // attrname is the key the rows use, fieldname the field's own name; without a fieldname the
    // key serves as the name too.
    const QByteArray& documentName = fieldName.isEmpty() ? pending.attrName : fieldName;
    pending.field.name = documentName; // converted to the code page once the LCID is known
    pending.field.parent = parent;
    const QString shownName = shown(documentName);

    // Asked for only after the loop, since WIDTH may stand anywhere among the attributes and the
    // sizes below depend on it.
    const int width = pending.field.width();
    PacketField& f = pending.field;
    if (fieldType == "i1" || fieldType == "i2" || fieldType == "i4" || fieldType == "i8") {
        f.type = PacketType::Int;
        f.size = quint16(fieldType == "i1" ? 1 : fieldType == "i2" ? 2 : fieldType == "i8" ? 8 : 4);
    } else if (fieldType == "ui1" || fieldType == "ui2" || fieldType == "ui4" || fieldType == "ui8") {
        f.type = PacketType::UInt;
        f.size = quint16(fieldType == "ui1" ? 1 : fieldType == "ui2" ? 2 : fieldType == "ui8" ? 8 : 4);
    } else if (fieldType == "boolean") {
        // Here and in the similar branches the whole field is replaced, in the order name, size,
        // type, attributes, params, parent. What the loop collected has to be handed on, or it
        // would be lost.
        f = {f.name, 2, PacketType::Bool, f.attrs, f.params, parent};
    } else if (fieldType == "r8") {
        f = {f.name, 8, PacketType::Float, f.attrs, f.params, parent};
    } else if (fieldType == "r4") {
        f = {f.name, 4, PacketType::Single, f.attrs, f.params, parent};
    } else if (fieldType == "fixed" || fieldType == "fixedFMT") {
        f.type = fieldType == "fixed" ? PacketType::Bcd : PacketType::FmtBcd;
        // Two bytes plus one byte for every two digits, rounded up: WIDTH 15 gives 2 + 8 = 10. A
        // missing or zero width counts as 32 digits (18 bytes), and a width above 64 is taken as
        // 64 (34 bytes).
        f.size = quint16(2 + ((width > 0 ? std::min(width, 64) : 32) + 1) / 2);
    } else if (fieldType == "date") {
        f = {f.name, 4, PacketType::Date, f.attrs, f.params, parent};
    } else if (fieldType == "time") {
        f = {f.name, 4, PacketType::Time, f.attrs, f.params, parent};
    } else if (fieldType == "dateTime") {
        f = {f.name, 8, PacketType::TimeStamp, f.attrs, f.params, parent};
    } else if (fieldType == "SQLdateTime") {
        f = {f.name, 16, PacketType::SqlTimeStamp, f.attrs, f.params, parent};
    } else if (fieldType == "SQLdateTimeOffset") {
        f = {f.name, 20, PacketType::SqlTimeStampOffset, f.attrs, f.params, parent};
    } else if (fieldType == "string" || fieldType == "string.uni") {
        f.type
            = quint16((fieldType == "string" ? PacketType::AnsiString : PacketType::WideString) | PacketType::Varying);
        // For a varying type, size is the width of the length prefix and not of the value: WIDTH
        // 255 gives one byte, 256 gives two. storeValue() derives the longest accepted value from
        // it.
        f.size = quint16(width > 255 ? 2 : 1);
    } else if (fieldType == "bin.hex") {
        f.type = quint16(PacketType::Bytes | PacketType::Varying);
        f.size = 4;
    } else if (fieldType == "ADT") {
        // The size of a composite field is its number of subfields, filled in at the end, after
        // the children have been read.
        f.type = quint16(PacketType::Adt | PacketType::Pseudo);
    } else if (fieldType == "nested") {
        return fail(tr("o campo \"%1\" é uma tabela aninhada, que este programa não lê.").arg(shownName), tag.line);
    } else {
        return fail(tr("o campo \"%1\" tem um tipo desconhecido (\"%2\").").arg(shownName, shown(fieldType)), tag.line);
    }

    // The field is addressed by index from here on. Reading subfields appends to m_fields, which
    // may move its elements, so a reference kept across the recursive call would dangle.
    const int column = int(m_fields.size());
    m_fields.append(pending);
    if (tag.kind == XmlTokenizer::Tag::Empty) {
        if (m_fields[column].field.isPseudo())
            return fail(tr("o campo composto \"%1\" não tem subcampos.").arg(shownName), tag.line);
        return true;
    }
    ++m_depth;
    // Children: <FIELDS> of an ADT field, and <PARAM> elements of optional params.
    for (;;) {
        XmlTokenizer::Tag child;
        if (!m_xml.nextTag(child))
            return false;
        if (child.kind == XmlTokenizer::Tag::End) {
            if (child.name != "FIELD")
                return fail(tr("esperava </FIELD>."), child.line);
            --m_depth;
            break;
        }
        if (child.kind == XmlTokenizer::Tag::Eof)
            return fail(tr("o XML termina dentro de <FIELD>."), child.line);
        if (child.name == "PARAM" && child.kind == XmlTokenizer::Tag::Empty) {
            if (!readParamElement(child, m_fields[column].field.params))
                return false;
        } else if (child.name == "FIELDS" && m_fields[column].field.isPseudo()) {
            // An empty FIELDS element has no end tag to wait for. It leaves childCount as it was,
            // so a field with nothing else is refused after the loop.
            if (child.kind == XmlTokenizer::Tag::Empty)
                continue;
            ++m_depth;
            for (;;) {
                XmlTokenizer::Tag grandChild;
                if (!m_xml.nextTag(grandChild))
                    return false;
                if (grandChild.kind == XmlTokenizer::Tag::End && grandChild.name == "FIELDS") {
                    --m_depth;
                    break;
                }
                if (grandChild.kind == XmlTokenizer::Tag::Eof || grandChild.name != "FIELD"
                    || grandChild.kind == XmlTokenizer::Tag::End)
                    return fail(tr("esperava <FIELD> ou </FIELDS>."), grandChild.line);
                // Counts direct subfields only; deeper ones are counted by the recursive call at
                // their own parent's index.
                ++m_fields[column].childCount;
                if (!readField(grandChild, column, depth + 1))
                    return false;
            }
        } else {
            return fail(tr("elemento <%1> inesperado dentro de <FIELD>.").arg(shown(child.name)), child.line);
        }
    }
    if (m_fields[column].field.isPseudo()) {
        if (m_fields[column].childCount == 0 || m_fields[column].childCount > 0xFFFF)
            return fail(tr("o campo composto \"%1\" não tem subcampos.").arg(shownName), tag.line);
        // A composite field with two subfields gets size 2, however many fields are nested inside
        // those two.
        m_fields[column].field.size = quint16(m_fields[column].childCount);
    }
    return true;
}

// Turns the attributes of PARAMS into params. Three names hold lists of numbers; for the others
// the look of the value decides between integer, boolean and string. Names and texts stay in the
// document's encoding here and are converted in read().
bool XmlPacketReader::readParamsAttributes(const XmlTokenizer::Tag& tag)
{
    for (const XmlTokenizer::Attribute& a : tag.attributes) {
        QByteArray text;
        if (!m_xml.decodeValue(a.rawValue, text))
            return false;
        const QByteArray name = a.name.toByteArray();
        qint64 number = 0;
        if (name == "DEFAULT_ORDER" || name == "PRIMARY_KEY" || name == "CHANGE_LOG") {
            QList<qint64> values;
            // Blanks of any number separate the values, so " 1  2 " gives 1 and 2. Empty text
            // splits into a single empty part, which is skipped, and the param becomes an empty
            // list.
            for (const QByteArray& part : text.simplified().split(' ')) {
                if (part.isEmpty())
                    continue;
                if (!parseInt(part, number) || number < 0 || number > 0xFFFFFFFFLL)
                    return fail(tr("valor inválido em %1: \"%2\".").arg(shown(name), shown(part)), tag.line);
                values.append(number);
            }
            m_params.append(PacketParam::fromArray(name, name == "CHANGE_LOG" ? 4 : 2, values));
        } else if (parseInt(text, number) && number >= INT_MIN && number <= INT_MAX) {
            // Unlike the attributes of FIELD, TRUE and FALSE are recognized here in upper or lower
            // case.
            m_params.append(PacketParam::fromInt(name, qint32(number)));
        } else if (text.compare("TRUE", Qt::CaseInsensitive) == 0 || text.compare("FALSE", Qt::CaseInsensitive) == 0) {
            m_params.append(PacketParam::fromBool(name, text.compare("TRUE", Qt::CaseInsensitive) == 0));
        } else {
            m_params.append(PacketParam::fromString(name, text));
        }
        if (name == "LCID") {
            // The param just appended determines the code page. The tokenizer has to learn it
            // before read() asks for any conversion, and a page that cannot be read stops the work
            // here, before a single row is stored.
            m_codePage = DataPacket::codePageOf(&m_params.last());
            m_xml.setCodePage(m_codePage);
            if (!CodePage::isSupported(m_codePage))
                return fail(tr("o texto do pacote está na página de código %1, que esta instalação do programa "
                               "não sabe ler.")
                                .arg(m_codePage),
                            tag.line);
        }
    }
    return true;
}

// Expects METADATA to be open already. FIELDS is required with a start tag of its own, while
// PARAMS may be missing, be an empty element or contain PARAM children. On success the end tag of
// METADATA has been consumed.
bool XmlPacketReader::readMetadata()
{
    XmlTokenizer::Tag tag;
    if (!m_xml.nextTag(tag))
        return false;
    if (tag.kind != XmlTokenizer::Tag::Start || tag.name != "FIELDS")
        return fail(tr("esperava <FIELDS> dentro de <METADATA>."), tag.line);
    ++m_depth;
    for (;;) {
        if (!m_xml.nextTag(tag))
            return false;
        if (tag.kind == XmlTokenizer::Tag::End && tag.name == "FIELDS") {
            --m_depth;
            break;
        }
        if (tag.kind == XmlTokenizer::Tag::Eof || tag.kind == XmlTokenizer::Tag::End || tag.name != "FIELD")
            return fail(tr("esperava <FIELD> ou </FIELDS>."), tag.line);
        if (!readField(tag, -1, m_depth + 1))
            return false;
    }
    // The tag after FIELDS is either the end of METADATA, which means a packet without params, or
    // PARAMS.
    if (!m_xml.nextTag(tag))
        return false;
    if (tag.kind == XmlTokenizer::Tag::End && tag.name == "METADATA") {
        --m_depth;
        return true;
    }
    if ((tag.kind != XmlTokenizer::Tag::Start && tag.kind != XmlTokenizer::Tag::Empty) || tag.name != "PARAMS")
        return fail(tr("esperava <PARAMS> dentro de <METADATA>."), tag.line);
    if (!readParamsAttributes(tag))
        return false;
    QList<PacketParam> optional;
    if (tag.kind == XmlTokenizer::Tag::Start) {
        for (;;) {
            XmlTokenizer::Tag child;
            if (!m_xml.nextTag(child))
                return false;
            if (child.kind == XmlTokenizer::Tag::End && child.name == "PARAMS")
                break;
            if (child.kind != XmlTokenizer::Tag::Empty || child.name != "PARAM")
                return fail(tr("esperava <PARAM/> ou </PARAMS>."), child.line);
            if (!readParamElement(child, optional))
                return false;
        }
    }
    // The PARAM elements go after the params made from attributes, which readParamsAttributes()
    // has already put in m_params.
    m_params.append(optional);
    return expectEnd("METADATA");
}

// Parses the text of one attribute by the type of its column and stores it in a row that must
// already have been appended. Field names in the messages are decoded from the code page, because
// read() has converted them by now.
bool XmlPacketReader::storeValue(DataPacket& packet, int row, int column, QByteArrayView text, int line)
{
    RecordStore& store = packet.records();
    const PacketField& f = packet.fields()[column];
    auto bad = [&](const QString& what) {
        return fail(tr("valor inválido \"%1\" no campo \"%2\" (%3).")
                        .arg(shown(text), CodePage::decode(m_codePage, f.name), what),
                    line);
    };
    // The binary form gives a varying value a length prefix of the field's size and a fixed one exactly its size: a
    // longer value is refused now, so that a packet read here can always be saved in either form, never cut.
    auto storeVarying = [&](QByteArrayView bytes) {
        // A one-byte prefix allows 255 bytes, so 256 are refused; a two-byte prefix allows 65535.
        // The four-byte prefix of binary fields needs no test here.
        if (f.isVarying() ? (f.size == 1 && bytes.size() > 0xFF) || (f.size == 2 && bytes.size() > 0xFFFF)
                          : bytes.size() > f.size)
            return fail(tr("o valor do campo \"%1\" tem %2 bytes, mais do que o campo comporta.")
                            .arg(CodePage::decode(m_codePage, f.name))
                            .arg(bytes.size()),
                        line);
        store.setBytes(row, column, bytes);
        return true;
    };
    // Room for the values of up to 8 bytes. Decimals and time stamps may be longer and use buffers
    // of their own.
    uchar fixed[8] = {};
    const FieldTypeTraits& traits = fieldTypeTraits(packet.fieldType(column));
    switch (traits.kind) {
    case FieldKind::Integer: {
        const bool isSigned = f.code() == PacketType::Int;
        if (isSigned) {
            qint64 v = 0;
            // For 2 bytes the limit is 32768, so -32768 to 32767 pass. For 8 bytes parseInt()
            // already covers the whole range, and a shift by 63 would not fit a qint64, so the
            // limit is left out.
            const qint64 limit = f.size == 8 ? 0 : (qint64(1) << (f.size * 8 - 1));
            if (!parseInt(text, v) || (f.size < 8 && (v < -limit || v >= limit)))
                return bad(tr("inteiro"));
            putLe(fixed, v, f.size);
        } else {
            quint64 v = 0;
            // Any bit above the field's size means overflow: in one byte 255 >> 8 is 0 and passes,
            // 256 >> 8 is 1 and is refused. The test on the size also avoids a shift by 64, which
            // is undefined.
            if (!parseUInt(text, v) || (f.size < 8 && v >> (f.size * 8)))
                return bad(tr("inteiro sem sinal"));
            putLe(fixed, v, f.size);
        }
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldKind::Boolean: {
        quint64 v;
        if (text.compare("TRUE", Qt::CaseInsensitive) == 0)
            v = 1;
        else if (text.compare("FALSE", Qt::CaseInsensitive) == 0)
            v = 0;
        else
            return bad(tr("TRUE ou FALSE"));
        putLe(fixed, v, f.size);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldKind::Float: {
        double v = 0;
        if (!parseDouble(text, v))
            return bad(tr("número"));
        // A 4-byte field needs a real conversion to float; the first four bytes of the double
        // would be a different number.
        if (f.size == 4) {
            const auto single = float(v);
            std::memcpy(fixed, &single, 4);
        } else {
            std::memcpy(fixed, &v, 8);
        }
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldKind::Decimal: {
        QByteArray bcd;
        if (!PacketValue::bcdFromText(text, f.size, bcd))
            return bad(tr("número decimal"));
        // A column with an arena takes its bytes through setBytes(), the others through
        // setFixed(). The converted number is passed directly, since it can be longer than the
        // buffer above.
        if (store.column(column).arena)
            store.setBytes(row, column, bcd);
        else
            store.setFixed(row, column, bcd.constData());
        return true;
    }
    case FieldKind::Date: {
        QDate date;
        qint64 ms = 0;
        // A time of day after the date is accepted when well formed, but only the day is stored:
        // "20240315T10:20:30" keeps 15 March 2024.
        if (!parseDateTime(text, date, ms) || !fitsDayNumber(date))
            return bad(tr("data AAAAMMDD"));
        putLe(fixed, PacketValue::dayNumberFromDate(date), 4);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldKind::Time: {
        const qint64 ms = text.size() >= 8 ? parseTime(text, 0) : -1;
        if (ms < 0)
            return bad(tr("hora HH:MM:SSmmm"));
        putLe(fixed, qint32(ms), 4);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldKind::DateTime: {
        QDate date;
        qint64 ms = 0;
        if (!parseDateTime(text, date, ms) || !fitsDayNumber(date))
            return bad(tr("data e hora"));
        // The value is the count of milliseconds, held in a double. The day number is widened to
        // 64 bits before the multiplication, because 25 days of milliseconds already exceed 32
        // bits.
        const double value = double(qint64(PacketValue::dayNumberFromDate(date)) * PacketValue::msPerDay + ms);
        std::memcpy(fixed, &value, 8);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldKind::TimeStamp: {
        QDate date;
        qint64 ms = 0;
        // The time stamp keeps its year in 16 bits.
        if (!parseDateTime(text, date, ms) || date.year() < std::numeric_limits<qint16>::min()
            || date.year() > std::numeric_limits<qint16>::max())
            return bad(tr("data e hora"));
        // Large enough for both kinds of time stamp; f.size then selects 16 bytes for SQLdateTime
        // or 20 for SQLdateTimeOffset.
        uchar stamp[20] = {};
        PacketValue::sqlTimeStampFromDateTime(QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC),
                                              stamp);
        store.setBytes(row, column, QByteArrayView(stamp, f.size));
        return true;
    }
    case FieldKind::Text: {
        // Wide fields are stored as UTF-16, so the length check in storeVarying() counts the bytes
        // after the conversion.
        if (traits.wide) {
            QByteArray bytes;
            if (!m_xml.toUtf16(text, bytes))
                return false;
            return storeVarying(bytes);
        }
        // In a document that is not UTF-8 the bytes are stored as they stand, once
        // keepsCodePageText() accepts them. UTF-8 text is converted first, so its length is
        // checked in the packet's code page.
        if (!m_xml.isUtf8())
            return m_xml.keepsCodePageText(text) && storeVarying(text);
        QByteArray bytes;
        if (!m_xml.toPacketBytes(text, bytes))
            return false;
        return storeVarying(bytes);
    }
    case FieldKind::Binary: {
        const auto decoded
            = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return bad(tr("base64"));
        return storeVarying(decoded.decoded);
    }
    case FieldKind::Record:
    // A composite field holds no value itself; its subfields do. Without a default label, a
    // compiler can warn when a new kind is added and not handled here.
    case FieldKind::None:
        break;
    }
    return bad(tr("campo sem valor próprio"));
}

// Reads ROW elements up to the end tag of ROWDATA, which it consumes. rowStates must come in
// empty: one entry is added per row, so that its index equals the row number.
bool XmlPacketReader::readRows(DataPacket& packet, std::vector<quint8>& rowStates)
{
    RecordStore& store = packet.records();
    const int columns = store.columnCount();
    // A field may itself be named RowState: its values are then what the attribute holds, as the writer puts them.
    const bool rowStateIsField = m_columnByAttr.contains(QByteArrayLiteral("RowState"));
    QByteArray text;
    // Holds, for each column, the last row that set it. Comparing with the current row finds a
    // repeated attribute without clearing the list for each row; -1 matches no row.
    std::vector<int> seen(size_t(columns), -1);
    XmlTokenizer::Tag tag; // one for all rows: its attribute list keeps its room
    for (;;) {
        if (!m_xml.nextTag(tag))
            return false;
        if (tag.kind == XmlTokenizer::Tag::End && tag.name == "ROWDATA") {
            --m_depth;
            return true;
        }
        if (tag.kind == XmlTokenizer::Tag::Eof)
            return fail(tr("o XML termina antes de </ROWDATA>."), tag.line);
        if (tag.kind != XmlTokenizer::Tag::Empty || tag.name != "ROW")
            return fail(tag.kind == XmlTokenizer::Tag::Start && tag.name == "ROW"
                            ? tr("registro com conteúdo (tabelas aninhadas não são lidas).")
                            : tr("esperava <ROW/> ou </ROWDATA>."),
                        tag.line);
        const qint64 budget = memoryPerInputByte * m_xml.input().offset() + memoryAllowance;
        // Tested before the row is appended, so the memory is never claimed for a refused row. The
        // + 1 on the row's size makes rows count even when rowBytes() is 0, and equals the byte
        // each one takes in rowStates.
        if (qint64(store.rowCount() + 1) * (store.rowBytes() + 1) > budget)
            return fail(tr("registros demais para o tamanho do arquivo."), tag.line);
        const int row = store.appendRow();
        // A row without a RowState attribute has state 0.
        quint8 state = 0;
        int expected = 0;
        for (const XmlTokenizer::Attribute& a : tag.attributes) {
            if (a.name == "RowState" && !rowStateIsField) {
                qint64 v = 0;
                if (!m_xml.decodeValue(a.rawValue, text) || !parseInt(text, v) || v < 0 || v > 255)
                    return fail(tr("RowState inválido."), tag.line);
                state = quint8(v);
                continue;
            }
            int column = -1;
            // Attributes usually follow the order of the fields, so the next column is tried by a
            // plain comparison first. Only a skipped or misplaced one costs a hash lookup: with
            // fields A, B, C and a row that has A and C, C is found through m_columnByAttr.
            if (expected < columns && m_fields[expected].attrName == a.name)
                column = expected;
            else
                column = m_columnByAttr.value(a.name.toByteArray(), -1);
            if (column < 0 || store.column(column).pseudo)
                return fail(tr("atributo \"%1\" não corresponde a nenhum campo.").arg(shown(a.name)), tag.line);
            if (seen[size_t(column)] == row)
                return fail(tr("atributo \"%1\" repetido.").arg(shown(a.name)), tag.line);
            seen[size_t(column)] = row;
            expected = column + 1;
            // Composite fields take no attribute, so the guess moves past them to the next column
            // that can hold a value.
            while (expected < columns && store.column(expected).pseudo)
                ++expected;
            QByteArrayView value;
            // value is only a view, and text is the working buffer reused for each attribute, so
            // the value must be stored before the loop goes on. Columns with no attribute are left
            // as appendRow() made them.
            if (!m_xml.decodeView(a, value, text) || !storeValue(packet, row, column, value, tag.line))
                return false;
        }
        // Runs for each finished row, with a state or without, to keep the list in step with the
        // row numbers.
        rowStates.push_back(state);
    }
}

// Reads one whole document into packet. The member lists are filled and not cleared, so a reader
// object serves for a single call. After a failure packet may be partly filled and is not to be
// used.
bool XmlPacketReader::read(DataPacket& packet)
{
    if (!m_xml.prepareEncoding())
        return false;
    packet = DataPacket();

    XmlTokenizer::Tag tag;
    if (!m_xml.nextTag(tag))
        return false;
    if (tag.kind == XmlTokenizer::Tag::Eof)
        return fail(tr("o XML não tem nenhum elemento."));
    if (tag.kind != XmlTokenizer::Tag::Start || tag.name != "DATAPACKET")
        return fail(tr("o elemento raiz é <%1>, não <DATAPACKET>: não é um pacote de dados.").arg(shown(tag.name)),
                    tag.line);
    ++m_depth;
    if (!m_xml.nextTag(tag))
        return false;
    if (tag.kind != XmlTokenizer::Tag::Start || tag.name != "METADATA")
        return fail(tr("esperava <METADATA>."), tag.line);
    ++m_depth;
    if (!readMetadata())
        return false;

    // The LCID is known now: names and texts take the packet's code page.
    // The binary form counts a name in one byte and a param's string in two: what does not fit is refused here,
    // where the file is named, rather than when it is saved.
    auto convertParam = [this](PacketParam& p) {
        QByteArray name;
        if (!m_xml.toPacketBytes(p.name, name))
            return false;
        if (name.size() > 255)
            return fail(tr("o nome do parâmetro \"%1\" passa de 255 bytes.").arg(shown(p.name.left(40))));
        p.name = name;
        // Only string params hold text to convert; numbers, booleans, lists and raw bytes do not
        // depend on the code page.
        if ((p.type & PacketType::CodeMask) == PacketType::AnsiString && (p.type & PacketType::Varying)) {
            QByteArray value;
            if (!m_xml.toPacketBytes(p.stringValue(), value))
                return false;
            if (value.size() >= 0xFFFF)
                return fail(tr("o valor do parâmetro \"%1\" passa de 65534 bytes.").arg(shown(p.name.left(40))));
            // The param is built anew because its data changes with the converted text.
            // fromString() knows nothing of the element mark or the Roundtrip bit in type, so both
            // are saved and put back.
            const bool element = p.element;
            const quint16 type = p.type;
            p = PacketParam::fromString(name, value);
            p.element = element;
            p.type = type;
        }
        return true;
    };
    QList<PacketParam> params = m_params;
    for (PacketParam& p : params) {
        if (!convertParam(p))
            return false;
    }
    QList<PacketField> fields;
    for (int c = 0; c < m_fields.size(); ++c) {
        PendingField& pending = m_fields[c];
        QByteArray name;
        if (!m_xml.toPacketBytes(pending.field.name, name))
            return false;
        if (name.size() > 255)
            return fail(tr("o nome do campo \"%1\" passa de 255 bytes.").arg(shown(pending.field.name.left(40))));
        pending.field.name = name;
        // The params of a field go through the same conversion and limits as those of the packet.
        for (PacketParam& p : pending.field.params) {
            if (!convertParam(p))
                return false;
        }
        // ROW attributes name their field by attrname: two fields under one would leave a value's field a guess.
        if (m_columnByAttr.contains(pending.attrName))
            return fail(tr("dois campos têm o mesmo attrname \"%1\".").arg(shown(pending.attrName)));
        // The key stays in the document's encoding, as attrname was read, because the attribute
        // names of the rows arrive in that encoding too. Only the field's own name was converted.
        m_columnByAttr.insert(pending.attrName, c);
        fields.append(pending.field);
    }
    if (fields.size() > 0xFFFF)
        return fail(tr("o pacote tem campos demais (%1).").arg(fields.size()));
    // The first header value is 2 as soon as one field is composite, SqlTimeStamp or FmtBcd, and 1
    // otherwise: a packet with just i4 and string fields gets 1.
    packet.setHeader(std::any_of(fields.cbegin(), fields.cend(),
                                 [](const PacketField& f) {
                                     return f.isPseudo() || f.code() == PacketType::SqlTimeStamp
                                         || f.code() == PacketType::FmtBcd;
                                 })
                         ? 2
                         : 1,
                     0, 3);
    packet.setParams(params);
    // Must come before readRows(), which takes its columns from the packet's record store.
    packet.setFields(fields);

    std::vector<quint8> rowStates;
    if (!m_xml.nextTag(tag))
        return false;
    // ROWDATA may be missing, empty or filled. In each case tag holds the element after it when
    // the branches are done, so that one test for the end of DATAPACKET serves all three.
    if (tag.kind == XmlTokenizer::Tag::Start && tag.name == "ROWDATA") {
        ++m_depth;
        if (!readRows(packet, rowStates))
            return false;
        if (!m_xml.nextTag(tag))
            return false;
    } else if (tag.kind == XmlTokenizer::Tag::Empty && tag.name == "ROWDATA") {
        if (!m_xml.nextTag(tag))
            return false;
    }
    if (tag.kind != XmlTokenizer::Tag::End || tag.name != "DATAPACKET")
        return fail(tr("esperava </DATAPACKET>."), tag.line);
    if (!m_xml.nextTag(tag))
        return false;
    if (tag.kind != XmlTokenizer::Tag::Eof)
        return fail(tr("conteúdo depois de </DATAPACKET>."), tag.line);
    // Problems with the text's encoding are collected by the tokenizer during the read and make it
    // fail here. The message is empty because the tokenizer holds the description.
    if (!m_xml.decodingProblem().isEmpty())
        return fail(QString());
    // Asked at the end as well, so that an error of the device fails the read even though the tags
    // were complete.
    if (const QString error = m_xml.input().deviceError(); !error.isEmpty())
        return fail(tr("erro de leitura (%1).").arg(error));

    // Noted before resolveChangeLog() works on the packet, so that it tells what the document
    // contained.
    m_hadChangeLog = packet.param("CHANGE_LOG") != nullptr;
    QString error;
    // Runs last because it needs all the rows together with their states.
    if (!resolveChangeLog(packet, rowStates, error))
        return fail(error);
    return true;
}
