#pragma once

#include "data/ClientDataSet.h"
#include "proposal/ProposalRules.h"
#include "proposal/ProposalSheet.h"

#include <QList>

// Importing a filled spreadsheet into a process: every row is judged by the same rules as "Gravar"
// before anything is recorded, so that an import either records every row that passes or, when the
// caller so decides, nothing at all.
namespace ProposalImport {

struct Proposal
{
    int line = 0;
    int recNo = 0; // the item's record, one-based, in processo as plan() saw it
    qint64 lot = 0;
    qint64 item = 0;
    bool withdrawal = false; // price 0 or empty on an item that had a proposal
    ProposalRules::Values values;
};

struct Plan
{
    QList<Proposal> proposals; // what is recorded, withdrawals included, in the spreadsheet's order
    QList<ProposalSheet::Problem> problems; // in line order
    int withoutPrice = 0; // rows without price for items that had no proposal: nothing changes

    int withdrawalCount() const;
    int offerCount() const { return int(proposals.size()) - withdrawalCount(); }
    // "2 itens ficarão sem proposta: lote 1 item 1, lote 1 item 2." (at most listed items named);
    // empty without withdrawals.
    QString withdrawalSummary(int listed = 12) const;
};

// Judges the entries against the items of processo, which must show all its records (no filter).
// Matched by lot and item number. In item mode an empty quantity takes what the entry panel would
// show (the proposed quantity, else the requested one); in lot mode the quantity is the requested
// one and a different quantity is refused. Brands are trimmed and must fit the proposal file (100
// characters of Windows-1252, no control character). A row with price 0 or empty withdraws the
// proposal of an item that has one, as "Gravar" with 0 does once confirmed (the row's brand and
// quantity, price and total 0); for an item without proposal it changes nothing. Moves processo.
Plan plan(ClientDataSet& processo, bool lotMode, const QList<ProposalSheet::Entry>& entries);

// Records every planned proposal into its record, in the spreadsheet's order; processo must show
// the records as plan() saw them (same filter and order).
void apply(ClientDataSet& processo, const Plan& plan);

// "Linha 12: ..." lines, one per problem.
QString report(const QList<ProposalSheet::Problem>& problems);

} // namespace ProposalImport
