#pragma once

#include "proposal/SheetRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Spreadsheet text as Portuguese spreadsheets open and save it: cells separated by ";" (or by tabs,
// as "Unicode text" is saved), quoted with '"' when they hold a separator, a quote, a line break or
// outer blanks.
namespace SpreadsheetText {

using Row = SheetRow;

// UTF-8 with a byte-order mark, ";" between cells, CR LF after each row: what Excel and LibreOffice
// in Portuguese open directly with accents and columns right. Every cell is written neutralised.
QByteArray write(const QList<QStringList>& rows);

// A cell that begins with "=", "+", "-", "@", a tab or a CR with an apostrophe before it, so that no
// spreadsheet opening the file takes a process's text for a formula; other cells as they are.
QString neutralised(const QString& cell);
// A cell as it was before neutralised().
QString unneutralised(const QString& cell);

// Reads text written by write() or saved again by a spreadsheet, all at once, as CsvRowSource reads
// it. Rows keep every cell, blank lines included, so the caller decides what to skip. False, with a
// Portuguese message naming the line, where CsvRowSource stops.
[[nodiscard]] bool read(const QByteArray& bytes, QList<Row>& rows, QString* error);

} // namespace SpreadsheetText
