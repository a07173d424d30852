#pragma once

#include "platform/TypedNumber.h"

#include <QString>

// Numbers in a spreadsheet cell, read as the window's numeric fields read them (TypedNumber): up to
// four decimals, eleven integer digits (the fields hold 15 significant digits).
namespace SheetNumber {

struct Parsed
{
    bool ok = false;
    bool empty = false; // the cell holds no number at all
    // "2.125": not ok until the column shows whether it writes Brazilian numbers (resolved()).
    bool ambiguous = false;
    bool decimalComma = false; // written with a "," decimal
    QString valueText; // "1234,5000": the form the numeric fields give, ready for strToFloat
    QString reason; // why the text is not a number, in Portuguese
};

Parsed parse(const QString& cell);

// An ambiguous number once its column is known: taken as thousands where the column shows Brazilian
// numbers elsewhere, otherwise refused with its reason.
Parsed resolved(const Parsed& number, bool columnIsBrazilian);

// value with up to four decimals and no thousands dots, as the export writes it ("1234,5", "12").
QString format(long double value);

} // namespace SheetNumber
