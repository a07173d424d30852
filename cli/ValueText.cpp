/*
 * Converts a QVariant into a kind and a text, then quotes text for JSON or CSV. The kind tells an
 * exporter whether the text may stand bare, as a number or boolean, or needs quoting, so Number is
 * given only to text that JSON accepts as a number.
 */
#include "cli/ValueText.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace ValueText {
namespace {

QString timeText(const QTime& time)
{
    // Milliseconds appear only when they are not zero: 08:05:00 or 08:05:00.250.
    return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

bool isJsonNumber(const QString& text)
{
    // JSON allows no leading zeros, plus sign or bare point: "-0.50" matches, "007" and ".5" do
    // not.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

} // namespace

Value fromVariant(const QVariant& value, bool decimalText)
{
    // An invalid variant becomes the default Value, of kind Null with empty text.
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {Kind::Boolean, value.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return {Kind::Number, value.toString()};
    case QMetaType::Double: {
        const double number = value.toDouble();
        // JSON has no infinity or NaN, so these go out as text.
        if (!std::isfinite(number))
            return {Kind::Text, QString::number(number)};
        return {Kind::Number, QString::number(number, 'g', QLocale::FloatingPointShortest)};
    }
    case QMetaType::QDate:
        return {Kind::Text, value.toDate().toString(Qt::ISODate)};
    case QMetaType::QTime:
        return {Kind::Text, timeText(value.toTime())};
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // An invalid timestamp counts as no value, rather than a text with empty parts.
        if (!stamp.isValid())
            return {};
        QString text = stamp.date().toString(Qt::ISODate) + u'T' + timeText(stamp.time());
        // Only a timestamp that carries its own offset gets a suffix: -10800 seconds is 180
        // minutes, written "-03:00". The sign is taken from the offset itself, because -1800 gives
        // 0 hours, which could not show it in "-00:30".
        if (stamp.timeSpec() == Qt::OffsetFromUTC) {
            const int offset = stamp.offsetFromUtc();
            const int minutes = std::abs(offset) / 60;
            text += QStringLiteral("%1%2:%3")
                        .arg(offset < 0 ? u'-' : u'+')
                        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        }
        return {Kind::Text, text};
    }
    case QMetaType::QByteArray:
        return {Kind::Text, QString::fromLatin1(value.toByteArray().toBase64())};
    default:
        break;
    }
    const QString text = value.toString();
    // Decimal digits keep their exact text, trailing zeros included; one not shaped as a JSON
    // number falls back to Text.
    if (decimalText && isJsonNumber(text))
        return {Kind::Number, text};
    return {Kind::Text, text};
}

QString jsonString(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted += QStringLiteral("\\\"");
            break;
        case u'\\':
            quoted += QStringLiteral("\\\\");
            break;
        case u'\n':
            quoted += QStringLiteral("\\n");
            break;
        case u'\r':
            quoted += QStringLiteral("\\r");
            break;
        case u'\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace ValueText
