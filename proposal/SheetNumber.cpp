#include "proposal/SheetNumber.h"

#include "platform/NumberFormat.h"
#include "platform/Trim.h"

#include <QRegularExpression>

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
    static const QRegularExpression grouped(QStringLiteral("^(-?)(\\d{1,3}(?:\\.\\d{3})+)(?:,(\\d*))?$"));
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d*)(?:,(\\d*))?$"));
    static const QRegularExpression dotDecimal(QStringLiteral("^-?\\d*\\.\\d+$"));
    QRegularExpressionMatch match = grouped.match(text);
    if (!match.hasMatch())
        match = plain.match(text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty())) {
        result.reason = dotDecimal.match(text).hasMatch()
            ? QStringLiteral("\"%1\" não é um número: use a vírgula para separar os decimais.").arg(text)
            : QStringLiteral("\"%1\" não é um número.").arg(text);
        return result;
    }
    QString integer = match.captured(2).remove(u'.');
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    QString decimals = match.captured(3);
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
    result.valueText = match.captured(1) + integer + u',' + decimals.leftJustified(4, u'0');
    return result;
}

QString format(long double value)
{
    return formatFloat(QStringLiteral("0.####"), value);
}

} // namespace SheetNumber
