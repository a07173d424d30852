/*
 * Judges and computes everything about recording item proposals and closing them, without touching
 * any widget. A typed Entry goes through judgeEntry, which returns a verdict, a message and the
 * Values that recordProposal then writes into the current record; on Confirm the caller must first
 * get the user's Ok. Later, tally walks the whole dataset into per-lot counts and totals, and
 * judgeClosing decides from those counts alone. Amounts are summed as fixed-point integers through
 * addAmount, so that repeated addition gathers no binary rounding error. The functions keep no
 * state of their own; what runningTotal and tally change is the dataset's position.
 */
#include "proposal/ProposalRules.h"

#include "proposal/ProcessRecord.h"

#include "data/ClientDataSet.h"
#include "platform/CheckDigits.h"
#include "platform/FixedPoint.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"
#include "platform/Trim.h"

#include <stdexcept>

namespace PR = ProcessRecord;

namespace ProposalRules {

double roundedTotal(long double quantity, long double unitPrice)
{
    // The multiplication stays in long double and the result is rounded through decimal text, so
    // the stored total is the one a user would see printed: 3 × 1.333 = 3.999 is formatted as 4.00
    // and read back as 4.
    return static_cast<double>(strToFloat(formatFloat(QStringLiteral("0.00"), quantity * unitPrice)));
}

bool exceedsRequestedQuantity(long double typed, double requested)
{
    // The typed value is narrowed to double first so that both sides take the same conversion; a
    // quantity typed equal to the requested one then gives equal fixed-point amounts and is not
    // refused for digits beyond double precision.
    return toFixedPoint(static_cast<double>(typed)) > toFixedPoint(requested);
}

Message quantityAboveRequested()
{
    return {QStringLiteral("A quantidade proposta não pode ser maior do que a quantidade licitada."),
            QStringLiteral("ADV")};
}

Message supplierNumberMissing(bool cnpf)
{
    return {cnpf ? QStringLiteral("O número do CNPF deve ser informado.")
                 : QStringLiteral("O número do CNPJ deve ser informado."),
            QStringLiteral("ADV")};
}

Message storableSupplierNumber(const QString& number)
{
    // The form is tested before the check digits, so the second message is given only for a number
    // that passed the first test. An empty Message, as returned at the end, means the number is
    // accepted.
    if (!PR::isValidSupplierNumber(number))
        return {QStringLiteral("O número do fornecedor \"%1\" não é válido: deve ter somente dígitos.").arg(number),
                QStringLiteral("ERR")};
    if (!PR::supplierCheckDigitsHold(number))
        return {QStringLiteral("O número do fornecedor \"%1\" não é um CNPF nem um CNPJ válido.").arg(number),
                QStringLiteral("ERR")};
    return {};
}

SupplierJudgement judgeSupplier(bool cnpf, const QString& number, const QString& name)
{
    // Only the first failing check is reported, and input names the field to correct. When no
    // branch is taken the default judgement, Input::None with an empty message, means accepted.
    SupplierJudgement judgement;
    if (trimBlanks(number).isEmpty()) {
        judgement.input = SupplierJudgement::Input::Number;
        judgement.message = supplierNumberMissing(cnpf);
    } else if (cnpf ? !validaCNPF(number) : !validaCNPJ(number)) {
        judgement.input = SupplierJudgement::Input::Number;
        judgement.message
            = {cnpf ? QStringLiteral("Número do CNPF inválido") : QStringLiteral("Número do CNPJ inválido"),
               QStringLiteral("ERR")};
    } else if (trimBlanks(name).isEmpty()) {
        judgement.input = SupplierJudgement::Input::Name;
        judgement.message
            = {QStringLiteral("O nome / razão social do fornecedor deve ser informado."), QStringLiteral("ADV")};
    }
    return judgement;
}

Judgement judgeEntry(const Entry& entry)
{
    Judgement judgement;
    // Written as a negated comparison so that a NaN quantity is refused along with 0 and negative
    // ones. The early return leaves values at their defaults, so a refusal carries nothing to
    // store.
    if (!(entry.quantity > 0)) {
        judgement.verdict = Judgement::Verdict::Refuse;
        judgement.input = Judgement::Input::Quantity;
        judgement.message = {QStringLiteral("A quantidade deve ser maior que 0 ( zero )."), QStringLiteral("ERR")};
        return judgement;
    }
    // The values are filled before the price is judged, because a Confirm verdict must carry them
    // as well: quantity 10 at price 0 gives total 0, ready to be stored once the user answers Ok.
    // Stored like that, the item no longer counts as proposed for isProposed.
    judgement.values.brand = trimBlanks(entry.brand);
    judgement.values.quantity = static_cast<double>(entry.quantity);
    judgement.values.unitPrice = static_cast<double>(entry.unitPrice);
    judgement.values.total = roundedTotal(entry.quantity, entry.unitPrice);
    if (!(entry.unitPrice > 0)) {
        judgement.verdict = Judgement::Verdict::Confirm;
        judgement.input = Judgement::Input::UnitPrice;
        judgement.message = {QStringLiteral("O valor unitário deve ser maior que 0 ( zero )\n"
                                            "Um valor igual a 0 anulará a proposta do item. Confirma?"),
                             QStringLiteral("CON"), true};
    }
    return judgement;
}

Judgement judgeEntry(const Entry& entry, double requestedQuantity)
{
    Judgement judgement = judgeEntry(entry);
    // The base checks come first, so a quantity of 0 keeps its own message. A quantity above the
    // cap overrides a Confirm: 12 typed at price 0 with 10 requested is refused outright and the
    // user is never asked about the price.
    if (judgement.verdict == Judgement::Verdict::Refuse || !exceedsRequestedQuantity(entry.quantity, requestedQuantity))
        return judgement;
    // A fresh Judgement is built instead of changing the first one, so that neither the computed
    // values nor the question about the price survives into the refusal.
    Judgement refusal;
    refusal.verdict = Judgement::Verdict::Refuse;
    refusal.input = Judgement::Input::Quantity;
    refusal.message = quantityAboveRequested();
    return refusal;
}

Judgement judgeEntry(const Entry& entry, const ClientDataSet& processo)
{
    return judgeEntry(entry, processo.fieldByName(PR::QTD_PRODUTO).asFloat());
}

double offeredQuantity(double proposed, double requested)
{
    // With 50 requested, a proposed 30 gives 30, while a proposed 0 or a negative one gives 50.
    return proposed > 0 ? proposed : requested;
}

double offeredQuantity(const ClientDataSet& processo)
{
    return offeredQuantity(processo.fieldByName(PR::QTD_PROPOSTA).asFloat(),
                           processo.fieldByName(PR::QTD_PRODUTO).asFloat());
}

void recordProposal(ClientDataSet& processo, const Values& values)
{
    // The field setters work on the current record between edit and post, so the caller must
    // already stand on the item to change. The values are stored as given; judging them with
    // judgeEntry comes before.
    processo.edit();
    processo.fieldByName(PR::DES_MARCA).setAsString(values.brand);
    processo.fieldByName(PR::QTD_PROPOSTA).setAsFloat(values.quantity);
    processo.fieldByName(PR::VLR_PROPOSTA).setAsFloat(values.unitPrice);
    processo.fieldByName(PR::VLR_TOTALPROPOSTA).setAsFloat(values.total);
    processo.post();
}

void addAmount(qint64& sum, double value)
{
    // The builtin stores the wrapped result in sum even when it reports overflow, so after this
    // throw sum is no longer usable. A caller that needs the earlier amount must add to a copy, as
    // tally does.
    if (__builtin_add_overflow(sum, toFixedPoint(value), &sum))
        throw std::overflow_error("Invalid floating point operation");
}

qint64 runningTotal(ClientDataSet& processo)
{
    qint64 total = 0;
    // The field is looked up once and read anew at each record, as it follows the dataset's
    // current position.
    const Field& valorTotal = processo.fieldByName(PR::VLR_TOTALPROPOSTA);
    for (processo.first(); !processo.eof(); processo.next())
        addAmount(total, valorTotal.asFloat());
    return total;
}

bool isProposed(double unitPrice)
{
    return unitPrice > 0;
}

int Tally::itemCount() const
{
    // Derived from the lots at each call, so there is no second counter to keep in step. The
    // counts stay complete even when totalValid is false, since tally goes on counting after an
    // overflow.
    int count = 0;
    for (const LotTally& lot : lots)
        count += lot.items;
    return count;
}

int Tally::proposedCount() const
{
    int count = 0;
    for (const LotTally& lot : lots)
        count += lot.proposed;
    return count;
}

Tally tally(ClientDataSet& processo)
{
    Tally result;
    const Field& lotField = processo.fieldByName(PR::NRO_LOTE);
    const Field& priceField = processo.fieldByName(PR::VLR_PROPOSTA);
    const Field& totalField = processo.fieldByName(PR::VLR_TOTALPROPOSTA);
    for (processo.first(); !processo.eof(); processo.next()) {
        const qint64 number = lotField.asInteger();
        // Only the last lot is compared, so the records must be ordered by lot for one entry per
        // lot: the sequence 1, 1, 2, 1 gives three entries, two of them numbered 1.
        if (result.lots.isEmpty() || result.lots.constLast().number != number)
            result.lots.append(LotTally {number, 0, 0, 0});
        // The reference is taken after the append, which may move the list's elements and would
        // leave an earlier reference dangling.
        LotTally& lot = result.lots.last();
        ++lot.items;
        if (isProposed(priceField.asFloat()))
            ++lot.proposed;
        // Counting goes on after an overflow because the closing check needs every item; only the
        // sums stop.
        if (!result.totalValid)
            continue;
        try {
            // Both sums are tried on copies and stored together, so an item that overflows either
            // of them changes neither, and the lot totals keep adding up to the overall total.
            qint64 lotTotal = lot.total;
            qint64 total = result.total;
            const double value = totalField.asFloat();
            addAmount(lotTotal, value);
            addAmount(total, value);
            lot.total = lotTotal;
            result.total = total;
        } catch (const std::overflow_error&) {
            result.totalValid = false;
            result.overflowLot = number;
            // The item was already counted above, so lot.items is its position within the lot
            // counted from 1.
            result.overflowItem = lot.items;
        }
    }
    return result;
}

Closing judgeClosing(const Tally& items, bool lotMode)
{
    Closing closing;
    if (lotMode) {
        QString list;
        int count = 0;
        for (const LotTally& lot : items.lots) {
            // A lot passes when none or all of its items are proposed. With 3 of 5 in lot 1, 0 of
            // 4 in lot 2 and 2 of 2 in lot 3, only lot 1 is listed, as "0001-".
            if (lot.proposed == 0 || lot.proposed == lot.items)
                continue;
            // The same lot number can come back as a separate entry when the records are not
            // grouped by lot; this keeps it from being listed and counted twice, and count chooses
            // between singular and plural.
            if (!list.contains(formatFloat(QStringLiteral("0000"), lot.number))) {
                list += formatFloat(QStringLiteral("0000-"), lot.number);
                ++count;
            }
        }
        if (!list.trimmed().isEmpty()) {
            closing.verdict = Closing::Verdict::Refuse;
            closing.message = {QStringLiteral("Atenção! Existem itens ")
                                   + (count <= 1 ? QStringLiteral("no lote -") : QStringLiteral("nos lotes -")) + list
                                   + QStringLiteral(" sem propostas e o encerramento não será realizado."),
                               QStringLiteral("ADV")};
        }
    } else if (items.proposedCount() < items.itemCount()) {
        // Item mode looks at the sums over all lots and leaves the decision to the user. A tally
        // without items compares 0 with 0 and so keeps the default verdict, Write.
        closing.verdict = Closing::Verdict::Ask;
        closing.message = {QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?."),
                           QStringLiteral("CON"), true};
    }
    return closing;
}

Message proposalFileWritten(const QString& fileName)
{
    return {QStringLiteral("O arquivo\n%1\nfoi gravado com êxito.\nO programa será encerrado.").arg(fileName),
            QStringLiteral("INF")};
}

} // namespace ProposalRules
