#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a workbook says a cell holds. Every cell of a text file is text.
enum class SheetCellType
{
    Text,
    Number, // the text is the value as a Brazilian user types it ("1234,5", "0,0001")
    Boolean, // "VERDADEIRO" or "FALSO"
    Date, // the date as dd/mm/yyyy
    Error, // the error as the cell shows it ("#DIV/0!")
    NoValue // a formula saved without its value; the text is empty
};

// One row of a spreadsheet as a format reader gives it: where it starts (the line of a text file, the
// row number of a workbook, one-based) and its cells as texts, by column.
struct SheetRow
{
    int line = 0;
    QStringList cells;
    QList<SheetCellType> types; // of each cell; empty when all are text
};

// A cell's name as spreadsheets show it: "J5" for the zero-based column 9 of row 5.
inline QString sheetCellName(int column, int line)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(line);
}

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
