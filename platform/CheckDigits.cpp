#include "platform/CheckDigits.h"

#include "platform/NumberParse.h"
#include "platform/Trim.h"

#include <array>

namespace {

// Every character is read before any is judged, so a stray character raises the conversion
// error even where an earlier check digit would already have failed.
template<std::size_t N>
std::array<int, N> digitsOf(const QString& text)
{
    std::array<int, N> digits {};
    for (std::size_t k = 0; k < N; ++k)
        digits[k] = int(strToInt(QString(text.at(qsizetype(k)))));
    return digits;
}

} // namespace

bool validaCNPF(QString text)
{
    text.remove(u'.');
    text.remove(u'-');
    const QString core = trimBlanks(text);
    if (core == QLatin1String("00000000000"))
        return false;
    if (core.isEmpty())
        return true;
    if (text.size() != 11)
        return false;

    const auto d = digitsOf<11>(text);
    int sum1 = 0;
    for (int k = 0; k < 9; ++k)
        sum1 += (k + 1) * d[k];
    int r1 = sum1 % 11;
    // This formulation of the published rule needs a correction when the first remainder is 10.
    int correction = 0;
    if (r1 == 10) {
        r1 = 0;
        correction = 9;
    }
    if (r1 != d[9])
        return false;

    int sum2 = correction;
    for (int k = 0; k < 9; ++k)
        sum2 += (9 - k) * d[k];
    int r2 = sum2 % 11;
    if (r2 == 10)
        r2 = 0;
    return r2 == d[10];
}

bool validaCNPJ(QString text)
{
    text.remove(u'.');
    text.remove(u'-');
    text.remove(u' ');
    const QString core = trimBlanks(text);
    if (core == QLatin1String("00000000000000"))
        return false;
    if (core.isEmpty())
        return true;
    if (text.size() != 14)
        return false;

    const auto d = digitsOf<14>(text);
    static constexpr char Weights[] = "5432987654326543298765432";
    auto weight = [](int k) { return Weights[k] - '0'; };
    auto checkDigit = [](int sum) {
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };

    int sum1 = 0;
    for (int k = 0; k < 12; ++k)
        sum1 += d[k] * weight(k);
    const int k1 = checkDigit(sum1);
    if (k1 != d[12])
        return false;

    int sum2 = k1 * weight(24);
    for (int k = 0; k < 12; ++k)
        sum2 += d[k] * weight(12 + k);
    return checkDigit(sum2) == d[13];
}
