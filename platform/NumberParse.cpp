#include "platform/NumberParse.h"

#include "platform/DataSetError.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

[[noreturn]] void throwInvalid(const QString& text, const char* kind)
{
    throw DataSetError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

// Our float syntax: blanks, sign, digits, one decimal comma, an exponent,
// blanks. Builds the C form of the number for from_chars, which never looks at the locale.
bool parseFloat(const QString& text, long double& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype k) { return k < n ? text.at(k) : QChar(); };
    while (at(i) == u' ')
        ++i;

    std::string c;
    if (at(i) == u'-' || at(i) == u'+') {
        if (at(i) == u'-')
            c += '-';
        ++i;
    }
    std::string intDigits;
    std::string fracDigits;
    while (isDigit(at(i)))
        intDigits += char(text.at(i++).unicode());
    bool comma = false;
    if (at(i) == u',') {
        comma = true;
        ++i;
        while (isDigit(at(i)))
            fracDigits += char(text.at(i++).unicode());
    }
    if (intDigits.empty() && fracDigits.empty() && !comma)
        return false;
    c += intDigits.empty() ? "0" : intDigits;
    if (!fracDigits.empty())
        c += '.' + fracDigits;

    if (at(i) == u'E' || at(i) == u'e') {
        ++i;
        std::string exponent = "e";
        if (at(i) == u'-' || at(i) == u'+')
            exponent += char(text.at(i++).unicode());
        if (!isDigit(at(i)))
            return false;
        while (isDigit(at(i)))
            exponent += char(text.at(i++).unicode());
        c += exponent;
    }
    while (at(i) == u' ')
        ++i;
    if (i != n)
        return false;

#ifdef __MINGW32__
    // MinGW's libstdc++ reads a long double with from_chars only to double precision, which decides ties
    // differently ("1,005" would round to 1,00); the runtime's own strtold reads all 64 bits. The C
    // locale, whose point is '.', is the one a Qt program keeps on Windows.
    errno = 0;
    char* end = nullptr;
    value = __mingw_strtold(c.c_str(), &end);
    return errno != ERANGE && end == c.c_str() + c.size();
#else
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
    return ec == std::errc() && end == c.data() + c.size();
#endif
}

} // namespace

long double strToFloat(const QString& text)
{
    long double value = 0;
    if (!parseFloat(text, value))
        throwInvalid(text, "floating point");
    return value;
}

// Our integer syntax: leading blanks, a sign, decimal digits, or hexadecimal
// after '$' or "0x"; nothing may follow.
qint64 strToInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    int base = 10;
    if (i < n && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        throwInvalid(text, "integer");

    // Accumulate negatively so that the most negative value fits.
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    qint64 acc = 0;
    for (; i < n; ++i) {
        const int digit = QChar(text.at(i)).digitValue();
        const char16_t u = text.at(i).unicode();
        int d = -1;
        if (u < 128 && digit >= 0)
            d = digit;
        else if (base == 16 && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d < 0 || d >= base || acc < (Min + d) / base)
            throwInvalid(text, "integer");
        acc = acc * base - d;
    }
    if (!negative && acc == Min)
        throwInvalid(text, "integer");
    return negative ? acc : -acc;
}
