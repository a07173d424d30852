/*
 * Converts between the encodings a packet stores and Qt values, and writes a double as decimal
 * text. The functions share no state. Day numbers and millisecond counts both go through Julian
 * days, shifted by one constant, so the two forms agree on the calendar. Decoders answer bad input
 * with an invalid QDateTime or an empty string, and bcdFromText with false. dayNumberFromDate and
 * msFromDateTime have no such signal: for an invalid value they give 0, which is also the number
 * of a real day.
 */
#include "data/PacketValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// 0001-01-01 is Julian day 1721426, so subtracting this makes it day 1.
constexpr qint64 julianDayOfDayZero = 1721425;

// Squares the base and multiplies in the powers that the bits of n select: for n = 5 (binary 101),
// 10 and then 10^4.
long double powerOfTen(int n)
{
    if (n < 0)
        return 1.0L / powerOfTen(-n);
    long double p = 1.0L;
    long double base = 10.0L;
    // Exact for n <= 27: every 10^k up to there fits the 64-bit mantissa.
    while (n > 0) {
        if (n & 1)
            p *= base;
        base *= base;
        n >>= 1;
    }
    return p;
}

} // namespace

namespace PacketValue {

QDate dateFromDayNumber(qint32 day)
{
    return QDate::fromJulianDay(qint64(day) + julianDayOfDayZero);
}

qint32 dayNumberFromDate(QDate date)
{
    if (!date.isValid())
        return 0;
    // Clamped before narrowing, so a far date stops at the end of the 32-bit range and does not
    // wrap round.
    return qint32(std::clamp<qint64>(date.toJulianDay() - julianDayOfDayZero, INT32_MIN, INT32_MAX));
}

QDateTime dateTimeFromMs(double ms)
{
    // The bound keeps llround within 64 bits, whose limit is about 9.2e18.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e18)
        return {};
    const auto whole = qint64(std::llround(ms));
    qint64 day = whole / msPerDay;
    qint64 rest = whole % msPerDay;
    // Division truncates towards zero, so a time before day 0 needs its remainder moved into the
    // day: -1 ms gives day 0, rest -1, and becomes day -1, rest 86399999.
    if (rest < 0) {
        rest += msPerDay;
        --day;
    }
    // Days are counted in 32 bits, as a date field and the XML form's reading of a date-time count them.
    if (day < std::numeric_limits<qint32>::min() || day > std::numeric_limits<qint32>::max())
        return {};
    const QDate date = QDate::fromJulianDay(day + julianDayOfDayZero);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::UTC);
}

double msFromDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    // A value that is not UTC keeps its date and clock time and is only relabelled: 10:00 local
    // time is stored as 10:00.
    const QDateTime utc = value.timeSpec() == Qt::UTC ? value : QDateTime(value.date(), value.time(), Qt::UTC);
    const qint64 day = dayNumberFromDate(utc.date());
    return double(day * msPerDay + utc.time().msecsSinceStartOfDay());
}

// Scales the value to a 16-digit integer, then places the point by the decimal exponent e. For
// 1234.5, e is 3 and the digits are 1234500000000000; last ends at 4, which gives "1234" and "5".
QByteArray engineFloatText(double value)
{
    if (value == 0)
        return "0";
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const long double ax = std::fabs(static_cast<long double>(value));
    // log10 can land on the wrong side near a power of ten, so e is corrected below until 10^e <=
    // ax < 10^(e+1).
    int e = int(std::floor(std::log10(ax)));
    if (powerOfTen(e) > ax)
        --e;
    else if (powerOfTen(e + 1) <= ax)
        ++e;
    const long double y = ax * powerOfTen(15 - e);
    auto n = static_cast<unsigned long long>(std::nearbyint(y));
    // Should rounding reach 10^16, a seventeenth digit, the value is written as 1 and fifteen
    // zeros with the next exponent.
    if (n >= 10000000000000000ULL) {
        n = 1000000000000000ULL;
        ++e;
    }
    char digits[17];
    for (int i = 15; i >= 0; --i) {
        digits[i] = char('0' + n % 10);
        n /= 10;
    }
    digits[16] = 0;
    int last = 15;
    while (last > 0 && digits[last] == '0')
        --last;

    QByteArray text;
    if (value < 0)
        text += '-';
    if (e < 0) {
        text += "0.";
        // For 0.00125, e is -3, so two zeros stand between the point and "125".
        text += QByteArray(-e - 1, '0');
        text += QByteArray(digits, last + 1);
    } else if (e >= 15) {
        // All 16 digits belong to the integer part here, so trailing zeros are kept: 1e20 takes 16
        // digits and five more zeros.
        text += QByteArray(digits, 16);
        text += QByteArray(e - 15, '0');
    } else {
        // Takes e + 1 digits whatever last says, so 100 does not shrink to "1".
        text += QByteArray(digits, e + 1);
        if (last > e) {
            text += '.';
            text += QByteArray(digits + e + 1, last - e);
        }
    }
    return text;
}

// The bytes 05 02 12 34 50 mean precision 5, scale 2 and digits 12345, and read as "123.45".
QString bcdToText(QByteArrayView bytes, int decimals)
{
    if (bytes.size() < 2)
        return {};
    const int precision = uchar(bytes[0]);
    const int scale = uchar(bytes[1]) & 0x3F;
    const bool negative = uchar(bytes[1]) & 0x80;
    // An odd precision still occupies its last byte whole, hence the rounding up; the 2 is the
    // header.
    if (precision == 0 || scale > precision || (precision + 1) / 2 > bytes.size() - 2)
        return {};
    QString digits;
    digits.reserve(precision);
    for (int i = 0; i < precision; ++i) {
        const auto b = uchar(bytes[2 + i / 2]);
        const int digit = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
        if (digit > 9)
            return {};
        digits += QChar(u'0' + digit);
    }
    QString integer = digits.left(precision - scale);
    QString fraction = digits.mid(precision - scale);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    // With scale equal to precision there are no integer digits, and the text still needs one
    // before the point.
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    if (decimals >= 0) {
        // DECIMALS fraction digits, as the engine writes them; a value stored with more keeps the ones that count,
        // rather than reading back as another number.
        while (fraction.size() > decimals && fraction.endsWith(u'0'))
            fraction.chop(1);
        while (fraction.size() < decimals)
            fraction += u'0';
    } else {
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
    }
    QString text = integer;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    // A zero with the sign bit set reads as plain zero.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
    if (negative && !zero)
        text.prepend(u'-');
    return text;
}

// Packs "-12.5" with size 4 as 03 81 12 50: three digits, sign bit with scale 1, then the nibbles.
// "12." and ".5" are accepted, a lone point is not. out is assigned only once the value is known
// to fit.
bool bcdFromText(QByteArrayView text, int size, QByteArray& out)
{
    QByteArrayView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t = t.sliced(1);
    }
    QByteArray integer;
    QByteArray fraction;
    bool point = false;
    for (char c : t) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fraction : integer) += c;
        } else {
            return false;
        }
    }
    if (integer.isEmpty() && fraction.isEmpty())
        return false;
    // Leading zeros would use up precision without changing the number.
    while (integer.size() > 0 && integer[0] == '0')
        integer.remove(0, 1);
    // Zeros that only pad the fraction (a field's DECIMALS may ask for more digits than a value can hold) go first
    // when the digits would not fit: they do not change the number.
    const auto fits = [&] {
        // The scale has six bits, hence at most 63 fraction digits. A size of 4 holds four digits,
        // so "1.50000" is shortened to "1.500".
        const qsizetype precision = integer.size() + fraction.size();
        return precision <= 64 && fraction.size() <= 63 && 2 + (precision + 1) / 2 <= size;
    };
    while (!fits() && fraction.endsWith('0'))
        fraction.chop(1);
    // Zero still needs one digit, because bcdToText refuses a precision of 0.
    const QByteArray digits = (integer.isEmpty() && fraction.isEmpty()) ? QByteArray("0") : integer + fraction;
    const int precision = int(digits.size());
    const int scale = int(fraction.size());
    if (precision > 64 || scale > 63 || 2 + (precision + 1) / 2 > size)
        return false;
    // The nibbles are combined with OR below, which relies on these zeros; bytes past the last
    // digit stay zero.
    out = QByteArray(size, '\0');
    out[0] = char(precision);
    out[1] = char(scale | (negative ? 0x80 : 0));
    for (int i = 0; i < precision; ++i) {
        const int digit = digits[i] - '0';
        out[2 + i / 2] = char(uchar(out[2 + i / 2]) | (i % 2 == 0 ? digit << 4 : digit));
    }
    return true;
}

QDateTime sqlTimeStampToDateTime(const uchar* bytes)
{
    qint16 year;
    quint16 parts[5];
    quint32 fraction;
    std::memcpy(&year, bytes, 2);
    std::memcpy(parts, bytes + 2, 10);
    std::memcpy(&fraction, bytes + 12, 4);
    const QDate date(year, parts[0], parts[1]);
    // A fraction of 1000 or more counts as 0 ms, so it does not make the whole time stamp invalid.
    const QTime time(parts[2], parts[3], parts[4], fraction < 1000 ? int(fraction) : 0);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// Stores the date and clock time as the value shows them, without converting to UTC, as
// msFromDateTime does. bytes must have room for 16 bytes.
void sqlTimeStampFromDateTime(const QDateTime& value, uchar* bytes)
{
    const auto year = qint16(value.date().year());
    const quint16 parts[5] = {quint16(value.date().month()), quint16(value.date().day()), quint16(value.time().hour()),
                              quint16(value.time().minute()), quint16(value.time().second())};
    const auto fraction = quint32(value.time().msec());
    std::memcpy(bytes, &year, 2);
    std::memcpy(bytes + 2, parts, 10);
    std::memcpy(bytes + 12, &fraction, 4);
}

} // namespace PacketValue
