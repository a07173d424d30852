#pragma once

#include "proposal/SheetNumber.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;

// The spreadsheet of a process's items: one header line in Portuguese, then one row per item with
// lot, item, product code, product, unit, quantity requested, especificação, brand, quantity
// proposed, unit price and the lot description. Exported for the supplier to fill in, read back
// by lot and item number, never by row position.
namespace ProposalSheet {

QStringList header();

// The rows of the spreadsheet for the records of items in their current order, header first.
// Moves items from its first record to past its last.
QList<QStringList> rows(ClientDataSet& items);

// One filled row of a spreadsheet as read: the numbers are checked for their form only; whether
// the item exists and the proposal may be recorded is for the import to decide.
struct Entry
{
    int line = 0;
    qint64 lot = 0;
    qint64 item = 0;
    QString brand; // as the cell holds it, tabs and line breaks turned into blanks
    SheetNumber::Parsed quantity;
    SheetNumber::Parsed price;
};

struct Problem
{
    int line = 0; // 0: the file as a whole
    QString reason;
};

// Reads a spreadsheet: the first non-blank line names the columns (in any order; "Lote", "Item" and
// "Valor unitário" are needed), blank lines are skipped, cells past the known columns ignored.
// Each row that cannot be read becomes a problem with its line; the other rows become entries.
void read(const QByteArray& bytes, QList<Entry>& entries, QList<Problem>& problems);

} // namespace ProposalSheet
