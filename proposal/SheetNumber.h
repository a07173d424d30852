#pragma once

#include <QString>

// Numbers typed in a spreadsheet cell the way a Brazilian user writes them: decimal comma,
// optional thousands dots in groups of three, an optional "R$" before them, up to four decimals
// (what the program's numeric fields take).
namespace SheetNumber {

struct Parsed
{
    bool ok = false;
    bool empty = false; // the cell holds no number at all
    QString valueText; // "1234,5000": the form the numeric fields give, ready for strToFloat
    QString reason; // why the text is not a number, in Portuguese
};

Parsed parse(const QString& cell);

// value with up to four decimals and no thousands dots, as the export writes it ("1234,5", "12").
QString format(long double value);

} // namespace SheetNumber
