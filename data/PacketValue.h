#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstring>

// Conversions between the packet's value encodings and Qt values, shared by the codecs and the dataset.
namespace PacketValue {

constexpr qint64 msPerDay = 86400000;

// The IEEE values of r8 and r4 fields as stored, little-endian and unaligned.
inline double readF64(const uchar* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline float readF32(const uchar* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Day numbers count from 0001-01-01 = day 1 of the proleptic Gregorian calendar.
QDate dateFromDayNumber(qint32 day);
qint32 dayNumberFromDate(QDate date);
// Time stamps are milliseconds since day 0 of that calendar (a double holding a whole number).
QDateTime dateTimeFromMs(double ms); // Qt::UTC; invalid for NaN, infinity or a day past 32 bits
double msFromDateTime(const QDateTime& value);

// The XML text of a double, as the format has it: 16 significant digits in 80-bit arithmetic, trailing zeros dropped.
QByteArray engineFloatText(double value);

// BCD values: U8 precision, U8 sign (0x80) | scale, then the digits packed two to a byte, high nibble first.
// Empty text when the bytes do not hold such a value.
QString bcdToText(QByteArrayView bytes, int decimals = -1); // decimals >= 0 pads the fraction, never cuts a digit
// size is the field's byte size; false when the text is no decimal number or does not fit.
[[nodiscard]] bool bcdFromText(QByteArrayView text, int size, QByteArray& out);

// The 16-byte SQL time stamp (I16 year, U16 month, day, hour, minute, second, U32 milliseconds).
QDateTime sqlTimeStampToDateTime(const uchar* bytes);
void sqlTimeStampFromDateTime(const QDateTime& value, uchar* bytes);

} // namespace PacketValue
