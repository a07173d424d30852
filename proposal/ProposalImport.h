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
    ProposalRules::Values values;
};

struct Plan
{
    QList<Proposal> proposals; // in the spreadsheet's order
    QList<ProposalSheet::Problem> problems; // in line order
    int withoutPrice = 0; // rows left without proposal: price empty or not above 0
};

// Judges the entries against the items of processo, which must show all its records (no filter).
// Matched by lot and item number. In item mode an empty quantity takes what the entry panel would
// show (the proposed quantity, else the requested one); in lot mode the quantity is the requested
// one and a different quantity is refused. Brands are trimmed and must fit the proposal file (100
// characters of Windows-1252). Moves processo.
Plan plan(ClientDataSet& processo, bool lotMode, const QList<ProposalSheet::Entry>& entries);

// Records every planned proposal into its record, in the spreadsheet's order; processo must show
// the records as plan() saw them (same filter and order).
void apply(ClientDataSet& processo, const Plan& plan);

// "Linha 12: ..." lines, one per problem.
QString report(const QList<ProposalSheet::Problem>& problems);

} // namespace ProposalImport
