#include "data/XmlPacketWriter.h"

#include "data/CodePage.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace {

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The format's attribute name: every ASCII character other than a letter, digit or '_' becomes '_'.
QByteArray attrNameOf(const QByteArray& name)
{
    QByteArray out = name;
    for (char& c : out) {
        if (uchar(c) < 0x80 && !isNameChar(c))
            c = '_';
    }
    return out;
}

// Each field's attribute name, unique in the packet: ROW attributes name their field by it. Two fields whose names
// give one attribute name (the same name twice, "A B" and "A_B", like-named subfields of two ADT fields) would
// otherwise write one attribute twice, or put a value under the other field; the later ones get a numbered
// attribute name, and their name goes in fieldname. So does a field named RowState.
QList<QByteArray> uniqueAttrNames(const QList<PacketField>& fields)
{
    QList<QByteArray> names;
    // A ROW's RowState attribute holds the row's state: a field of that name takes another attribute name too.
    QSet<QByteArray> used {QByteArrayLiteral("RowState")};
    for (const PacketField& f : fields) {
        const QByteArray base = attrNameOf(f.name);
        QByteArray name = base;
        for (int n = 2; used.contains(name); ++n)
            name = base + '_' + QByteArray::number(n);
        used.insert(name);
        names.append(name);
    }
    return names;
}

bool isXmlName(const QByteArray& name)
{
    if (name.isEmpty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        if (uchar(c) < 0x80 && !isNameChar(c) && c != '-' && c != '.')
            return false;
    }
    return true;
}

QByteArray paramTypeName(const PacketParam& p)
{
    const quint16 code = p.type & PacketType::CodeMask;
    const QByteArray digits = p.size == 1 ? "1" : p.size == 2 ? "2" : p.size == 8 ? "8" : "4";
    if (p.isArray())
        return {};
    if (code == PacketType::Int && !(p.type & PacketType::Varying))
        return "i" + digits;
    if (code == PacketType::UInt && !(p.type & PacketType::Varying))
        return "ui" + digits;
    if (code == PacketType::Bool)
        return "boolean";
    if (code == PacketType::AnsiString && (p.type & PacketType::Varying))
        return "string";
    return {};
}

// The reader gives some attribute names a meaning and refuses any other kind of value under them: a param of such
// a name but another type (a binary file may hold one) goes as a <PARAM> element, which keeps its bytes.
bool readsBackAsAttribute(const PacketParam& p, bool ofField)
{
    const quint16 code = p.type & PacketType::CodeMask;
    const bool integer = (code == PacketType::Int || code == PacketType::UInt) && !(p.type & PacketType::Varying);
    if (ofField && (p.name == "WIDTH" || p.name == "DECIMALS")) {
        if (!integer || p.isArray() || p.size > 8 || p.data.size() != p.size)
            return false;
        const qint64 v = p.intValue();
        return v >= 0 && v <= 0xFFFF;
    }
    if (!ofField && (p.name == "DEFAULT_ORDER" || p.name == "PRIMARY_KEY" || p.name == "CHANGE_LOG")) {
        // Read back as an array of 2-byte numbers (4 for CHANGE_LOG): a value it cannot hold would come back as
        // another value.
        if (!integer || !p.isArray() || p.size > 8)
            return false;
        const qint64 largest = p.name == "CHANGE_LOG" ? 0xFFFFFFFFLL : 0xFFFF;
        const QList<qint64> values = p.arrayValues();
        return std::all_of(values.cbegin(), values.cend(), [largest](qint64 v) { return v >= 0 && v <= largest; });
    }
    // Any other attribute is read back as a 32-bit integer when its text is one, as a boolean for TRUE or FALSE, and
    // as a text otherwise: a param whose value would come back as another kind goes as an element, which names its
    // type (or, with none, holds its bytes in base64). An array keeps its text, the numbers apart by blanks.
    if (p.isArray())
        return true;
    if (integer) {
        const qint64 v = p.intValue();
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    }
    if (code == PacketType::Bool)
        return true;
    if (code == PacketType::AnsiString && (p.type & PacketType::Varying)) {
        const QByteArray text = p.stringValue();
        qint64 number = 0;
        const auto end = text.constData() + text.size();
        const auto parsed = std::from_chars(text.constData() + (text.startsWith('+') ? 1 : 0), end, number);
        const bool looksInteger = !text.isEmpty() && parsed.ec != std::errc::invalid_argument && parsed.ptr == end;
        return !looksInteger && text.compare("TRUE", Qt::CaseInsensitive) != 0
            && text.compare("FALSE", Qt::CaseInsensitive) != 0;
    }
    return false;
}

} // namespace

XmlPacketWriter::XmlPacketWriter(OutputBuffer& out)
    : m_out(out)
{
}

QByteArray XmlPacketWriter::documentText(QByteArrayView packetBytes) const
{
    if (!m_utf8)
        return packetBytes.toByteArray();
    return CodePage::decode(m_codePage, packetBytes).toUtf8();
}

void XmlPacketWriter::escape(QByteArrayView text)
{
    static const auto special = [] {
        std::array<bool, 256> table {};
        for (int c = 0; c < 0x20; ++c)
            table[size_t(c)] = true;
        for (const char c : {'&', '\'', '"', '<', '>'})
            table[uchar(c)] = true;
        return table;
    }();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = uchar(text[i]);
        if (!special[c])
            continue;
        m_out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '&':
            m_out.append(QByteArrayView("&amp;"));
            break;
        case '\'':
            m_out.append(QByteArrayView("&apos;"));
            break;
        case '"':
            m_out.append(QByteArrayView("&quot;"));
            break;
        case '<':
            m_out.append(QByteArrayView("&lt;"));
            break;
        case '>':
            m_out.append(QByteArrayView("&gt;"));
            break;
        default: {
            const char numeric[6] = {'&', '#', char('0' + c / 100), char('0' + c / 10 % 10), char('0' + c % 10), ';'};
            m_out.append(numeric, 6);
        }
        }
    }
    m_out.append(text.data() + plain, text.size() - plain);
}

void XmlPacketWriter::writeParamElement(const PacketParam& param)
{
    const QByteArray type = paramTypeName(param);
    m_out.append("<PARAM Name=\"");
    escape(documentText(param.name));
    m_out.append("\" Value=\"");
    // Without a type, the reader takes the value for the param's bytes in base64: so it is written, an array too.
    const QByteArray value = !type.isEmpty() ? param.xmlText().toLatin1()
        : param.type & PacketType::Varying   ? param.data.mid(param.size).toBase64()
                                             : param.data.toBase64();
    escape(type == "string" ? documentText(value) : value);
    m_out.append("\"");
    if (!type.isEmpty()) {
        m_out.append(" Type=\"");
        m_out.append(type);
        m_out.append("\"");
    }
    if (param.type & PacketType::Roundtrip)
        m_out.append(" Roundtrip=\"True\"");
    m_out.append("/>");
}

void XmlPacketWriter::writeField(const DataPacket& packet, int column, QList<bool>& done)
{
    const PacketField& f = packet.fields()[column];
    done[column] = true;
    m_out.append("<FIELD");
    if (f.name.contains(' ') || m_attrNames[column] != attrNameOf(f.name)) {
        m_out.append(" fieldname=\"");
        escape(documentText(f.name));
        m_out.append("\"");
    }
    m_out.append(" attrname=\"");
    escape(documentText(m_attrNames[column]));
    m_out.append("\" fieldtype=\"");
    m_out.append(f.xmlType().toLatin1());
    m_out.append("\"");
    if (f.attrs & PacketField::Hidden)
        m_out.append(" hidden=\"true\"");
    if (f.attrs & PacketField::ReadOnly)
        m_out.append(" readonly=\"true\"");
    if (f.attrs & PacketField::Required)
        m_out.append(" required=\"true\"");
    if (f.attrs & PacketField::LinkField)
        m_out.append(" linkfield=\"true\"");
    QList<const PacketParam*> elements;
    for (const PacketParam& p : f.params) {
        if (p.element || (p.type & PacketType::Roundtrip) || !isXmlName(p.name) || !readsBackAsAttribute(p, true)) {
            elements.append(&p);
            continue;
        }
        m_out.append(" ");
        m_out.append(documentText(p.name));
        m_out.append("=\"");
        escape(documentText(p.xmlText().toLatin1()));
        m_out.append("\"");
    }
    if (elements.isEmpty() && !f.isPseudo()) {
        m_out.append("/>");
        return;
    }
    m_out.append(">");
    if (f.isPseudo()) {
        m_out.append("<FIELDS>");
        for (int c = column + 1; c < packet.fields().size(); ++c) {
            if (packet.fields()[c].parent == column && !done[c])
                writeField(packet, c, done);
        }
        m_out.append("</FIELDS>");
    }
    for (const PacketParam* p : elements)
        writeParamElement(*p);
    m_out.append("</FIELD>");
}

bool XmlPacketWriter::write(const DataPacket& packet)
{
    const RecordStore& store = packet.records();
    const QList<PacketField>& fields = packet.fields();
    m_codePage = packet.codePage();

    // Unicode texts decide the document's encoding: raw code page bytes unless one would lose a character.
    for (int c = 0; c < fields.size() && !m_utf8; ++c) {
        const FieldType type = fields[c].fieldType();
        if (type != FieldType::WideString && type != FieldType::WideMemo)
            continue;
        for (int r = 0; r < store.rowCount() && !m_utf8; ++r) {
            QByteArray encoded;
            if (!store.isNull(r, c) && !CodePage::encode(m_codePage, packet.value(r, c).toString(), encoded))
                m_utf8 = true;
        }
    }

    m_out.append(m_utf8 ? QByteArrayView("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ")
                        : QByteArrayView("<?xml version=\"1.0\" standalone=\"yes\"?>  "));
    m_out.append("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    m_attrNames = uniqueAttrNames(fields);
    QList<bool> done(fields.size(), false);
    for (int c = 0; c < fields.size(); ++c) {
        if (fields[c].parent < 0)
            writeField(packet, c, done);
    }
    m_out.append("</FIELDS><PARAMS");
    QList<const PacketParam*> elements;
    for (const PacketParam& p : packet.params()) {
        if (p.element || (p.type & PacketType::Roundtrip) || !isXmlName(p.name) || !readsBackAsAttribute(p, false)) {
            elements.append(&p);
            continue;
        }
        m_out.append(" ");
        m_out.append(documentText(p.name));
        m_out.append("=\"");
        escape(documentText(p.xmlText().toLatin1()));
        m_out.append("\"");
    }
    if (elements.isEmpty()) {
        m_out.append("/>");
    } else {
        m_out.append(">");
        for (const PacketParam* p : elements)
            writeParamElement(*p);
        m_out.append("</PARAMS>");
    }
    m_out.append("</METADATA><ROWDATA>");

    QList<QByteArray> attrNames;
    for (const QByteArray& name : std::as_const(m_attrNames))
        attrNames.append(" " + documentText(name) + "=\"");
    // Every stored row with its state; a "not changed" value goes as the value it stands for.
    for (int r = 0; r < store.rowCount(); ++r) {
        m_out.append("<ROW");
        if (const quint8 state = packet.rowState(r)) {
            char digits[4];
            const auto end = std::to_chars(digits, digits + sizeof digits, int(state)).ptr;
            m_out.append(" RowState=\"");
            m_out.append(digits, end - digits);
            m_out.append("\"");
        }
        for (int c = 0; c < fields.size(); ++c) {
            if (store.isNull(r, c) || store.column(c).pseudo)
                continue;
            m_out.append(attrNames[c]);
            const FieldType type = packet.fieldType(c);
            if (isIntegerType(type)) {
                // The commonest value: written straight from the stored bytes.
                char digits[24];
                const QVariant v = packet.value(r, c);
                const auto end = v.typeId() == QMetaType::ULongLong
                    ? std::to_chars(digits, digits + sizeof digits, v.toULongLong()).ptr
                    : std::to_chars(digits, digits + sizeof digits, v.toLongLong()).ptr;
                m_out.append(digits, end - digits);
            } else if (type == FieldType::WideString || type == FieldType::WideMemo) {
                const QString text = packet.value(r, c).toString();
                QByteArray bytes;
                if (m_utf8)
                    bytes = text.toUtf8();
                else
                    (void)CodePage::encode(m_codePage, text, bytes);
                escape(bytes);
            } else if (type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo) {
                const QByteArrayView raw = store.column(c).arena
                    ? store.bytes(r, c)
                    : QByteArrayView(store.fixedValue(r, c), fields[c].size);
                if (m_utf8)
                    escape(documentText(raw));
                else
                    escape(raw);
            } else {
                escape(packet.xmlText(r, c));
            }
            m_out.append("\"");
        }
        m_out.append("/>");
    }
    m_out.append("</ROWDATA></DATAPACKET>");
    if (!m_out.flush()) {
        m_error = QStringLiteral("falha ao gravar.");
        return false;
    }
    return true;
}
