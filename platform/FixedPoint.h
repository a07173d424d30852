#pragma once

#include <QtGlobal>

// Fixed-point amount: a signed 64-bit count of ten-thousandths.
// From a float: ×10000 in extended precision, nearest integer, halves to even. Back: ×0.0001.
// A value beyond the 64-bit range throws std::overflow_error.
qint64 toFixedPoint(double value);
double fromFixedPoint(qint64 amount);
