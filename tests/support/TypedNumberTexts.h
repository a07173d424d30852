#pragma once

#include <QString>
#include <QTest>

// Texts that the window's numeric fields (pasted, then the field left) and a spreadsheet cell must read
// alike: the same value (valueText, as strToFloat reads it) or the same refusal (reason, in Portuguese).
// The spreadsheet's column holds no other number, so "2.125" has nothing to tell its meaning. Where the
// field's own grammar goes further it is not here: a field takes a leading "-" (a negative price annuls
// after the question of "Gravar"), "," alone as 0, and rounds decimals past four when left; a cell
// refuses all three.
inline void addTypedNumberTexts()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("valueText"); // empty: refused
    QTest::addColumn<QString>("reason");
    const auto number = [](const char* name, const char* text, const char* value) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(value) << QString();
    };
    const auto refused = [](const char* name, const char* text, const char* reason) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString() << QString::fromUtf8(reason);
    };
    number("integer", "12", "12,0000");
    number("decimal comma", "0,335", "0,3350");
    number("thousands and decimals", "1.234,56", "1234,5600");
    number("two thousands groups", "1.234.567,89", "1234567,8900");
    number("thousands, no decimals, two groups", "1.234.567", "1234567,0000");
    number("currency and blanks", " R$ 1.234,56 ", "1234,5600");
    number("trailing zeros past four decimals", "1,500000", "1,5000");
    number("leading zeros", "0012", "12,0000");
    refused("dot after a zero", "0.125", "\"0.125\" não é um número: use a vírgula para separar os decimais.");
    refused("dot after two zeros", "00.500", "\"00.500\" não é um número: use a vírgula para separar os decimais.");
    refused("dot and two decimals", "12.50", "\"12.50\" não é um número: use a vírgula para separar os decimais.");
    refused("one dot and three digits", "2.125", "\"2.125\" é ambíguo: escreva 2125 ou 2,125, conforme o valor.");
    refused("misplaced dot", "1.23,4", "\"1.23,4\" não é um número.");
    refused("zero group before a comma", "0.125,5", "\"0.125,5\" não é um número.");
    refused("two commas", "1,2,3", "\"1,2,3\" não é um número.");
    refused("text", "abc", "\"abc\" não é um número.");
}
