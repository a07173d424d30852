#include "platform/FixedPoint.h"

#include <cmath>
#include <limits>
#include <stdexcept>

qint64 toFixedPoint(double value)
{
    // llrintl rounds in the current mode, which is to nearest with ties to even.
    const long double scaled = static_cast<long double>(value) * 10000.0L;
    constexpr long double Limit = 9223372036854775808.0L; // 2^63
    if (!(scaled >= -Limit && scaled < Limit - 0.5L))
        throw std::overflow_error("Invalid floating point operation");
    return std::llrint(scaled);
}

double fromFixedPoint(qint64 amount)
{
    // Dividing by 10000 rather than multiplying by an inexact 0.0001 gives the nearest double.
    return static_cast<double>(static_cast<long double>(amount) / 10000.0L);
}
