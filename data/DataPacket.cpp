/*
 * Keeps a packet's parameters, fields and records, and turns their raw bytes into values and XML
 * text. setFields derives a FieldType and a slot size for each field, and value and xmlText choose
 * their reading by that type. An edit of a loaded row works on a copy at the end of the record
 * store: a begin call supplies the row, then a commit records it in m_rowStates, m_recordRows and
 * CHANGE_LOG, or a discard drops it. These lists are matched by row index, so finish one begun row
 * before starting another. Names and narrow text are read in the code page chosen from LCID.
 */
#include "data/DataPacket.h"

#include "data/CodePage.h"
#include "data/FieldTypeTraits.h"
#include "data/PacketValue.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace {

// Reads in the machine's byte order, with memcpy because p need not be aligned. The byte FF gives
// -1 when signed and 255 when not. An unsigned eight-byte value comes back with the same bits, so
// from 2^63 up it looks negative until the caller casts it to quint64. A size without a case gives
// 0.
qint64 readInt(const uchar* p, int size, bool isSigned)
{
    switch (size) {
    case 1:
        return isSigned ? qint64(qint8(p[0])) : qint64(p[0]);
    case 2: {
        quint16 v;
        std::memcpy(&v, p, 2);
        return isSigned ? qint64(qint16(v)) : qint64(v);
    }
    case 4: {
        quint32 v;
        std::memcpy(&v, p, 4);
        return isSigned ? qint64(qint32(v)) : qint64(v);
    }
    case 8: {
        qint64 v;
        std::memcpy(&v, p, 8);
        return v;
    }
    default:
        return 0;
    }
}

// Parameter names are compared byte by byte, case included, unlike the field names in columnNamed.
bool sameName(const QByteArray& a, const char* b)
{
    return a == QByteArrayView(b);
}

// A template so that both columnOf overloads share one search without converting their argument.
// Each field name is decoded for the comparison, and the first match wins when names differ only
// in case.
template<typename View>
int columnNamed(const DataPacket& packet, View name)
{
    for (int c = 0; c < packet.fields().size(); ++c) {
        if (packet.fieldName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- PacketParam

qint64 PacketParam::intValue() const
{
    const quint16 code = type & PacketType::CodeMask;
    // Arrays and varying data do not start with the number itself, and the size tests keep readInt
    // within the bytes present. All refusals give 0, which a caller cannot tell from a stored 0.
    if (isArray() || (type & PacketType::Varying) || data.size() < size || size > 8)
        return 0;
    if (code != PacketType::Int && code != PacketType::UInt && code != PacketType::Bool)
        return 0;
    return readInt(reinterpret_cast<const uchar*>(data.constData()), size, code == PacketType::Int);
}

// The data is a four-byte count followed by that many elements of size bytes each. Anything that
// does not fit this layout gives an empty list.
QList<qint64> PacketParam::arrayValues() const
{
    QList<qint64> values;
    if (!isArray() || data.size() < 4 || size > 8)
        return values;
    quint32 count;
    std::memcpy(&count, data.constData(), 4);
    const bool isSigned = (type & PacketType::CodeMask) == PacketType::Int;
    // The count comes from the data, so it is checked before memory is reserved for it. The
    // product is taken in 64 bits so that a large count cannot wrap: three four-byte elements need
    // 12 bytes after the count, 16 in all.
    if (size == 0 || qint64(count) * size > data.size() - 4)
        return values;
    values.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        values.append(readInt(reinterpret_cast<const uchar*>(data.constData()) + 4 + i * size, size, isSigned));
    return values;
}

// Makes the same checks as arrayValues without building the list, so that a caller can walk the
// elements with arrayValue.
qsizetype PacketParam::arrayCount() const
{
    if (!isArray() || data.size() < 4 || size > 8 || size == 0)
        return 0;
    quint32 count;
    std::memcpy(&count, data.constData(), 4);
    return qint64(count) * size > data.size() - 4 ? 0 : qsizetype(count);
}

// Checks nothing: i must be from 0 to arrayCount() - 1. With four-byte elements, element 2 is read
// at offset 4 + 2 * 4 = 12.
qint64 PacketParam::arrayValue(qsizetype i) const
{
    const bool isSigned = (type & PacketType::CodeMask) == PacketType::Int;
    return readInt(reinterpret_cast<const uchar*>(data.constData()) + 4 + i * size, size, isSigned);
}

// For varying data, size is the width of the length prefix. The prefix is skipped and not read:
// the text is all that follows, less one closing zero byte. With size 2, the bytes 02 00 41 00
// give "A".
QByteArray PacketParam::stringValue() const
{
    if (!(type & PacketType::Varying) || data.size() < size)
        return {};
    QByteArray text = data.mid(size);
    if (text.endsWith('\0'))
        text.chop(1);
    return text;
}

// The tests go from the most readable form to the most general. What no earlier test takes, such
// as an array of another type or a number whose data does not match its size, ends as base64; for
// varying data the length prefix is left out of it.
QString PacketParam::xmlText() const
{
    const quint16 code = type & PacketType::CodeMask;
    if (isArray() && size <= 8 && (code == PacketType::Int || code == PacketType::UInt)) {
        QStringList parts;
        for (qint64 v : arrayValues())
            parts.append(QString::number(v));
        return parts.join(u' ');
    }
    // Latin-1 gives each byte the character of the same number, so the bytes can be had back
    // whatever the packet's code page is.
    if ((type & PacketType::Varying) && code == PacketType::AnsiString)
        return QString::fromLatin1(stringValue());
    if (!isArray() && !(type & PacketType::Varying)) {
        if (code == PacketType::Bool)
            return intValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if ((code == PacketType::Int || code == PacketType::UInt) && size <= 8 && data.size() == size)
            return QString::number(intValue());
    }
    if (type & PacketType::Varying)
        return QString::fromLatin1(data.mid(size).toBase64());
    return QString::fromLatin1(data.toBase64());
}

PacketParam PacketParam::fromInt(const QByteArray& name, qint32 value)
{
    PacketParam p {name, 4, PacketType::Int, QByteArray(4, '\0'), false};
    std::memcpy(p.data.data(), &value, 4);
    return p;
}

PacketParam PacketParam::fromUInt16(const QByteArray& name, quint16 value)
{
    PacketParam p {name, 2, PacketType::UInt, QByteArray(2, '\0'), false};
    std::memcpy(p.data.data(), &value, 2);
    return p;
}

// The stored length counts the closing zero: "ab" becomes 03 00 61 62 00. It has two bytes, so
// value can be at most 65534 bytes long for the length to fit.
PacketParam PacketParam::fromString(const QByteArray& name, const QByteArray& value)
{
    PacketParam p {name, 2, quint16(PacketType::AnsiString | PacketType::Varying), {}, false};
    const auto length = quint16(value.size() + 1);
    p.data.append(reinterpret_cast<const char*>(&length), 2);
    p.data.append(value);
    p.data.append('\0');
    return p;
}

// elementSize can be at most 8, as the bytes are taken straight from a qint64. With elementSize 2
// the value 300 is stored as 2C 01.
PacketParam PacketParam::fromArray(const QByteArray& name, quint16 elementSize, const QList<qint64>& values)
{
    PacketParam p {name, elementSize, quint16(PacketType::UInt | PacketType::Array), {}, false};
    const auto count = quint32(values.size());
    p.data.append(reinterpret_cast<const char*>(&count), 4);
    for (qint64 v : values)
        p.data.append(reinterpret_cast<const char*>(&v), elementSize); // little-endian low bytes
    return p;
}

// The value takes two bytes, of which the first carries the flag and the second stays zero.
PacketParam PacketParam::fromBool(const QByteArray& name, bool value)
{
    PacketParam p {name, 2, PacketType::Bool, QByteArray(2, '\0'), false};
    p.data[0] = value ? 1 : 0;
    return p;
}

// ---------------------------------------------------------------- PacketField

const PacketParam* PacketField::param(const char* paramName) const
{
    // The pointer is into params, so it holds only until that list changes.
    for (const PacketParam& p : params) {
        if (sameName(p.name, paramName))
            return &p;
    }
    return nullptr;
}

// 0 stands for a missing WIDTH as well as for one that is not a plain number.
int PacketField::width() const
{
    const PacketParam* p = param("WIDTH");
    return p ? int(p->intValue()) : 0;
}

QByteArray PacketField::subtype() const
{
    const PacketParam* p = param("SUBTYPE");
    return p ? p->stringValue() : QByteArray();
}

// Combines the type code, the size and the SUBTYPE parameter. The size tests matter to value and
// xmlText, which read a fixed number of bytes for some types: four for a date, for example,
// whatever size the field states.
FieldType PacketField::fieldType() const
{
    const bool fixed = !isVarying() && !(type & (PacketType::Array | PacketType::Embedded));
    switch (code()) {
    case PacketType::Int:
        if (!fixed)
            return FieldType::Unknown;
        switch (size) {
        case 1:
            return FieldType::ShortInt;
        case 2:
            return FieldType::SmallInt;
        case 4:
            return subtype() == "Autoinc" ? FieldType::AutoInc : FieldType::Integer;
        case 8:
            return FieldType::LargeInt;
        default:
            return FieldType::Unknown;
        }
    case PacketType::UInt:
        if (!fixed)
            return FieldType::Unknown;
        switch (size) {
        case 1:
            return FieldType::Byte;
        case 2:
            return FieldType::Word;
        case 4:
            return FieldType::LongWord;
        case 8:
            // Signed and unsigned eight-byte fields share LargeInt, so code that reads the value
            // has to look at the field's code again.
            return FieldType::LargeInt;
        default:
            return FieldType::Unknown;
        }
    case PacketType::Bool:
        return fixed && size >= 1 && size <= 8 ? FieldType::Boolean : FieldType::Unknown;
    case PacketType::Float:
        // An eight-byte Float is split by its subtype; a four-byte one is treated like the
        // separate Single code.
        if (fixed && size == 8)
            return subtype() == "Money" ? FieldType::Currency : FieldType::Float;
        return fixed && size == 4 ? FieldType::Single : FieldType::Unknown;
    case PacketType::Single:
        return fixed && size == 4 ? FieldType::Single : FieldType::Unknown;
    case PacketType::Bcd:
        return fixed && size >= 2 ? FieldType::Bcd : FieldType::Unknown;
    case PacketType::FmtBcd:
        return fixed && size >= 2 ? FieldType::FmtBcd : FieldType::Unknown;
    case PacketType::Date:
        return fixed && size == 4 ? FieldType::Date : FieldType::Unknown;
    case PacketType::Time:
        return fixed && size == 4 ? FieldType::Time : FieldType::Unknown;
    case PacketType::TimeStamp:
        return fixed && size == 8 ? FieldType::DateTime : FieldType::Unknown;
    case PacketType::SqlTimeStamp:
        return fixed && size == 16 ? FieldType::SqlTimeStamp : FieldType::Unknown;
    case PacketType::SqlTimeStampOffset:
        return fixed && size == 20 ? FieldType::SqlTimeStampOffset : FieldType::Unknown;
    case PacketType::AnsiString:
        // In a varying field, size is the width of the length prefix, so only 1, 2 and 4 are
        // accepted. In a fixed field it is the length of the text and may be anything.
        if (isVarying() && size != 1 && size != 2 && size != 4)
            return FieldType::Unknown;
        return subtype() == "FixedChar" ? FieldType::FixedChar : FieldType::String;
    case PacketType::WideString:
        if (isVarying() && size != 1 && size != 2 && size != 4)
            return FieldType::Unknown;
        return FieldType::WideString;
    case PacketType::Bytes: {
        if (isVarying() && size != 1 && size != 2 && size != 4)
            return FieldType::Unknown;
        // Memos and blobs have the same type code, and only the subtype tells them apart. A
        // subtype not named here leaves the field a plain blob.
        const QByteArray sub = subtype();
        if (sub == "Text" || sub == "Formatted")
            return FieldType::Memo;
        if (sub == "WideText")
            return FieldType::WideMemo;
        return FieldType::Blob;
    }
    case PacketType::Adt:
        return isPseudo() ? FieldType::Adt : FieldType::Unknown;
    default:
        return FieldType::Unknown;
    }
}

QString PacketField::xmlType() const
{
    switch (code()) {
    case PacketType::Int:
        // A size without a name of its own falls to the four-byte name.
        return size == 1 ? "i1" : size == 2 ? "i2" : size == 8 ? "i8" : "i4";
    case PacketType::UInt:
        return size == 1 ? "ui1" : size == 2 ? "ui2" : size == 8 ? "ui8" : "ui4";
    case PacketType::Bool:
        return QStringLiteral("boolean");
    case PacketType::Float:
        return size == 4 ? "r4" : "r8";
    case PacketType::Single:
        return QStringLiteral("r4");
    case PacketType::Bcd:
        return QStringLiteral("fixed");
    case PacketType::FmtBcd:
        return QStringLiteral("fixedFMT");
    case PacketType::Date:
        return QStringLiteral("date");
    case PacketType::Time:
        return QStringLiteral("time");
    case PacketType::TimeStamp:
        return QStringLiteral("dateTime");
    case PacketType::SqlTimeStamp:
        return QStringLiteral("SQLdateTime");
    case PacketType::SqlTimeStampOffset:
        return QStringLiteral("SQLdateTimeOffset");
    case PacketType::AnsiString:
        return QStringLiteral("string");
    case PacketType::WideString:
        return QStringLiteral("string.uni");
    case PacketType::Bytes:
        return QStringLiteral("bin.hex");
    case PacketType::Adt:
        return QStringLiteral("ADT");
    case PacketType::NestedTable:
        return QStringLiteral("nested");
    default:
        // Shows the whole type word with its flags, not just the code, padded to four hex digits:
        // 0x2a is written as 0x002a.
        return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0'));
    }
}

// ---------------------------------------------------------------- DataPacket

DataPacket::DataPacket() = default;

void DataPacket::setHeader(quint16 version, quint16 minorVersion, quint32 flags)
{
    m_version = version;
    m_minorVersion = minorVersion;
    m_headerFlags = flags;
}

// The pointer is into m_params and must not be kept across setParams, removeParam or appendLog,
// which change that list.
const PacketParam* DataPacket::param(const char* name) const
{
    for (const PacketParam& p : m_params) {
        if (sameName(p.name, name))
            return &p;
    }
    return nullptr;
}

// Starts the packet over with a new layout, so it has to come before any record is added. m_types
// is filled here once so that value and xmlText need not work out the type for each cell.
void DataPacket::setFields(QList<PacketField> fields)
{
    m_fields = std::move(fields);
    m_types.clear();
    for (const PacketField& f : m_fields)
        m_types.push_back(f.fieldType());
    QList<int> sizes;
    sizes.reserve(m_fields.size());
    // A pseudo field gets 0 and holds no value. Varying fields and those over 8 bytes get -1, the
    // rest their own size: a four-byte integer gets 4, a 12-byte decimal -1.
    for (const PacketField& f : m_fields) {
        if (f.isPseudo())
            sizes.append(0);
        else if (f.isVarying() || f.size > 8 || f.size == 0)
            sizes.append(-1);
        else
            sizes.append(f.size);
    }
    m_records.setLayout(sizes);
    m_rowStates.clear();
    m_recordRows.clear();
    // With 0 here, beginVersion takes all rows as new and hands them out for change in place,
    // until setStoredRows moves the limit.
    m_loadedRows = 0;
}

// ---------------------------------------------------------------- stored rows and the change log

QList<qint64> DataPacket::changeLog() const
{
    const PacketParam* log = param("CHANGE_LOG");
    return log ? log->arrayValues() : QList<qint64>();
}

// Call this after the rows are in m_records, because their number becomes the limit between loaded
// rows and rows added later. recordRows gives the store row of each record; states that are
// missing are filled with 0.
void DataPacket::setStoredRows(std::vector<quint8> states, std::vector<int> recordRows)
{
    m_rowStates = std::move(states);
    m_rowStates.resize(size_t(m_records.rowCount()), 0);
    m_recordRows = std::move(recordRows);
    m_loadedRows = m_records.rowCount();
}

// Adds a record without a log entry. m_loadedRows is not raised, so the record can be edited in
// place unless setStoredRows is called afterwards.
int DataPacket::appendRecord()
{
    const int row = m_records.appendRow();
    m_rowStates.push_back(0);
    m_recordRows.push_back(row);
    return row;
}

// Adds one entry of three numbers: new row, old row and operation, 4 for an insert and 8 for a
// change. Rows are counted from 1 in the log, which leaves 0 for "no row": inserting store row 6
// adds 7, 0, 4, and replacing row 2 by row 6 adds 7, 3, 8.
void DataPacket::appendLog(int newRow, int oldRow, quint32 op)
{
    auto it = std::find_if(m_params.begin(), m_params.end(),
                           [](const PacketParam& p) { return sameName(p.name, "CHANGE_LOG"); });
    if (it == m_params.end()) {
        // Other writers of the format put the log first among the dataset params.
        m_params.prepend(PacketParam::fromArray("CHANGE_LOG", 4, {}));
        // Prepending can move the list's memory, so the iterator from the search no longer holds.
        it = m_params.begin();
    } else if (it->size != 4 || !it->isArray() || it->data.size() < 4
               || ((it->type & PacketType::CodeMask) != PacketType::UInt
                   && (it->type & PacketType::CodeMask) != PacketType::Int)) {
        *it = PacketParam::fromArray("CHANGE_LOG", 4, it->arrayValues());
    }
    // The count is of numbers, not of entries, so it grows by 3: after three entries it is 9. The
    // branches above make sure that the four count bytes are there.
    quint32 count;
    std::memcpy(&count, it->data.constData(), 4);
    count += 3;
    std::memcpy(it->data.data(), &count, 4);
    const quint32 values[3] = {quint32(newRow + 1), quint32(oldRow + 1), op};
    it->data.append(reinterpret_cast<const char*>(values), sizeof values);
}

// Returns the store row the caller is to write to. With 5 loaded rows, the first edit of the
// record at row 2 gets a copy at row 5. Once that is committed, a further edit gets row 5 again,
// so a record adds one log entry however often it is changed.
int DataPacket::beginVersion(int record)
{
    const int old = m_recordRows[size_t(record)];
    if (old >= m_loadedRows)
        return old;
    const int row = m_records.appendCopy(old);
    // Blank means "not changed", so the new version states nothing about a blob until the caller
    // writes one.
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields[c].isBlob())
            m_records.setStoredStatus(row, c, RecordStore::Status::Blank);
    }
    return row;
}

void DataPacket::commitVersion(int record, int row)
{
    const int old = m_recordRows[size_t(record)];
    // The row was edited in place: its state and its log entry, if it needed one, are there
    // already.
    if (row == old)
        return;
    // The old row stays in the store as the original that the log refers to. An Inserted mark
    // passes on to the new version, so a record that was new when loaded still counts as new.
    // push_back gives the state the right index only while row is the last in the store.
    const quint8 oldState = m_rowStates[size_t(old)];
    m_rowStates[size_t(old)] = quint8(oldState | RowState::Original);
    m_rowStates.push_back(quint8(RowState::Modified | (oldState & RowState::Inserted)));
    m_recordRows[size_t(record)] = row;
    appendLog(row, old, 8);
}

// Removes the row only if beginVersion made a copy; a row handed out for change in place belongs
// to the record and stays. Only the last row can go, as removing another would shift the row
// numbers after it.
void DataPacket::discardVersion(int record, int row)
{
    if (row != m_recordRows[size_t(record)] && row == m_records.rowCount() - 1)
        m_records.removeLastRow();
}

// Makes room ahead of many edits and changes no content. m_recordRows is left out because a new
// version replaces an entry there instead of adding one.
void DataPacket::reserveVersions(int count)
{
    if (count <= 0)
        return;
    m_records.reserveMoreRows(count);
    m_rowStates.reserve(m_rowStates.size() + size_t(count));
    auto it = std::find_if(m_params.begin(), m_params.end(),
                           [](const PacketParam& p) { return sameName(p.name, "CHANGE_LOG"); });
    // Each log entry takes three numbers of four bytes, 12 bytes in all.
    if (it != m_params.end())
        it->data.reserve(it->data.size() + qsizetype(count) * 12);
}

// The new row belongs to no record until commitInsert enters it in m_recordRows.
int DataPacket::beginInsert()
{
    return m_records.appendRow();
}

// Returns the number of the new record, not its store row; the two differ as soon as an earlier
// edit has added a version. The old row of -1 becomes 0 in the log.
int DataPacket::commitInsert(int row)
{
    m_rowStates.push_back(RowState::Inserted);
    m_recordRows.push_back(row);
    appendLog(row, -1, 4);
    return int(m_recordRows.size()) - 1;
}

void DataPacket::discardInsert(int row)
{
    // A row without an entry in m_rowStates has not been committed. This test makes the call do
    // nothing after commitInsert.
    if (row == m_records.rowCount() - 1 && size_t(row) >= m_rowStates.size())
        m_records.removeLastRow();
}

// Builds a packet with the current version of each record, in record order, and without older
// versions or a log. Its m_loadedRows stays 0, so beginVersion hands out its rows for change in
// place.
DataPacket DataPacket::merged() const
{
    DataPacket clean;
    clean.m_version = m_version;
    clean.m_minorVersion = m_minorVersion;
    clean.m_headerFlags = m_headerFlags;
    clean.setParams(m_params);
    clean.removeParam("CHANGE_LOG");
    clean.setFields(m_fields);
    // Asked of this packet, since the copy has just lost its log.
    const bool log = hasChangeLog();
    RecordStore& to = clean.m_records;
    to.reserve(recordCount(), 0);
    for (int row : m_recordRows) {
        const int r = clean.appendRecord();
        for (int c = 0; c < m_fields.size(); ++c) {
            if (to.column(c).pseudo)
                continue;
            // A "not changed" value with no earlier version to take it from is a null once the log is gone.
            if (m_records.status(row, c) == RecordStore::Status::Blank)
                to.setStatus(r, c, log ? RecordStore::Status::Null : RecordStore::Status::Blank);
            else
                to.copyValue(r, c, m_records, row);
        }
    }
    to.squeeze();
    return clean;
}

// The code page is worked out here and kept for later decoding; removeParam leaves it as it is.
void DataPacket::setParams(QList<PacketParam> params)
{
    m_params = std::move(params);
    m_codePage = codePageOf(param("LCID"));
}

int DataPacket::codePageOf(const PacketParam* lcid)
{
    // Only a number names a locale: a text or a boolean under that name leaves the packet in 1252, in either form.
    const quint16 code = lcid ? lcid->type & PacketType::CodeMask : 0;
    if ((code != PacketType::Int && code != PacketType::UInt) || lcid->isArray())
        return 1252;
    // A number that cannot be read comes back from intValue as 0, which fromLcid turns into 1252.
    // An LCID of 0x0419 gives 1251.
    return CodePage::fromLcid(int(lcid->intValue()));
}

// Takes out all parameters of that name, not just the first.
void DataPacket::removeParam(const char* name)
{
    m_params.removeIf([name](const PacketParam& p) { return sameName(p.name, name); });
}

QString DataPacket::fieldName(int column) const
{
    return CodePage::decode(m_codePage, m_fields[column].name);
}

int DataPacket::columnOf(const QString& name) const
{
    return columnNamed(*this, QStringView(name));
}

int DataPacket::columnOf(QLatin1StringView name) const
{
    return columnNamed(*this, name);
}

// Gives an invalid QVariant for a null and for kinds without a value of their own. The field's
// type in m_types decides how the bytes are read.
QVariant DataPacket::value(int row, int column) const
{
    if (m_records.isNull(row, column))
        return {};
    const PacketField& f = m_fields[column];
    const RecordStore::Column& slot = m_records.column(column);
    // Exactly one of p and bytes is usable, depending on where the column keeps its data. Kinds
    // with small fixed sizes use p directly; those that can be stored either way test slot.arena.
    const uchar* p = slot.arena ? nullptr : m_records.fixedValue(row, column);
    const QByteArrayView bytes = slot.arena ? m_records.bytes(row, column) : QByteArrayView();
    const FieldTypeTraits& traits = fieldTypeTraits(m_types[size_t(column)]);
    switch (traits.kind) {
    case FieldKind::Integer: {
        const qint64 v = readInt(p, f.size, f.code() == PacketType::Int);
        // An unsigned eight-byte value past the signed range keeps its magnitude.
        if (f.code() == PacketType::UInt && f.size == 8)
            return QVariant(quint64(v));
        return v;
    }
    case FieldKind::Boolean:
        return readInt(p, f.size, false) != 0;
    case FieldKind::Float:
        return f.size == 4 ? double(PacketValue::readF32(p)) : PacketValue::readF64(p);
    case FieldKind::Decimal:
        return PacketValue::bcdToText(slot.arena ? bytes : QByteArrayView(p, f.size));
    case FieldKind::Date:
        return PacketValue::dateFromDayNumber(qint32(readInt(p, 4, true)));
    case FieldKind::Time:
        // The remainder brings a count of a full day or more back into the range of a clock time.
        return QTime::fromMSecsSinceStartOfDay(int(readInt(p, 4, true)) % int(PacketValue::msPerDay));
    case FieldKind::DateTime:
        return PacketValue::dateTimeFromMs(PacketValue::readF64(p));
    case FieldKind::TimeStamp: {
        if (bytes.size() < 16)
            return {};
        QDateTime stamp = PacketValue::sqlTimeStampToDateTime(reinterpret_cast<const uchar*>(bytes.data()));
        if (m_types[size_t(column)] == FieldType::SqlTimeStampOffset && bytes.size() >= 20 && stamp.isValid()) {
            // Bytes 16 to 19 hold the offset as two 16-bit numbers, hours and minutes: 5 and 30
            // give 19800 seconds. The date and time are kept as stored and only get the offset
            // attached; nothing is converted.
            qint16 tz[2];
            std::memcpy(tz, bytes.data() + 16, 4);
            stamp = QDateTime(stamp.date(), stamp.time(), Qt::OffsetFromUTC, tz[0] * 3600 + tz[1] * 60);
        }
        return stamp;
    }
    case FieldKind::Text: {
        const QByteArrayView b = slot.arena ? bytes : QByteArrayView(p, f.size);
        // Two bytes make one UTF-16 unit, and an odd last byte is dropped: 7 bytes give 3 units.
        if (traits.wide)
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
        return CodePage::decode(m_codePage, b);
    }
    case FieldKind::Binary:
        return (slot.arena ? bytes : QByteArrayView(p, f.size)).toByteArray();
    case FieldKind::Record:
    case FieldKind::None:
        return {};
    }
    return {};
}

namespace {

// Takes the digits from the last to the first and then writes them in reverse. width is a minimum:
// 7 with width 2 gives "07", 1234 keeps its four digits. value must not be negative, as the
// remainder would then not be a digit.
void appendDigits(QByteArray& out, qint64 value, int width)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out += digits[--n];
}

// "YYYYMMDD", then "THH:MM:SSmmm" when the time is not midnight (or always, for a time field).
QByteArray dateTimeText(QDate date, qint64 msOfDay, bool withDate, bool timeAlways)
{
    QByteArray text;
    text.reserve(20);
    if (withDate) {
        int y = 0;
        int m = 0;
        int d = 0;
        date.getDate(&y, &m, &d);
        // The sign is written apart because appendDigits takes no negative numbers.
        if (y < 0) {
            text += '-';
            y = -y;
        }
        appendDigits(text, y, 4);
        appendDigits(text, m, 2);
        appendDigits(text, d, 2);
    }
    if (msOfDay == 0 && !timeAlways)
        return text;
    if (withDate)
        text += 'T';
    appendDigits(text, msOfDay / 3600000, 2);
    text += ':';
    appendDigits(text, msOfDay / 60000 % 60, 2);
    text += ':';
    appendDigits(text, msOfDay / 1000 % 60, 2);
    // The milliseconds follow the seconds without a separator: 45296789 ms gives 12:34:56789.
    appendDigits(text, msOfDay % 1000, 3);
    return text;
}

} // namespace

// A null gives empty bytes, and so does an empty text, so a caller who needs the difference has to
// ask for the null itself.
QByteArray DataPacket::xmlText(int row, int column) const
{
    if (m_records.isNull(row, column))
        return {};
    const PacketField& f = m_fields[column];
    const RecordStore::Column& slot = m_records.column(column);
    const uchar* p = slot.arena ? nullptr : m_records.fixedValue(row, column);
    const QByteArrayView raw = slot.arena ? m_records.bytes(row, column) : QByteArrayView(p, f.size);
    const FieldType type = m_types[size_t(column)];
    const FieldTypeTraits& traits = fieldTypeTraits(type);
    switch (traits.kind) {
    case FieldKind::Integer: {
        const qint64 v = readInt(p, f.size, f.code() == PacketType::Int);
        // readInt returned the bits as signed; the cast brings back an unsigned value from 2^63
        // up.
        return f.code() == PacketType::UInt ? QByteArray::number(quint64(v)) : QByteArray::number(v);
    }
    case FieldKind::Boolean:
        return readInt(p, f.size, false) != 0 ? "TRUE" : "FALSE";
    case FieldKind::Float:
        return PacketValue::engineFloatText(f.size == 4 ? double(PacketValue::readF32(p)) : PacketValue::readF64(p));
    case FieldKind::Decimal: {
        // The formatted decimal shows as many decimals as its field states.
        const PacketParam* decimals = type == FieldType::FmtBcd ? f.param("DECIMALS") : nullptr;
        // Without a DECIMALS parameter, or for a plain Bcd, -1 is passed instead of a number of
        // decimals.
        return PacketValue::bcdToText(raw, decimals ? int(decimals->intValue()) : -1).toLatin1();
    }
    case FieldKind::Date:
        return dateTimeText(PacketValue::dateFromDayNumber(qint32(readInt(p, 4, true))), 0, true, false);
    case FieldKind::Time: {
        const qint64 ms = readInt(p, 4, true);
        // A time outside one day is written as midnight, where value takes the remainder instead.
        return dateTimeText({}, ms >= 0 && ms < PacketValue::msPerDay ? ms : 0, false, true);
    }
    case FieldKind::DateTime: {
        const QDateTime stamp = PacketValue::dateTimeFromMs(PacketValue::readF64(p));
        return dateTimeText(stamp.date(), stamp.time().msecsSinceStartOfDay(), true, false);
    }
    case FieldKind::TimeStamp: {
        // The date and time of the stamp are written as they stand, without the offset.
        const QDateTime stamp = value(row, column).toDateTime();
        return dateTimeText(stamp.date(), stamp.time().msecsSinceStartOfDay(), true, false);
    }
    case FieldKind::Text: {
        // Narrow text is already in the packet's code page and goes out as it is. Wide text is
        // encoded into the same page, so that both end up in one encoding; a character the page
        // lacks does not stop the output.
        if (!traits.wide)
            return raw.toByteArray();
        QByteArray out;
        (void)CodePage::encode(m_codePage, value(row, column).toString(), out);
        return out;
    }
    case FieldKind::Binary:
        return raw.toByteArray().toBase64();
    case FieldKind::Record:
    case FieldKind::None:
        return {};
    }
    return {};
}

// Builds a field from its type's traits. What size means depends on the kind: decimals for a
// decimal field, characters for sized text, bytes for a memo or blob; other kinds ignore it.
PacketField DataPacket::makeField(const QString& name, FieldType type, int size, int codePage)
{
    const FieldTypeTraits& traits = fieldTypeTraits(type);
    PacketField f;
    (void)CodePage::encode(codePage, name, f.name);
    f.size = traits.bytes;
    f.type = traits.code;
    f.attrs = traits.readOnly ? PacketField::ReadOnly : 0;
    if (traits.subtype)
        f.params.append(PacketParam::fromString("SUBTYPE", traits.subtype));
    auto withWidth = [&f](int width) { f.params.append(PacketParam::fromUInt16("WIDTH", quint16(width))); };
    switch (traits.kind) {
    case FieldKind::Decimal: {
        // size is the number of decimals; 20 digits in all.
        const int width = 20;
        // Two digits to a byte, rounded up, and two bytes more: 2 + 21 / 2 = 12.
        f.size = quint16(2 + (width + 1) / 2);
        // Without a positive size the field gets 4 decimals.
        f.params.append(PacketParam::fromUInt16("DECIMALS", quint16(size > 0 ? size : 4)));
        withWidth(width);
        break;
    }
    case FieldKind::Text:
    case FieldKind::Binary:
        if (traits.sized) {
            // size counts characters; the WIDTH counts bytes, and past 255 bytes the length takes two.
            const int width = (size > 0 ? size : 20) * (traits.wide ? 2 : 1);
            // Here f.size is the width of the length prefix: 200 wide characters make 400 bytes
            // and need 2, while 200 narrow ones need 1. Without a positive size the field gets 20
            // characters.
            f.size = quint16(width > 255 ? 2 : 1);
            withWidth(width);
        } else {
            // The length prefix keeps the size from the traits, and WIDTH is at least 1.
            withWidth(size > 0 ? size : 1);
        }
        break;
    default:
        break;
    }
    return f;
}
