#pragma once

#include "proposal/SheetCell.h"

#include <QString>

#include <functional>

// Reads the rows of a workbook (.xlsx) as a spreadsheet program saved it: the sheet named "Itens",
// else the first; each cell with its type (shared and inline strings, numbers, logical values,
// errors, dates by their display format, formulas by the value saved with them). The parts are
// unzipped as they are read, never past a limit, and read as XML without a DTD: no entity is
// declared, let alone fetched.
namespace WorkbookReader {

// Whether bytes begin like a workbook: a zip archive.
bool looksLikeWorkbook(const QByteArray& head);

struct Limits
{
    qint64 partBytes = 0; // the most a part may inflate to
    int filledRows = 0; // the most rows with a value the sheet may have
};

// Hands each row with a cell to take, in the sheet's order. False with a Portuguese reason ("a parte
// xl/worksheets/sheet1.xml passa de 16 MB descompactada") when the workbook cannot be read; rows
// already handed over are then to be dropped.
[[nodiscard]] bool read(const QString& fileName, const Limits& limits, const std::function<void(const SheetRow&)>& take,
                        QString* reason);

} // namespace WorkbookReader
