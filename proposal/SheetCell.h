#pragma once

#include <QList>
#include <QString>

// A cell of a spreadsheet as read, with the type its file gives it: every cell of a text file is
// text; a workbook also has numbers, logical values, dates, errors and formulas it never computed.
struct SheetCell
{
    enum class Type
    {
        Text,
        Number, // text: the value in the form a Brazilian user types it ("1234,5", "-0,25")
        Boolean, // text: "VERDADEIRO" or "FALSO"
        Date, // text: the date as dd/mm/yyyy
        Error, // text: the error as the cell shows it ("#DIV/0!")
        NoValue // a formula saved without its value
    };

    int column = 0; // zero-based
    Type type = Type::Text;
    QString text;
    QString reference; // "J5" in a workbook, to name the cell in a message; empty in a text file
};

// One row of a spreadsheet: the cells it has, in column order.
struct SheetRow
{
    int line = 0; // one-based: the line of a text file, the row number of a workbook
    QList<SheetCell> cells;
};
