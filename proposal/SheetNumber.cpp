/*
 * Converts the readings of TypedNumber into cell results and settles ambiguous numbers once their
 * column is known.
 */
#include "proposal/SheetNumber.h"

#include "platform/NumberFormat.h"

namespace SheetNumber {

namespace {

Parsed fromReading(const TypedNumber::Reading& reading)
{
    using Kind = TypedNumber::Reading::Kind;
    Parsed result;
    // An empty cell is ok too, so callers must look at empty before using valueText.
    result.ok = reading.kind == Kind::Number || reading.kind == Kind::Empty;
    result.empty = reading.kind == Kind::Empty;
    result.ambiguous = reading.kind == Kind::Ambiguous;
    result.decimalComma = reading.decimalComma;
    result.valueText = reading.valueText;
    result.reason = reading.reason;
    return result;
}

} // namespace

Parsed parse(const QString& cell)
{
    return fromReading(TypedNumber::read(cell));
}

Parsed resolved(const Parsed& number, bool columnIsBrazilian)
{
    if (!number.ambiguous)
        return number;
    Parsed result = number;
    result.ambiguous = false;
    // The value text already holds the thousands reading: "2.125" is accepted as 2125, or else
    // loses that text and keeps its reason.
    if (columnIsBrazilian) {
        result.ok = true;
        result.reason.clear();
    } else {
        result.valueText.clear();
    }
    return result;
}

QString format(long double value)
{
    return formatFloat(QStringLiteral("0.####"), value);
}

} // namespace SheetNumber
