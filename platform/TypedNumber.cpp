/*
 * Reads a typed number in stages, each of which can end the reading: digits alone, blanks and
 * currency sign, sign, dot groups and decimals, then the limits on length. A refusal is returned
 * as a Reading with its reason, not thrown. An accepted value stays text throughout, so no binary
 * rounding touches it. resolvedAsBrazilian is the later step for a caller that can settle an
 * ambiguous reading.
 */
#include "platform/TypedNumber.h"

#include "platform/Trim.h"

#include <QList>

namespace TypedNumber {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString withoutBlanks(QString text)
{
    // trimBlanks stops at codes above 32, so the no-break spaces become plain blanks first. A
    // blank between digits stays and gets the text refused.
    text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
    text = trimBlanks(text);
    if (text.startsWith(QLatin1String("R$")))
        text = trimBlanks(text.mid(2));
    return text;
}

Reading refused(const QString& reason)
{
    // kind keeps its default, Refused.
    Reading reading;
    reading.reason = reason;
    return reading;
}

QString notANumber(const QString& text)
{
    return QStringLiteral("\"%1\" não é um número.").arg(text);
}

QString dotAsDecimalPoint(const QString& text)
{
    return QStringLiteral("\"%1\" não é um número: use a vírgula para separar os decimais.").arg(text);
}

// Digits alone, the common cell (a lot, an item, a whole price), read without the general path's copies.
bool plainDigits(const QString& text, int maxIntegerDigits)
{
    // A longer text is not refused here: the general path drops leading zeros before it checks the
    // length, so "000000000012" still reads as 12 with a limit of 11.
    if (text.isEmpty() || text.size() > maxIntegerDigits)
        return false;
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

} // namespace

Reading read(const QString& typed, int maxDecimals, int maxIntegerDigits)
{
    if (plainDigits(typed, maxIntegerDigits)) {
        Reading reading;
        reading.kind = Reading::Kind::Number;
        qsizetype zeros = 0;
        // Stops before the last digit, so "007" gives "7" and "000" gives "0".
        while (zeros + 1 < typed.size() && typed.at(zeros) == u'0')
            ++zeros;
        reading.valueText = typed.mid(zeros) + QStringLiteral(",0000");
        return reading;
    }
    const QString text = withoutBlanks(typed);
    if (text.isEmpty()) {
        Reading reading;
        reading.kind = Reading::Kind::Empty;
        return reading;
    }
    if (text.front() == u'-' || text.front() == u'+') {
        // Reads the rest just to choose the message: "-5" is reported as negative, "-abc" and "+5"
        // as not a number.
        const Reading rest = read(text.mid(1), maxDecimals, maxIntegerDigits);
        const bool number = rest.kind == Reading::Kind::Number || rest.kind == Reading::Kind::Ambiguous;
        if (text.front() == u'-' && number)
            return refused(QStringLiteral("\"%1\" é negativo; o valor deve ser 0 ou maior.").arg(text));
        return refused(notANumber(text));
    }

    // Integer part: digits, plain or grouped by dots; then an optional comma and decimals.
    QList<QString> groups {QString()};
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n && (isDigit(text.at(i)) || text.at(i) == u'.'); ++i) {
        if (text.at(i) == u'.')
            groups.append(QString());
        else
            groups.last() += text.at(i);
    }
    QString decimals;
    const bool comma = i < n && text.at(i) == u',';
    if (comma) {
        for (++i; i < n && isDigit(text.at(i)); ++i)
            decimals += text.at(i);
    }
    // Something was left over: a letter, an inner blank, a second comma, or a dot after the comma
    // as in "1,234.56".
    if (i != n)
        return refused(notANumber(text));

    const bool dotted = groups.size() > 1;
    QString integer;
    if (dotted) {
        const QString& first = groups.constFirst();
        bool grouped = first.size() >= 1 && first.size() <= 3;
        for (qsizetype g = 1; g < groups.size(); ++g)
            grouped = grouped && groups.at(g).size() == 3;
        // "12.5" gets the hint to use a comma; "1.23,4", "1.2.3" and "12." get the general
        // message.
        if (!grouped) {
            // "12.5", "1.23,4": a dot that no thousands grouping explains.
            const bool decimalPoint = !comma && groups.size() == 2 && !first.isEmpty() && !groups.at(1).isEmpty();
            return refused(decimalPoint ? dotAsDecimalPoint(text) : notANumber(text));
        }
        // "0.125", "00.500", "01.250": a group of thousands never starts with a zero.
        if (first.startsWith(u'0'))
            return refused(comma ? notANumber(text) : dotAsDecimalPoint(text));
        integer = groups.join(QString());
    } else {
        integer = groups.constFirst();
    }
    // Refuses a lone ","; ",5" and "5," pass, as 0,5 and 5.
    if (integer.isEmpty() && decimals.isEmpty())
        return refused(notANumber(text));

    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    // Drops zeros only as far as the limit: with four decimals "1,50000" passes and "1,50001" is
    // refused below.
    while (maxDecimals >= 0 && decimals.size() > maxDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    if (maxDecimals >= 0 && decimals.size() > maxDecimals) {
        const QString count = maxDecimals == 4 ? QStringLiteral("quatro") : QString::number(maxDecimals);
        return refused(QStringLiteral("\"%1\" tem mais de %2 casas decimais.").arg(text, count));
    }
    if (integer.size() > maxIntegerDigits)
        return refused(QStringLiteral("\"%1\" é grande demais.").arg(text));

    Reading reading;
    reading.kind = Reading::Kind::Number;
    reading.decimalComma = comma && !decimals.isEmpty();
    // Pads "2,5" to "2,5000"; longer decimals are kept whole.
    reading.valueText = integer + u',' + decimals.leftJustified(qMax(4, int(decimals.size())), u'0');
    // "2.125" gets valueText "2125,0000" and a reason offering 2125 or 2,125. A second dot or a
    // comma settles the meaning, so "1.234.567" and "1.234,5" stay Number.
    if (dotted && !comma && groups.size() == 2) {
        reading.kind = Reading::Kind::Ambiguous;
        const QString& whole = groups.constFirst();
        const QString& part = groups.at(1);
        reading.reason = QStringLiteral("\"%1\" é ambíguo: escreva %2 ou %3, conforme o valor.")
                             .arg(text, whole + part, whole + u',' + part);
    }
    return reading;
}

Reading resolvedAsBrazilian(const Reading& reading)
{
    if (reading.kind != Reading::Kind::Ambiguous)
        return reading;
    // valueText already holds the thousands reading, so only kind and reason change.
    Reading resolved = reading;
    resolved.kind = Reading::Kind::Number;
    resolved.reason.clear();
    return resolved;
}

} // namespace TypedNumber
