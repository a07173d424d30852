/*
 * Scans the quantity and amount fields of a dataset for the first value that fixed-point
 * arithmetic cannot hold. The table pairs field names with the labels used in messages. The scan
 * looks the fields up once, then walks the records and hands non-null values to the range check,
 * whose non-empty answer becomes the end of the message. It moves the cursor, and a problem leaves
 * it on the offending record.
 */
#include "proposal/ProcessValues.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "proposal/ProcessRecord.h"

#include <array>
#include <cmath>

namespace PR = ProcessRecord;

namespace ProcessValues {

namespace {

struct Checked
{
    QLatin1StringView name;
    const char* label; // UTF-8
};

constexpr std::array<Checked, 4> checkedFields {{{PR::QTD_PRODUTO, "quantidade licitada"},
                                                 {PR::QTD_PROPOSTA, "quantidade proposta"},
                                                 {PR::VLR_PROPOSTA, "valor unitário"},
                                                 {PR::VLR_TOTALPROPOSTA, "valor total"}}};

// What keeps value out of the fixed-point range, or an empty string.
QString fault(double value)
{
    if (std::isnan(value))
        return QStringLiteral("não é um número (NaN)");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("é infinito (INF)") : QStringLiteral("é infinito (-INF)");
    // 2^63 ten-thousandths: the largest amount the program sums.
    constexpr long double Limit = 9223372036854775808.0L / 10000.0L;
    // The bound is exclusive, about 9.22E14: 9E14 passes, while 1E15 is refused and shown as
    // "1E+15".
    if (!(std::fabs(static_cast<long double>(value)) < Limit))
        return QStringLiteral("está fora do que o programa calcula (%1)").arg(QString::number(value, 'g', 6).toUpper());
    return {};
}

} // namespace

QString problem(ClientDataSet& dataSet)
{
    const Field* lot = dataSet.findField(PR::NRO_LOTE);
    const Field* item = dataSet.findField(PR::NRO_ITEM);
    // A field the dataset lacks stays a null pointer and is skipped in the loop; with none
    // present, the function returns before moving the cursor.
    std::array<const Field*, checkedFields.size()> fields {};
    bool any = false;
    for (std::size_t i = 0; i < checkedFields.size(); ++i) {
        fields[i] = dataSet.findField(checkedFields[i].name);
        any = any || fields[i];
    }
    if (!any)
        return {};
    int recordNumber = 0;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        ++recordNumber;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i] || fields[i]->isNull())
                continue;
            const QString why = fault(fields[i]->asFloat());
            if (why.isEmpty())
                continue;
            // Lot and item are named only when both are filled; otherwise the one-based position
            // in the current order identifies the record.
            const QString where = lot && item && !lot->isNull() && !item->isNull()
                ? QStringLiteral("do item %1 do lote %2").arg(item->asInteger()).arg(lot->asInteger())
                : QStringLiteral("do registro %1").arg(recordNumber);
            return QStringLiteral("O campo %1 (%2) %3 %4.")
                .arg(checkedFields[i].name, QString::fromUtf8(checkedFields[i].label), where, why);
        }
    }
    return {};
}

} // namespace ProcessValues
