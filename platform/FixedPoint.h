#pragma once

#include <QtGlobal>

// Fixed-point amount: a signed 64-bit count of ten-thousandths.
// From a float: ×10000 in extended precision, nearest integer, halves to even. Back: ×0.0001.
// A value beyond the 64-bit range throws std::overflow_error.
qint64 toFixedPoint(double value);
double fromFixedPoint(qint64 amount);

// Quantity × unit price in extended precision, formatted with "0.00" and read back:
// the recorded total of an item proposal. Pass the factors as strToFloat returns them
// (extended): narrowed to double first, 3 × 0,345 would give 1,03 instead of 1,04.
double roundedTotal(long double quantity, long double unitPrice);
