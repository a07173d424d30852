#pragma once

#include <QString>
#include <QVariant>

// The text a record value gets in an export, independent of any locale: integers in decimal, floating
// point in the shortest form that reads back to the same double, dot as decimal point, dates in ISO 8601
// (yyyy-MM-dd, hh:mm:ss[.zzz], yyyy-MM-ddThh:mm:ss[.zzz] without a zone, since the files hold
// wall-clock times), binary data in base64.
namespace ValueText {

enum class Kind
{
    Null,
    Number, // the text is a valid JSON number
    Boolean,
    Text
};

struct Value
{
    Kind kind = Kind::Null;
    QString text;
};

// value as DataPacket::value() gives it; decimalText marks a BCD value, kept exactly as its digits.
Value fromVariant(const QVariant& value, bool decimalText);

QString jsonString(const QString& text); // quoted and escaped
QString csvField(const QString& text); // quoted when it holds a comma, quote, CR or LF

} // namespace ValueText
