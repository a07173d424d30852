#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One row of a spreadsheet as a format reader gives it: where it starts (the line of a text file, the
// row number of a workbook, one-based) and its cells as texts.
struct SheetRow
{
    int line = 0;
    QStringList cells;
};

// The rows of a spreadsheet, handed over one at a time so that reading costs the memory of a row,
// not of the file. Each format has its own source; the items' spreadsheet reads any of them.
class SheetRowSource
{
public:
    virtual ~SheetRowSource() = default;

    // Fills row with the next row (blank rows included, so that line numbers stay true) and returns
    // true; false at the end of the rows or when the file cannot be read on, then errorString() says why.
    [[nodiscard]] virtual bool next(SheetRow& row) = 0;
    // Empty unless reading stopped on a fault: a Portuguese message naming the line.
    virtual QString errorString() const = 0;

    // Progress: bytes of the input read so far, of size() in all (0 when unknown).
    virtual qint64 position() const = 0;
    virtual qint64 size() const = 0;
};
