/*
 * Turns spreadsheet rows into proposals in two phases, so that nothing is written while rows are
 * still being judged. Planning indexes the records by lot and item, then takes each row through
 * matching, duplicate, brand, price and quantity checks and the entry rules; the row ends as a
 * problem, a count of rows without price, or a proposal. Applying revisits records by the
 * positions stored in the plan, so the dataset's order and filter must stay the same in between.
 * The summary and the report only build text.
 */
#include "proposal/ProposalImport.h"

#include "data/Field.h"
#include "platform/NumberFormat.h"
#include "platform/NumberParse.h"
#include "platform/Trim.h"
#include "proposal/ProcessRecord.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace PR = ProcessRecord;

namespace ProposalImport {

namespace {

struct Item
{
    int recNo = 0; // the first record of this lot and item
    double requested = 0; // QTD_PRODUTO
    double proposed = 0; // QTD_PROPOSTA
    bool hasProposal = false; // VLR_PROPOSTA above 0
    int line = 0; // the spreadsheet line that named it; 0 while none did
};

using Key = std::pair<qint64, qint64>; // lot, item

Key key(qint64 lot, qint64 item)
{
    return {lot, item};
}

// The quantity the entry panel shows for an item, as its numeric field gives it back (four decimals).
long double panelQuantity(const Item& item)
{
    return strToFloat(
        formatFloat(QStringLiteral("0.0000"), ProposalRules::offeredQuantity(item.proposed, item.requested)));
}

} // namespace

Plan plan(ClientDataSet& processo, bool lotMode, const QList<ProposalSheet::Entry>& entries)
{
    Plan result;
    QHash<Key, Item> items;
    items.reserve(processo.recordCount());
    const Field& lote = processo.fieldByName(PR::NRO_LOTE);
    const Field& numero = processo.fieldByName(PR::NRO_ITEM);
    const Field& licitada = processo.fieldByName(PR::QTD_PRODUTO);
    const Field& proposta = processo.fieldByName(PR::QTD_PROPOSTA);
    const Field& valor = processo.fieldByName(PR::VLR_PROPOSTA);
    int recNo = 0;
    for (processo.first(); !processo.eof(); processo.next()) {
        ++recNo;
        const Key k = key(lote.asInteger(), numero.asInteger());
        // If a lot and item pair occurs again, the first record stays the target; recNo still
        // counts the repeat, so later positions stay right.
        if (!items.contains(k))
            items.insert(
                k, Item {recNo, licitada.asFloat(), proposta.asFloat(), ProposalRules::isProposed(valor.asFloat()), 0});
    }

    const auto refuse = [&](int line, const QString& reason) { result.problems.append({line, reason}); };
    for (const ProposalSheet::Entry& entry : entries) {
        const auto found = items.find(key(entry.lot, entry.item));
        if (found == items.end()) {
            refuse(entry.line,
                   QStringLiteral("o arquivo não tem o item %1 do lote %2.").arg(entry.item).arg(entry.lot));
            continue;
        }
        Item& item = *found;
        if (item.line) {
            refuse(entry.line,
                   QStringLiteral("o item %1 do lote %2 já está na linha %3.")
                       .arg(entry.item)
                       .arg(entry.lot)
                       .arg(item.line));
            continue;
        }
        // Set before the remaining checks, so a second row for the same item is refused even if
        // this one fails or has no price. Entry lines must start above 0, because 0 means not yet
        // named.
        item.line = entry.line;

        const QString brand = trimBlanks(entry.brand);
        // The brand is judged ahead of the price, so a row with an unstorable brand is a problem
        // even when it offers nothing.
        if (const QString problem = PR::storableTextProblem(QStringLiteral("a marca"), brand); !problem.isEmpty()) {
            refuse(entry.line, problem);
            continue;
        }
        ProposalRules::Entry typed;
        typed.brand = brand;
        typed.unitPrice = entry.price.empty ? 0 : strToFloat(entry.price.valueText);
        // A row priced 0 goes on only when the item already has a proposal, since there it means a
        // withdrawal.
        if (!(typed.unitPrice > 0) && !item.hasProposal) {
            ++result.withoutPrice;
            continue;
        }
        typed.quantity = entry.quantity.empty ? panelQuantity(item) : strToFloat(entry.quantity.valueText);
        // With a panel quantity of 10, an empty cell has already taken 10 and passes, while a
        // typed 12 is refused.
        if (lotMode && !entry.quantity.empty && typed.quantity != panelQuantity(item)) {
            refuse(entry.line,
                   QStringLiteral("na apuração por lote a quantidade proposta é a licitada (%1).")
                       .arg(formatFloat(QStringLiteral("#,##0.0000"), panelQuantity(item))));
            continue;
        }
        const ProposalRules::Judgement judgement = ProposalRules::judgeEntry(typed, item.requested);
        if (judgement.verdict == ProposalRules::Judgement::Verdict::Refuse) {
            refuse(entry.line, judgement.message.text);
            continue;
        }
        // Confirm: a price of 0 withdraws the proposal, the answer Ok given by importing the sheet.
        result.proposals.append({entry.line, item.recNo, entry.lot, entry.item,
                                 judgement.verdict == ProposalRules::Judgement::Verdict::Confirm, judgement.values});
    }
    // Problems arrive in entry order, which need not be line order; the stable sort keeps that
    // order among problems of one line.
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const ProposalSheet::Problem& a, const ProposalSheet::Problem& b) { return a.line < b.line; });
    return result;
}

int Plan::withdrawalCount() const
{
    return int(std::count_if(proposals.begin(), proposals.end(), [](const Proposal& p) { return p.withdrawal; }));
}

QString Plan::withdrawalSummary(int listed) const
{
    QStringList items;
    int count = 0;
    for (const Proposal& proposal : proposals) {
        if (!proposal.withdrawal)
            continue;
        // Counting continues past the limit so the rest can be totalled: 14 withdrawals with
        // listed at 12 name 12 items and end in "e mais 2".
        if (++count <= listed)
            items << QStringLiteral("lote %1 item %2").arg(proposal.lot).arg(proposal.item);
    }
    if (count == 0)
        return {};
    if (count > listed)
        items << QStringLiteral("e mais %1").arg(count - listed);
    return (count == 1 ? QStringLiteral("1 item ficará sem proposta: ")
                       : QStringLiteral("%1 itens ficarão sem proposta: ").arg(count))
        + items.join(QStringLiteral(", ")) + u'.';
}

void apply(ClientDataSet& processo, const Plan& plan)
{
    for (const Proposal& proposal : plan.proposals) {
        // The position counts from 1, as the planning loop did.
        processo.setRecNo(proposal.recNo);
        ProposalRules::recordProposal(processo, proposal.values);
    }
}

QString report(const QList<ProposalSheet::Problem>& problems)
{
    QStringList lines;
    for (const ProposalSheet::Problem& problem : problems) {
        if (problem.line > 0)
            lines << QStringLiteral("Linha %1: %2").arg(problem.line).arg(problem.reason);
        else
            lines << problem.reason;
    }
    return lines.join(u'\n');
}

} // namespace ProposalImport
