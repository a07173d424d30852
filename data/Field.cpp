/*
 * Reads and writes one column of the dataset's current record, converting between the stored type
 * and the type the caller asks for. A Field holds just its owner and its index; each call looks up
 * the packet column and current row anew, so the same object follows the dataset as it moves.
 * Getters take the QVariant from value() and convert it by field kind. Setters first require the
 * Edit or Insert state, then either write bytes to the packet's record store or pass a converted
 * value to the setter that suits the field. Display settings live in the owner, under the same
 * index.
 */
#include "data/Field.h"

#include "data/ClientDataSet.h"
#include "data/ClientDataSetPrivate.h"
#include "data/CodePage.h"
#include "data/FieldTypeTraits.h"
#include "data/PacketValue.h"
#include "platform/DataSetError.h"
#include "platform/DateFormat.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Field", text);
}

// Text held in a text field, read as a number: what does not convert throws the conversion's own message.
qint64 textToInt(const QString& text)
{
    return strToInt(text);
}

double textToFloat(const QString& text)
{
    return double(strToFloat(text));
}

// The platform's date-time numbers count days from 1899-12-30, the time being the fraction.
constexpr qint64 dayNumberOf18991230 = 693594;

// Turns a date and time into the platform's number: 1899-12-31 06:00 is day 1 and a quarter, 1.25,
// and 1899-12-29 06:00 is -1.25. fromDateTimeNumber() is the inverse.
double toDateTimeNumber(const QDateTime& value)
{
    const qint64 day = PacketValue::dayNumberFromDate(value.date()) - dayNumberOf18991230;
    const double fraction = value.time().msecsSinceStartOfDay() / double(PacketValue::msPerDay);
    // Before day 0 the fraction still counts forward from midnight, so it is subtracted.
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

QDateTime fromDateTimeNumber(double value)
{
    // The limit keeps the day within what the qint32 cast below can hold and turns infinities and
    // NaN into an invalid date, which setAsDateTime() stores as null.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return {};
    // Truncation toward zero mirrors toDateTimeNumber(): -1.25 splits into day -1 and 0.25 of a
    // day forward, 06:00 on 1899-12-29. Rounding down would give day -2 instead.
    const double day = std::trunc(value);
    const auto ms = qint64(std::llround(std::fabs(value - day) * double(PacketValue::msPerDay)));
    const QDate date = PacketValue::dateFromDayNumber(qint32(qint64(day) + dayNumberOf18991230));
    // The milliseconds are added to midnight rather than made into a QTime, so a fraction that
    // rounds up to a full day rolls over to the next date.
    return QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(ms);
}

// "dd/mm/yyyy", optionally followed by "hh:nn" or "hh:nn:ss".
QDateTime parseDateTimeText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    // A year of one or two digits belongs to this century: "05/03/24" is 5 March 2024. Longer
    // years are taken as written.
    if (m.captured(3).size() <= 2)
        year += 2000;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(),
                     m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern checks only the number of digits; a text such as "31/02/2024" or "01/01/2024
    // 25:00" matches it and is rejected here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Halves go to the even neighbour under the default floating-point rounding mode: 2.5 gives 2 and
// 3.5 gives 4. The value must lie within the range of qint64, which setAsFloat() checks before it
// calls this.
qint64 roundHalfEven(long double value)
{
    return qint64(std::nearbyint(value));
}

} // namespace

Field::Field(ClientDataSet* owner, int index)
    : m_owner(owner)
    , m_index(index)
{
}

const QString& Field::fieldName() const
{
    return m_owner->d->fieldNames[size_t(m_index)];
}

FieldType Field::dataType() const
{
    // The field index is not the packet column: columnOfField translates it wherever the packet is
    // addressed, while fieldNames and display are indexed by the field itself.
    return m_owner->d->packet.fieldType(m_owner->d->columnOfField[size_t(m_index)]);
}

int Field::size() const
{
    const PacketField& f = m_owner->d->packet.fields()[m_owner->d->columnOfField[size_t(m_index)]];
    const FieldTypeTraits& traits = fieldTypeTraits(f.fieldType());
    // WIDTH counts bytes, and a wide character takes two: a WIDTH of 40 is 20 characters in a wide
    // field and 40 in a narrow one.
    if (traits.kind == FieldKind::Text && traits.sized)
        return traits.wide ? f.width() / 2 : f.width();
    // For a decimal field the size is its number of decimal places.
    if (traits.kind == FieldKind::Decimal) {
        const PacketParam* decimals = f.param("DECIMALS");
        return decimals ? int(decimals->intValue()) : 0;
    }
    return 0;
}

int Field::index() const
{
    return m_index;
}

bool Field::isNull() const
{
    const int row = m_owner->d->currentRow();
    // Without a current record the field counts as null. The test on row comes first because the
    // record store must not be asked for row -1.
    return row < 0 || m_owner->d->packet.records().isNull(row, m_owner->d->columnOfField[size_t(m_index)]);
}

QVariant Field::value() const
{
    const int row = m_owner->d->currentRow();
    if (row < 0)
        return {};
    return m_owner->d->packet.value(row, m_owner->d->columnOfField[size_t(m_index)]);
}

// The text for editing and for code, not for display: no display format is applied. A null gives
// an empty string, so isNull() is needed to tell it from a stored empty text.
QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (fieldTypeTraits(dataType()).kind) {
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Float:
        return floatToStr(v.toDouble());
    case FieldKind::Decimal:
        // The packet gives a decimal as text with a point; swapping the separator directly keeps
        // all its digits, which a detour through double could round.
        return v.toString().replace(u'.', u',');
    case FieldKind::Date:
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case FieldKind::Time:
        return formatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC));
    case FieldKind::DateTime:
    case FieldKind::TimeStamp: {
        const QDateTime stamp = v.toDateTime();
        if (!stamp.isValid())
            return {};
        return formatDateTime(
            stamp.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), stamp);
    }
    case FieldKind::Binary:
        // Binary contents are decoded as text in the packet's code page, the counterpart of the
        // encoding in setAsString().
        return CodePage::decode(m_owner->d->packet.codePage(), v.toByteArray());
    default:
        return v.toString();
    }
}

// A null reads as 0. Fractions are rounded half to even, not cut, and a text that is not a number
// throws.
qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    switch (fieldTypeTraits(dataType()).kind) {
    case FieldKind::Integer:
        return v.toLongLong();
    case FieldKind::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldKind::Float:
        return roundHalfEven(v.toDouble());
    case FieldKind::Decimal:
        return roundHalfEven(v.toString().toDouble());
    case FieldKind::Text:
        return textToInt(v.toString());
    default:
        throw DataSetError(tr("O campo \"%1\" não pode ser lido como número inteiro.").arg(fieldName()));
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    switch (fieldTypeTraits(dataType()).kind) {
    case FieldKind::Integer:
        return double(v.toLongLong());
    case FieldKind::Float:
    case FieldKind::Decimal:
        return v.toDouble();
    case FieldKind::Date:
        return toDateTimeNumber(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case FieldKind::Time:
        // A time alone is the fraction of a day, with no whole days: 06:00 gives 0.25.
        return v.toTime().msecsSinceStartOfDay() / double(PacketValue::msPerDay);
    case FieldKind::DateTime:
    case FieldKind::TimeStamp:
        return toDateTimeNumber(v.toDateTime());
    case FieldKind::Text:
        return textToFloat(v.toString());
    default:
        throw DataSetError(tr("O campo \"%1\" não pode ser lido como número.").arg(fieldName()));
    }
}

// A null gives an invalid QDateTime, and setAsDateTime() turns an invalid one into a null, so
// copying a field this way keeps nulls.
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    const FieldTypeTraits& traits = fieldTypeTraits(dataType());
    switch (traits.kind) {
    case FieldKind::Date:
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case FieldKind::Time:
        // The day 0 date makes the result agree with asFloat(), whose number for a time has no
        // whole days.
        return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    case FieldKind::DateTime:
        return v.toDateTime();
    case FieldKind::TimeStamp:
        return v.toDateTime().toUTC(); // a stamp with an offset from UTC, at the same instant
    case FieldKind::Float:
        return fromDateTimeNumber(v.toDouble());
    case FieldKind::Text:
        // Only a text of limited length is parsed; a memo leaves the switch and ends in the
        // exception below.
        if (traits.sized) {
            const QDateTime parsed = parseDateTimeText(v.toString());
            if (!parsed.isValid())
                throw DataSetError(tr("'%1' não é uma data e hora válida.").arg(v.toString()));
            return parsed;
        }
        break;
    default:
        break;
    }
    throw DataSetError(tr("O campo \"%1\" não pode ser lido como data e hora.").arg(fieldName()));
}

namespace {

// Each setter calls this before touching the store, so a refused write leaves the record as it
// was.
void checkEditing(ClientDataSet::State state, const QString& name)
{
    if (state != ClientDataSet::State::Edit && state != ClientDataSet::State::Insert)
        throw DataSetError(QCoreApplication::translate("Field",
                                                       "Não é possível alterar o campo \"%1\": o conjunto de dados não "
                                                       "está em edição nem em inclusão.")
                               .arg(name));
}

// Copies the value's bytes into a zeroed buffer of 8, since setFixed() takes a pointer without a
// length. T must be trivially copyable and at most 8 bytes long, and exactly the type the column
// stores: a float for a 4-byte float column, a qint32 for a day number.
template<typename T>
void storeFixed(RecordStore& store, int row, int column, T value)
{
    uchar bytes[8] = {};
    std::memcpy(bytes, &value, sizeof(T));
    store.setFixed(row, column, bytes);
}

} // namespace

// Text and binary fields take the text itself, cut to what they can hold. The others parse it and
// hand the result to the setter of that type, which does the range check and the writing.
void Field::setAsString(const QString& text)
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    const int row = d.currentRow();
    const int column = d.columnOfField[size_t(m_index)];
    RecordStore& store = d.packet.records();
    const FieldType type = dataType();
    const FieldTypeTraits& traits = fieldTypeTraits(type);
    if (traits.kind == FieldKind::Text || traits.kind == FieldKind::Binary) {
        // A limit of 0 means no cut: it applies to unsized fields and to sized ones whose WIDTH is
        // absent.
        const int limit = traits.sized ? size() : 0;
        const QString cut = limit > 0 ? text.left(limit) : text;
        if (traits.wide) {
            // A wide field stores UTF-16 units as they are, two bytes each, so the code page plays
            // no part and no character can be refused.
            store.setBytes(row, column, QByteArrayView(reinterpret_cast<const char*>(cut.utf16()), cut.size() * 2));
            return;
        }
        QByteArray bytes;
        // Encoding comes before the write, so a character the code page lacks raises the error
        // while the old value is still in place.
        if (!CodePage::encode(d.packet.codePage(), cut, bytes))
            throw DataSetError(
                tr("O texto para o campo \"%1\" tem caracteres que o arquivo não pode guardar.").arg(fieldName()));
        // A string is also cut to what its length prefix can count, as other writers of the format cut it.
        const PacketField& f = d.packet.fields()[column];
        // This limit counts encoded bytes, unlike the one above, which counts characters: 255 for
        // a one-byte prefix and 65535 for a two-byte one. A four-byte prefix needs no cut.
        if (f.isVarying() && f.size < 4)
            bytes.truncate(f.size == 1 ? 0xFF : 0xFFFF);
        store.setBytes(row, column, bytes);
        return;
    }
    // For the kinds that are left an empty text cannot be parsed and means null. Text and binary
    // fields have returned by now, their empty text going to the store as zero bytes.
    if (text.isEmpty()) {
        clear();
        return;
    }
    if (isIntegerType(type)) {
        setAsInteger(strToInt(text));
    } else if (isFloatType(type)) {
        setAsFloat(double(strToFloat(text)));
    } else if (traits.kind == FieldKind::Boolean) {
        if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text.compare(u"T", Qt::CaseInsensitive) == 0)
            setAsInteger(1);
        else if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text.compare(u"F", Qt::CaseInsensitive) == 0)
            setAsInteger(0);
        else
            throw DataSetError(tr("'%1' não é um valor lógico válido (True ou False).").arg(text));
    } else {
        const QDateTime parsed = parseDateTimeText(text);
        if (!parsed.isValid())
            throw DataSetError(tr("'%1' não é uma data e hora válida.").arg(text));
        setAsDateTime(parsed);
    }
}

// Integer and boolean fields are written here. Floats and decimals go on to setAsFloat() and texts
// to setAsString(), each of which stores its own kind, so the setters do not call each other in
// circles.
void Field::setAsInteger(qint64 value)
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    const int row = d.currentRow();
    const int column = d.columnOfField[size_t(m_index)];
    RecordStore& store = d.packet.records();
    const PacketField& f = d.packet.fields()[column];
    const FieldKind kind = fieldTypeTraits(f.fieldType()).kind;
    if (kind == FieldKind::Integer) {
        const bool isSigned = f.code() == PacketType::Int;
        const int bits = f.size * 8;
        // The range follows from the stored width: two bytes hold -32768 to 32767 signed and 0 to
        // 65535 unsigned. The test for 64 bits comes first because shifting a qint64 by 64 is
        // undefined.
        const bool fits = bits >= 64
            || (isSigned ? (value >= -(qint64(1) << (bits - 1)) && value < (qint64(1) << (bits - 1)))
                         : (value >= 0 && value < (qint64(1) << bits)));
        if (!fits)
            throw DataSetError(
                tr("%1 não é um valor válido para o campo \"%2\" (fora do intervalo).").arg(value).arg(fieldName()));
        uchar bytes[8] = {};
        // Copying the first f.size bytes keeps the low-order ones on a little-endian machine: 300
        // in a two-byte field becomes 2C 01. The range check has made sure that the bytes left out
        // carry nothing.
        std::memcpy(bytes, &value, size_t(f.size));
        store.setFixed(row, column, bytes);
        return;
    }
    if (kind == FieldKind::Boolean) {
        uchar bytes[8] = {};
        // Any value other than 0 is stored as 1.
        bytes[0] = value != 0 ? 1 : 0;
        store.setFixed(row, column, bytes);
        return;
    }
    if (kind == FieldKind::Float || kind == FieldKind::Decimal) {
        setAsFloat(double(value));
        return;
    }
    if (kind == FieldKind::Text) {
        setAsString(QString::number(value));
        return;
    }
    throw DataSetError(tr("O campo \"%1\" não aceita um número inteiro.").arg(fieldName()));
}

void Field::setAsFloat(double value)
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    const int row = d.currentRow();
    const int column = d.columnOfField[size_t(m_index)];
    RecordStore& store = d.packet.records();
    const PacketField& f = d.packet.fields()[column];
    switch (fieldTypeTraits(f.fieldType()).kind) {
    case FieldKind::Float:
        if (f.size == 4)
            storeFixed(store, row, column, float(value));
        else
            storeFixed(store, row, column, value);
        return;
    case FieldKind::Decimal: {
        const PacketParam* decimals = f.param("DECIMALS");
        // The number is rounded to the field's decimal places, or to 4 without a DECIMALS param:
        // 12.5 then becomes "12.5000" before it is packed.
        const QByteArray text = QByteArray::number(value, 'f', decimals ? int(decimals->intValue()) : 4);
        QByteArray bcd;
        if (!PacketValue::bcdFromText(text, f.size, bcd))
            throw DataSetError(tr("%1 não cabe no campo \"%2\".").arg(floatToStr(value), fieldName()));
        // The column's storage decides the call: one with an arena takes a length with its bytes,
        // the other a bare pointer to a value of fixed size.
        if (store.column(column).arena)
            store.setBytes(row, column, bcd);
        else
            store.setFixed(row, column, bcd.constData());
        return;
    }
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
    case FieldKind::TimeStamp:
        // A number outside the range of fromDateTimeNumber() becomes an invalid date here, so the
        // field ends up null rather than raising an error.
        setAsDateTime(fromDateTimeNumber(value));
        return;
    case FieldKind::Text:
        setAsString(floatToStr(value));
        return;
    case FieldKind::Integer:
        // The bound lies just under 2^63, about 9.22e18, so the conversion to qint64 stays
        // defined; NaN fails the first test. Narrower fields are checked again in setAsInteger().
        if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
            throw DataSetError(tr("%1 não é um valor válido para o campo \"%2\" (fora do intervalo).")
                                   .arg(floatToStr(value), fieldName()));
        setAsInteger(roundHalfEven(value));
        return;
    default:
        break;
    }
    throw DataSetError(tr("O campo \"%1\" não aceita um número.").arg(fieldName()));
}

void Field::setAsDateTime(const QDateTime& value)
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    if (!value.isValid()) {
        clear();
        return;
    }
    const int row = d.currentRow();
    const int column = d.columnOfField[size_t(m_index)];
    RecordStore& store = d.packet.records();
    // A value in another time zone keeps its clock reading and is merely relabelled as UTC: 14:00
    // local time is stored as 14:00. Converting the instant instead could shift the hour and even
    // the date.
    const QDateTime utc = value.timeSpec() == Qt::UTC ? value : QDateTime(value.date(), value.time(), Qt::UTC);
    switch (fieldTypeTraits(dataType()).kind) {
    case FieldKind::Date:
        // The type passed on sets how many bytes are copied: day numbers and milliseconds of the
        // day are stored as 32 bits, and a date-time as what msFromDateTime() returns.
        storeFixed(store, row, column, PacketValue::dayNumberFromDate(utc.date()));
        return;
    case FieldKind::Time:
        storeFixed(store, row, column, qint32(utc.time().msecsSinceStartOfDay()));
        return;
    case FieldKind::DateTime:
        storeFixed(store, row, column, PacketValue::msFromDateTime(utc));
        return;
    case FieldKind::TimeStamp: {
        uchar stamp[20] = {};
        PacketValue::sqlTimeStampFromDateTime(utc, stamp);
        // The buffer has room for the longest stamp, and only the field's own size is stored from
        // it, so that size must not exceed 20.
        store.setBytes(row, column, QByteArrayView(stamp, d.packet.fields()[column].size));
        return;
    }
    case FieldKind::Float:
        setAsFloat(toDateTimeNumber(utc));
        return;
    case FieldKind::Text:
        setAsString(formatDateTime(
            utc.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), utc));
        return;
    default:
        throw DataSetError(tr("O campo \"%1\" não aceita data e hora.").arg(fieldName()));
    }
}

void Field::clear()
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    d.packet.records().setStatus(d.currentRow(), d.columnOfField[size_t(m_index)], RecordStore::Status::Null);
}

// The display format applies to numbers, dates and times; without one, or for any other kind, the
// text is that of asString().
QString Field::displayText() const
{
    if (isNull())
        return {};
    const QString& format = m_owner->d->display[size_t(m_index)].format;
    const FieldType type = dataType();
    if (!format.isEmpty()) {
        if (isIntegerType(type) || isFloatType(type))
            return formatFloat(format,
                               isIntegerType(type) ? static_cast<long double>(asInteger())
                                                   : static_cast<long double>(asFloat()));
        if (isDateOrTime(fieldTypeTraits(type).kind))
            return formatDateTime(format, asDateTime());
    }
    return asString();
}

QString Field::displayFormat() const
{
    return m_owner->d->display[size_t(m_index)].format;
}

void Field::setDisplayFormat(const QString& pattern)
{
    ClientDataSet::Private& d = *m_owner->d;
    d.display[size_t(m_index)].format = pattern;
    // The whole entry is copied, width and alignment included, under the upper-case name, so the
    // key does not depend on how the field name is written. The other two display setters do the
    // same.
    if (d.fromDefs)
        d.persistentDisplay[fieldName().toUpper()] = d.display[size_t(m_index)];
}

int Field::displayWidth() const
{
    const int width = m_owner->d->display[size_t(m_index)].width;
    // A negative width means that none was set; 0 is a width like any other. Without one, a sized
    // text is as wide as its character limit and other fields take the default of their type.
    if (width >= 0)
        return width;
    const FieldTypeTraits& traits = fieldTypeTraits(dataType());
    return traits.kind == FieldKind::Text && traits.sized && size() > 0 ? size() : traits.displayWidth;
}

void Field::setDisplayWidth(int width)
{
    ClientDataSet::Private& d = *m_owner->d;
    d.display[size_t(m_index)].width = width;
    if (d.fromDefs)
        d.persistentDisplay[fieldName().toUpper()] = d.display[size_t(m_index)];
}

Qt::Alignment Field::alignment() const
{
    const ClientDataSet::Private::Display& settings = m_owner->d->display[size_t(m_index)];
    // The flag is needed because no alignment value can stand for "not set": left may have been
    // chosen on purpose for a number, which otherwise goes to the right.
    if (settings.alignmentSet)
        return settings.alignment;
    const FieldType type = dataType();
    return (isIntegerType(type) || isFloatType(type)) ? Qt::AlignRight : Qt::AlignLeft;
}

void Field::setAlignment(Qt::Alignment alignment)
{
    ClientDataSet::Private& d = *m_owner->d;
    d.display[size_t(m_index)].alignment = alignment;
    d.display[size_t(m_index)].alignmentSet = true;
    if (d.fromDefs)
        d.persistentDisplay[fieldName().toUpper()] = d.display[size_t(m_index)];
}
