/*
 * Turns long double values into text in two steps: std::to_chars gives rounded decimal digits and
 * a point position, then plain string work on those digits places zeros, separators and sign.
 * formatFloat scans its pattern twice, first to count placeholders and then to write the text, so
 * both scans must agree on quotes and on what counts as a placeholder. It hands an empty pattern
 * or a magnitude from 1E18 up to floatToStr; NaN and infinities become fixed words in both
 * functions.
 */
#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {

constexpr QChar ThousandSeparator = u'.';
constexpr QChar DecimalSeparator = u',';

// The decimal digits of |value| as a digit string with the position of the decimal point:
// digits = "12345", pointPos = 2 stands for 12.345.
struct DecimalDigits
{
    QByteArray digits;
    int pointPos = 0;
};

// Correctly rounded to `significant` digits, exact ties to even. to_chars, unlike printf, never
// looks at the locale, whose decimal point may even take several bytes.
DecimalDigits toDecimal(long double magnitude, int significant)
{
    char buffer[64];
    // Scientific form puts one digit before the point, hence significant - 1 after it: 12.345 to
    // five digits gives "1.2345e+01".
    const auto [end, ec]
        = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significant - 1);
    Q_ASSERT(ec == std::errc());
    const QByteArray text(buffer, end - buffer);
    const qsizetype ePos = text.indexOf('e');
    DecimalDigits result;
    result.digits = text.left(ePos);
    if (result.digits.size() > 1)
        result.digits.remove(1, 1); // the point after the first digit
    // The exponent counts from the first digit, pointPos from the left edge: e+01 gives 2. A value
    // below 0.1 gives a negative position: 0.00123 is e-03, so -2, the two zeros after the point.
    result.pointPos = text.mid(ePos + 1).toInt() + 1;
    return result;
}

QString specialValue(long double value)
{
    // NaN must be tested first: it compares false with 0 and would come out as "INF".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

struct PatternShape
{
    int intPlaceholders = 0;
    int minIntDigits = 0; // placeholders from the first '0' up to the point
    int maxDecimals = 0;
    int minDecimals = 0; // placeholders up to the last '0' after the point
    bool grouping = false;
};

// Quoted runs ('...' or "...") of a pattern are literals.
PatternShape shapeOf(const QString& pattern)
{
    // Example: "#,##0.0#" gives 4 integer placeholders with at least 1 digit shown, 2 decimals
    // with at least 1 shown, and grouping.
    PatternShape shape;
    bool afterPoint = false;
    bool seenZero = false;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u',') {
            shape.grouping = true;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++shape.maxDecimals;
                if (c == u'0')
                    shape.minDecimals = shape.maxDecimals;
            } else {
                ++shape.intPlaceholders;
                seenZero = seenZero || c == u'0';
                if (seenZero)
                    ++shape.minIntDigits;
            }
        }
    }
    return shape;
}

// Puts one integer digit, `fromRight` places left of the point, with its group separator.
void putIntDigit(QString& out, QChar digit, int fromRight, bool grouping)
{
    out += digit;
    // The separator follows the digit, so 1234567 gets one after the digits 6 and 3 places from
    // the right: 1.234.567. The units digit, at 0, must not get one.
    if (grouping && fromRight > 0 && fromRight % 3 == 0)
        out += ThousandSeparator;
}

} // namespace

QString formatFloat(const QString& pattern, long double value)
{
    if (!std::isfinite(value))
        return specialValue(value);
    if (pattern.isEmpty() || std::fabs(value) >= 1e18L)
        return floatToStr(value);

    const PatternShape shape = shapeOf(pattern);

    // First to the 18 significant digits of extended precision, then half away from zero
    // to the pattern's decimals.
    DecimalDigits dec = toDecimal(std::fabs(value), 18);
    // Makes room for an integer digit: 0.00123 has pointPos -2, so three zeros go in front and the
    // split below yields "0" and "00123...".
    if (dec.pointPos <= 0) {
        dec.digits.prepend(QByteArray(1 - dec.pointPos, '0'));
        dec.pointPos = 1;
    }
    // An extended-precision magnitude just under 1E18 can round up to it, giving pointPos 19 with
    // 18 digits; the missing zero is added here.
    if (dec.pointPos > dec.digits.size())
        dec.digits.append(QByteArray(dec.pointPos - dec.digits.size(), '0'));
    QByteArray intPart = dec.digits.left(dec.pointPos);
    QByteArray fracPart = dec.digits.mid(dec.pointPos);
    if (fracPart.size() > shape.maxDecimals) {
        // The first dropped digit decides alone, since 5 or more there means at least half.
        // 1.00500... to two decimals drops a 5 and becomes 1.01.
        const bool roundUp = fracPart.at(shape.maxDecimals) >= '5';
        fracPart.truncate(shape.maxDecimals);
        if (roundUp) {
            // The carry may cross the point, so both parts are rounded as one number: 9.996 to two
            // decimals turns "999" into "1000", split again as "10" and "00".
            QByteArray all = intPart + fracPart;
            qsizetype i = all.size() - 1;
            while (i >= 0 && all[i] == '9')
                all[i--] = '0';
            if (i >= 0)
                ++all[i];
            else
                all.prepend('1');
            intPart = all.left(all.size() - fracPart.size());
            fracPart = all.right(fracPart.size());
        }
    }
    // Zero integer digits go away here and come back only through minIntDigits: 0.5 gives ",50"
    // with "#.00" but "0,50" with "0.00".
    while (!intPart.isEmpty() && intPart.front() == '0')
        intPart.remove(0, 1);
    // Must stand after the rounding and before the zero padding: -0.004 to two decimals has no
    // digit left but zeros and loses its sign, while a padded "0" would look like an integer part
    // and keep it.
    const bool negative = value < 0 && (!intPart.isEmpty() || fracPart.count('0') != fracPart.size());
    while (fracPart.size() > shape.minDecimals && fracPart.endsWith('0'))
        fracPart.chop(1);
    // Past 18 significant digits there are no decimals left, but every '0' placeholder shows.
    if (fracPart.size() < shape.minDecimals)
        fracPart.append(QByteArray(shape.minDecimals - fracPart.size(), '0'));
    if (intPart.size() < shape.minIntDigits)
        intPart.prepend(QByteArray(shape.minIntDigits - intPart.size(), '0'));

    const int intLen = int(intPart.size());
    QString out;
    bool digitsStarted = false;
    // Runs once, at the first integer placeholder or at the point, whichever comes first, so the
    // sign follows a literal prefix and touches the digits. With "00", 12345 has 1, 2 and 3
    // written here and 4 and 5 by the placeholders.
    auto startDigits = [&] {
        if (digitsStarted)
            return;
        digitsStarted = true;
        if (negative)
            out += u'-';
        // Digits beyond the pattern's placeholders all go where the first placeholder stands.
        for (int k = 0; k < intLen - shape.intPlaceholders; ++k)
            putIntDigit(out, QChar::fromLatin1(intPart[k]), intLen - 1 - k, shape.grouping);
    };

    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u',') {
            continue;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            startDigits();
            // With no decimals left the comma goes too: 3 with "0.##" gives "3".
            if (!fracPart.isEmpty())
                out += DecimalSeparator;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            startDigits();
            // Placeholders are matched to digits from the right: "#,##0" with 42 has positions 3,
            // 2, 1, 0, of which the first two write nothing.
            const int fromRight = shape.intPlaceholders - 1 - intIndex++;
            if (fromRight < intLen)
                putIntDigit(out, QChar::fromLatin1(intPart[intLen - 1 - fromRight]), fromRight, shape.grouping);
        } else if (c == u'0' || c == u'#') {
            if (fracIndex < fracPart.size())
                out += QChar::fromLatin1(fracPart[fracIndex]);
            ++fracIndex;
        } else {
            out += c;
        }
    }
    return out;
}

QString floatToStr(long double value)
{
    if (!std::isfinite(value))
        return specialValue(value);
    // Catches negative zero as well, which would otherwise show a sign.
    if (value == 0)
        return QStringLiteral("0");

    constexpr int Precision = 15;
    // Fifteen digits hide the noise of binary fractions: a double 0.1 + 0.2 gives "0,3".
    DecimalDigits dec = toDecimal(std::fabs(value), Precision);
    while (dec.digits.size() > 1 && dec.digits.endsWith('0'))
        dec.digits.chop(1);

    QString out;
    if (value < 0)
        out += u'-';
    const QString digits = QString::fromLatin1(dec.digits);
    const int exponent = dec.pointPos - 1;
    // Plain notation covers exponents -5 to 14: 0.00001 gives "0,00001", while 0.000001234 gives
    // "1,234E-6" and 1E15 stays "1E15".
    if (exponent >= Precision || exponent < -5) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += DecimalSeparator + digits.mid(1);
        out += u'E' + QString::number(exponent);
    } else if (dec.pointPos <= 0) {
        out += u'0' + QString(DecimalSeparator) + QString(-dec.pointPos, u'0') + digits;
    } else if (dec.pointPos >= digits.size()) {
        // Puts back the zeros chopped above: 1200 has digits "12" and pointPos 4, so two are
        // added.
        out += digits + QString(dec.pointPos - digits.size(), u'0');
    } else {
        out += digits.left(dec.pointPos) + DecimalSeparator + digits.mid(dec.pointPos);
    }
    return out;
}
