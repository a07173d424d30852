#pragma once

#include "proposal/ProposalSheet.h"

#include <QString>

#include <functional>

class ClientDataSet;

// The items' spreadsheet as a file: written whole or not at all, read with a size limit.
namespace SpreadsheetFile {

// Writes the spreadsheet of items (all its records in their current order; moves it) to fileName.
// False with a Portuguese message when the file cannot be written; an existing file then stays.
[[nodiscard]] bool exportItems(ClientDataSet& items, const QString& fileName, QString* error);

// Reads a filled spreadsheet row by row (ProposalSheet::read). False with a Portuguese message when the
// file cannot be read at all; otherwise rows that cannot be read are problems. progress, when given,
// is told the bytes read of the file's size between rows; false from it stops the reading, which then
// returns false with error empty.
using Progress = std::function<bool(qint64 done, qint64 total)>;
[[nodiscard]] bool read(const QString& fileName, QList<ProposalSheet::Entry>& entries,
                        QList<ProposalSheet::Problem>& problems, QString* error, const Progress& progress = {});

} // namespace SpreadsheetFile
