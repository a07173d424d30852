#include "data/Field.h"

#include "data/ClientDataSet.h"
#include "data/ClientDataSetPrivate.h"
#include "data/CodePage.h"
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

double toDateTimeNumber(const QDateTime& value)
{
    const qint64 day = PacketValue::dayNumberFromDate(value.date()) - dayNumberOf18991230;
    const double fraction = value.time().msecsSinceStartOfDay() / double(PacketValue::msPerDay);
    // Before day 0 the fraction still counts forward from midnight, so it is subtracted.
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

QDateTime fromDateTimeNumber(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        return {};
    const double day = std::trunc(value);
    const auto ms = qint64(std::llround(std::fabs(value - day) * double(PacketValue::msPerDay)));
    const QDate date = PacketValue::dateFromDayNumber(qint32(qint64(day) + dayNumberOf18991230));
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
    if (m.captured(3).size() <= 2)
        year += 2000;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(),
                     m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

qint64 roundHalfEven(long double value)
{
    return qint64(std::nearbyint(value));
}

} // namespace

bool isIntegerType(FieldType type)
{
    switch (type) {
    case FieldType::ShortInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Byte:
    case FieldType::Word:
    case FieldType::LongWord:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

bool isFloatType(FieldType type)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return true;
    default:
        return false;
    }
}

bool isStringType(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString;
}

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
    return m_owner->d->packet.fieldType(m_owner->d->columnOfField[size_t(m_index)]);
}

int Field::size() const
{
    const PacketField& f = m_owner->d->packet.fields()[m_owner->d->columnOfField[size_t(m_index)]];
    switch (f.fieldType()) {
    case FieldType::String:
    case FieldType::FixedChar:
        return f.width();
    case FieldType::WideString:
        return f.width() / 2;
    case FieldType::Bcd:
    case FieldType::FmtBcd: {
        const PacketParam* decimals = f.param("DECIMALS");
        return decimals ? int(decimals->intValue()) : 0;
    }
    default:
        return 0;
    }
}

int Field::index() const
{
    return m_index;
}

bool Field::isNull() const
{
    const int row = m_owner->d->currentRow();
    return row < 0 || m_owner->d->packet.records().isNull(row, m_owner->d->columnOfField[size_t(m_index)]);
}

QVariant Field::value() const
{
    const int row = m_owner->d->currentRow();
    if (row < 0)
        return {};
    return m_owner->d->packet.value(row, m_owner->d->columnOfField[size_t(m_index)]);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (dataType()) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
        return floatToStr(v.toDouble());
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return v.toString().replace(u'.', u',');
    case FieldType::Date:
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case FieldType::Time:
        return formatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC));
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset: {
        const QDateTime stamp = v.toDateTime();
        if (!stamp.isValid())
            return {};
        return formatDateTime(
            stamp.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), stamp);
    }
    case FieldType::Blob:
        return CodePage::decode(m_owner->d->packet.codePage(), v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    const FieldType type = dataType();
    if (isIntegerType(type))
        return v.toLongLong();
    switch (type) {
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
        return roundHalfEven(v.toDouble());
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return roundHalfEven(v.toString().toDouble());
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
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
    const FieldType type = dataType();
    if (isIntegerType(type))
        return double(v.toLongLong());
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return v.toDouble();
    case FieldType::Date:
        return toDateTimeNumber(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    case FieldType::Time:
        return v.toTime().msecsSinceStartOfDay() / double(PacketValue::msPerDay);
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset:
        return toDateTimeNumber(v.toDateTime());
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
        return textToFloat(v.toString());
    default:
        throw DataSetError(tr("O campo \"%1\" não pode ser lido como número.").arg(fieldName()));
    }
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (dataType()) {
    case FieldType::Date:
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case FieldType::Time:
        return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
        return v.toDateTime();
    case FieldType::SqlTimeStampOffset:
        return v.toDateTime().toUTC();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
        return fromDateTimeNumber(v.toDouble());
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: {
        const QDateTime parsed = parseDateTimeText(v.toString());
        if (!parsed.isValid())
            throw DataSetError(tr("'%1' não é uma data e hora válida.").arg(v.toString()));
        return parsed;
    }
    default:
        throw DataSetError(tr("O campo \"%1\" não pode ser lido como data e hora.").arg(fieldName()));
    }
}

namespace {

void checkEditing(ClientDataSet::State state, const QString& name)
{
    if (state != ClientDataSet::State::Edit && state != ClientDataSet::State::Insert)
        throw DataSetError(QCoreApplication::translate("Field",
                                                       "Não é possível alterar o campo \"%1\": o conjunto de dados não "
                                                       "está em edição nem em inclusão.")
                               .arg(name));
}

template<typename T>
void storeFixed(RecordStore& store, int row, int column, T value)
{
    uchar bytes[8] = {};
    std::memcpy(bytes, &value, sizeof(T));
    store.setFixed(row, column, bytes);
}

} // namespace

void Field::setAsString(const QString& text)
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    const int row = d.currentRow();
    const int column = d.columnOfField[size_t(m_index)];
    RecordStore& store = d.packet.records();
    const FieldType type = dataType();
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::Blob: {
        const int limit = size();
        const QString cut
            = (limit > 0 && (type == FieldType::String || type == FieldType::FixedChar)) ? text.left(limit) : text;
        QByteArray bytes;
        if (!CodePage::encode(d.packet.codePage(), cut, bytes))
            throw DataSetError(
                tr("O texto para o campo \"%1\" tem caracteres que o arquivo não pode guardar.").arg(fieldName()));
        // A string is also cut to what its length prefix can count, as other writers of the format cut it.
        const PacketField& f = d.packet.fields()[column];
        if (f.isVarying() && f.size < 4)
            bytes.truncate(f.size == 1 ? 0xFF : 0xFFFF);
        store.setBytes(row, column, bytes);
        return;
    }
    case FieldType::WideString:
    case FieldType::WideMemo: {
        const int limit = size();
        const QString cut = (limit > 0 && type == FieldType::WideString) ? text.left(limit) : text;
        store.setBytes(row, column, QByteArrayView(reinterpret_cast<const char*>(cut.utf16()), cut.size() * 2));
        return;
    }
    default:
        break;
    }
    if (text.isEmpty()) {
        clear();
        return;
    }
    if (isIntegerType(type)) {
        setAsInteger(strToInt(text));
    } else if (isFloatType(type)) {
        setAsFloat(double(strToFloat(text)));
    } else if (type == FieldType::Boolean) {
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

void Field::setAsInteger(qint64 value)
{
    ClientDataSet::Private& d = *m_owner->d;
    checkEditing(d.state, fieldName());
    const int row = d.currentRow();
    const int column = d.columnOfField[size_t(m_index)];
    RecordStore& store = d.packet.records();
    const PacketField& f = d.packet.fields()[column];
    const FieldType type = f.fieldType();
    if (isIntegerType(type)) {
        const bool isSigned = f.code() == PacketType::Int;
        const int bits = f.size * 8;
        const bool fits = bits >= 64
            || (isSigned ? (value >= -(qint64(1) << (bits - 1)) && value < (qint64(1) << (bits - 1)))
                         : (value >= 0 && value < (qint64(1) << bits)));
        if (!fits)
            throw DataSetError(
                tr("%1 não é um valor válido para o campo \"%2\" (fora do intervalo).").arg(value).arg(fieldName()));
        uchar bytes[8] = {};
        std::memcpy(bytes, &value, size_t(f.size));
        store.setFixed(row, column, bytes);
        return;
    }
    if (type == FieldType::Boolean) {
        uchar bytes[8] = {};
        bytes[0] = value != 0 ? 1 : 0;
        store.setFixed(row, column, bytes);
        return;
    }
    if (isFloatType(type)) {
        setAsFloat(double(value));
        return;
    }
    if (isStringType(type) || type == FieldType::Memo || type == FieldType::WideMemo) {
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
    switch (f.fieldType()) {
    case FieldType::Float:
    case FieldType::Currency:
        storeFixed(store, row, column, value);
        return;
    case FieldType::Single:
        storeFixed(store, row, column, float(value));
        return;
    case FieldType::Bcd:
    case FieldType::FmtBcd: {
        const PacketParam* decimals = f.param("DECIMALS");
        const QByteArray text = QByteArray::number(value, 'f', decimals ? int(decimals->intValue()) : 4);
        QByteArray bcd;
        if (!PacketValue::bcdFromText(text, f.size, bcd))
            throw DataSetError(tr("%1 não cabe no campo \"%2\".").arg(floatToStr(value), fieldName()));
        if (store.column(column).arena)
            store.setBytes(row, column, bcd);
        else
            store.setFixed(row, column, bcd.constData());
        return;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset:
        setAsDateTime(fromDateTimeNumber(value));
        return;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
        setAsString(floatToStr(value));
        return;
    default:
        break;
    }
    if (isIntegerType(f.fieldType())) {
        if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
            throw DataSetError(tr("%1 não é um valor válido para o campo \"%2\" (fora do intervalo).")
                                   .arg(floatToStr(value), fieldName()));
        setAsInteger(roundHalfEven(value));
        return;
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
    const QDateTime utc = value.timeSpec() == Qt::UTC ? value : QDateTime(value.date(), value.time(), Qt::UTC);
    switch (dataType()) {
    case FieldType::Date:
        storeFixed(store, row, column, PacketValue::dayNumberFromDate(utc.date()));
        return;
    case FieldType::Time:
        storeFixed(store, row, column, qint32(utc.time().msecsSinceStartOfDay()));
        return;
    case FieldType::DateTime:
        storeFixed(store, row, column, PacketValue::msFromDateTime(utc));
        return;
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset: {
        uchar stamp[20] = {};
        PacketValue::sqlTimeStampFromDateTime(utc, stamp);
        store.setBytes(row, column, QByteArrayView(stamp, d.packet.fields()[column].size));
        return;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single:
        setAsFloat(toDateTimeNumber(utc));
        return;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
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
        if (type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime
            || type == FieldType::SqlTimeStamp || type == FieldType::SqlTimeStampOffset)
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
    if (d.fromDefs)
        d.persistentDisplay[fieldName().toUpper()] = d.display[size_t(m_index)];
}

int Field::displayWidth() const
{
    const int width = m_owner->d->display[size_t(m_index)].width;
    if (width >= 0)
        return width;
    switch (dataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
        return size() > 0 ? size() : 20;
    case FieldType::ShortInt:
    case FieldType::Byte:
        return 4;
    case FieldType::SmallInt:
    case FieldType::Word:
        return 6;
    case FieldType::Boolean:
        return 5;
    case FieldType::Date:
        return 10;
    case FieldType::Time:
        return 8;
    case FieldType::DateTime:
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset:
        return 18;
    case FieldType::LargeInt:
        return 15;
    default:
        return 10;
    }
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
