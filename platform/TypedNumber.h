#pragma once

#include <QString>

// A number as a person writes it in Brazil, typed in a numeric field or in a spreadsheet cell: decimal
// comma, optional thousands dots in groups of three, an optional "R$" before it, blanks around it. The
// window's numeric fields and the spreadsheet reader both read with it, so that one text means one
// price wherever it is written.
namespace TypedNumber {

struct Reading
{
    enum class Kind
    {
        Number, // valueText holds the number
        Empty, // no number at all (blank)
        Ambiguous, // one dot, three digits after it, no comma ("2.125"): thousands in Brazil, decimals
                   // elsewhere; valueText holds the thousands reading, reason why it is not taken alone
        Refused // reason says why
    };
    Kind kind = Kind::Refused;
    QString valueText; // "1234,5600": decimal comma, no dots, four decimals or more, ready for strToFloat
    bool decimalComma = false; // written with a "," decimal: the writer uses Brazilian numbers
    QString reason; // in Portuguese, naming the text

    bool isNumber() const { return kind == Kind::Number; }
};

// Reads text with at most maxDecimals decimals (trailing zeros past them are dropped; -1: any number
// of them) and maxIntegerDigits integer digits. A sign refuses the text: prices and quantities are not negative.
// A dot the way a decimal point is written ("0.5", "12.50", "0.125", "00.500") is refused: with a
// leading zero group it can only be a decimal point.
Reading read(const QString& text, int maxDecimals = 4, int maxIntegerDigits = 11);

// An Ambiguous reading taken where the writer is known to use Brazilian numbers: the thousands
// reading. Other readings stay as they are.
Reading resolvedAsBrazilian(const Reading& reading);

} // namespace TypedNumber
