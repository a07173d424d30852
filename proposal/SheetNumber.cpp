#include "proposal/SheetNumber.h"

#include "platform/NumberFormat.h"
#include "platform/Trim.h"

namespace SheetNumber {

namespace {

// Integer digits a number may have: the numeric fields hold 15 significant digits, 4 of them decimals.
constexpr int maximumIntegerDigits = 11;

QString withoutSpaces(QString text)
{
    text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
    text = trimBlanks(text);
    if (text.startsWith(QLatin1String("R$")))
        text = trimBlanks(text.mid(2));
    return text;
}

} // namespace

Parsed parse(const QString& cell)
{
    Parsed result;
    const QString text = withoutSpaces(cell);
    if (text.isEmpty()) {
        result.ok = true;
        result.empty = true;
        return result;
    }
    // [-] digits, either plain or in groups of three after the first 1 to 3 separated by dots, then
    // [, digits]. A dot followed by anything but three digits makes it no number.
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = text.front() == u'-';
    if (negative)
        ++i;
    QString integer;
    qsizetype group = 0; // digits since the last dot, or since the start
    bool dotted = false;
    bool valid = true;
    for (; i < n && (digit(text.at(i)) || text.at(i) == u'.'); ++i) {
        if (text.at(i) == u'.') {
            valid = valid && group >= 1 && (dotted ? group == 3 : group <= 3);
            dotted = true;
            group = 0;
        } else {
            integer += text.at(i);
            ++group;
        }
    }
    if (dotted)
        valid = valid && group == 3;
    QString decimals;
    bool comma = false;
    if (i < n && text.at(i) == u',') {
        comma = true;
        for (++i; i < n && digit(text.at(i)); ++i)
            decimals += text.at(i);
    }
    if (i != n || !valid || (integer.isEmpty() && decimals.isEmpty()) || (comma && integer.isEmpty() && dotted)) {
        const bool dotDecimal = dotted && !comma && i == n && group != 3 && group > 0;
        result.reason = dotDecimal
            ? QStringLiteral("\"%1\" não é um número: use a vírgula para separar os decimais.").arg(text)
            : QStringLiteral("\"%1\" não é um número.").arg(text);
        return result;
    }
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    while (decimals.size() > 4 && decimals.endsWith(u'0'))
        decimals.chop(1);
    if (decimals.size() > 4) {
        result.reason = QStringLiteral("\"%1\" tem mais de quatro casas decimais.").arg(text);
        return result;
    }
    if (integer.size() > maximumIntegerDigits) {
        result.reason = QStringLiteral("\"%1\" é grande demais.").arg(text);
        return result;
    }
    result.ok = true;
    result.valueText = (negative ? QStringLiteral("-") : QString()) + integer + u',' + decimals.leftJustified(4, u'0');
    return result;
}

QString format(long double value)
{
    return formatFloat(QStringLiteral("0.####"), value);
}

} // namespace SheetNumber
