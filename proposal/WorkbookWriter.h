#pragma once

#include <QString>

class ClientDataSet;

// The items' spreadsheet as a workbook (.xlsx) with typed cells, so that no spreadsheet program has
// to guess what a cell is: sheet "Itens" with the columns of ProposalSheet (texts as text, numbers as
// numbers in Brazilian display formats), only marca, quantidade proposta and valor unitário unlocked
// in a sheet protected without a password, the price and quantity cells validated as they are typed,
// the header row frozen; sheet "Processo" with what the file says of the purchase.
namespace WorkbookWriter {

// Writes the workbook of items (all its records in their current order; moves it) to fileName, whole
// or not at all. False with a Portuguese message when it cannot be written; an existing file then stays.
[[nodiscard]] bool write(ClientDataSet& items, const QString& fileName, QString* error);

} // namespace WorkbookWriter
