#pragma once

#include "proposal/ProposalSheet.h"

#include <QString>

#include <functional>

class ClientDataSet;

// The items' spreadsheet as a file, a workbook (.xlsx) or text (.csv): written whole or not at all, read
// within limits.
namespace SpreadsheetFile {

// Whether fileName names a workbook (.xlsx, in any case): what the export writes.
bool isWorkbookName(const QString& fileName);

// Writes the spreadsheet of items (all its records in their current order; moves it) to fileName: a
// workbook when the name ends in .xlsx, otherwise text. False with a Portuguese message when the file
// cannot be written; an existing file then stays.
[[nodiscard]] bool exportItems(ClientDataSet& items, const QString& fileName, QString* error);

// Reads a filled spreadsheet for a process of processItems items row by row (ProposalSheet::read), a
// workbook or text as its content shows, whatever its name. A workbook's parts may inflate to what a
// spreadsheet of that many items needs, and no more. False with a Portuguese message when the
// file cannot be read at all; otherwise rows that cannot be read are problems. progress, when given,
// is told the bytes read of the file's size between rows; false from it stops the reading, which then
// returns false with error empty.
using Progress = std::function<bool(qint64 done, qint64 total)>;
[[nodiscard]] bool read(const QString& fileName, int processItems, QList<ProposalSheet::Entry>& entries,
                        QList<ProposalSheet::Problem>& problems, QString* error, const Progress& progress = {});

} // namespace SpreadsheetFile
