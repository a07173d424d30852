#pragma once

#include <QtGlobal>

// Fixed-point amount: a signed 64-bit count of ten-thousandths.
// From a float: ×10000 in extended precision, nearest integer, halves to even. Back: ×0.0001.
qint64 toFixedPoint(double value);
double fromFixedPoint(qint64 amount);

// Quantity × unit price in extended precision, formatted with "0.00" and read back:
// the recorded total of an item proposal.
double roundedTotal(double quantity, double unitPrice);
