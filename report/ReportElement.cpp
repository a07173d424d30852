/*
 * Turns a report element into the text it prints. text() picks the source by kind: the caption,
 * the page number or run time handed in, or the current record, which the caller must have
 * positioned beforehand. Field elements go on to fieldText(), which formats by the element's mask,
 * the field's display format and the field's type. The setters return the element itself, so calls
 * can be chained after it is created.
 */
#include "report/ReportElement.h"

#include "data/ClientDataSet.h"
#include "platform/DateFormat.h"
#include "platform/NumberFormat.h"

ReportElement::ReportElement(Kind kind, QString name, QRectF geometry)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_geometry(geometry)
{
}

ReportElement& ReportElement::setFont(const ReportFont& font)
{
    m_font = font;
    return *this;
}

ReportElement& ReportElement::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    return *this;
}

ReportElement& ReportElement::setStretches(bool on)
{
    m_stretches = on;
    return *this;
}

ReportElement& ReportElement::setShortenedMark(const QString& mark)
{
    m_shortenedMark = mark;
    return *this;
}

ReportElement& ReportElement::setFieldName(const QString& fieldName)
{
    m_fieldName = fieldName;
    return *this;
}

ReportElement& ReportElement::setMask(const QString& mask)
{
    m_mask = mask;
    return *this;
}

ReportElement& ReportElement::setEvaluator(Evaluator evaluator)
{
    m_evaluator = std::move(evaluator);
    return *this;
}

// Shapes are the listed exceptions, so a kind added to the enum counts as text until it is named
// here; the layout measures lines only for text elements.
bool ReportElement::isText() const
{
    return m_kind != Kind::Line && m_kind != Kind::DottedLine && m_kind != Kind::Rectangle;
}

QString ReportElement::text(const ClientDataSet* dataSet, int pageNumber, const QString& runDateTime) const
{
    switch (m_kind) {
    case Kind::Label:
        return m_caption;
    case Kind::PageNumber:
        // Nothing is put between the two: caption "Page " and page 3 give "Page 3".
        return m_caption + QString::number(pageNumber);
    case Kind::DateTime:
        return runDateTime;
    case Kind::Field:
    case Kind::Expression:
        // A report that prints with no record shows its data elements empty.
        if (!dataSet || !dataSet->isActive() || dataSet->isEmpty()) {
            return {};
        }
        if (m_kind == Kind::Field) {
            return fieldText(*dataSet);
        }
        // Calling an empty std::function throws, so an expression without an evaluator prints
        // empty instead.
        return m_evaluator ? m_evaluator(*dataSet) : QString();
    case Kind::Line:
    case Kind::DottedLine:
    case Kind::Rectangle:
        break;
    }
    return {};
}

namespace {

bool isDateTimeType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime
        || type == FieldType::SqlTimeStamp || type == FieldType::SqlTimeStampOffset;
}

// Our general date-time text: the short date, and the long time only when it is not midnight.
QString defaultDateTimeText(FieldType type, const QDateTime& value)
{
    if (type == FieldType::Date) {
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), value);
    }
    // Settled before the midnight test below, so a Time field at 00:00:00 prints "00:00:00" and
    // not a date.
    if (type == FieldType::Time) {
        return formatDateTime(QStringLiteral("hh:nn:ss"), value);
    }
    if (value.time() == QTime(0, 0)) {
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), value);
    }
    return formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

} // namespace

QString ReportElement::fieldText(const ClientDataSet& dataSet) const
{
    const Field& field = dataSet.fieldByName(m_fieldName);
    if (field.isNull()) {
        return {};
    }
    const FieldType type = field.dataType();
    // The element's mask wins over the field's display format. The pattern serves floats, integers
    // and dates alike; other types ignore it and print their plain string.
    const QString pattern = m_mask.isEmpty() ? field.displayFormat() : m_mask;
    if (isFloatType(type)) {
        return pattern.isEmpty() ? floatToStr(field.asFloat()) : formatFloat(pattern, field.asFloat());
    }
    if (isIntegerType(type)) {
        if (pattern.isEmpty()) {
            return QString::number(field.asInteger());
        }
        return formatFloat(pattern, static_cast<long double>(field.asInteger()));
    }
    if (isDateTimeType(type)) {
        const QDateTime value = field.asDateTime();
        return pattern.isEmpty() ? defaultDateTimeText(type, value) : formatDateTime(pattern, value);
    }
    return field.asString();
}
