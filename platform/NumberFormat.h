#pragma once

#include <QString>

// Numbers to text with fixed Brazilian conventions (thousands ".", decimals ","), whatever the machine's locale.

// Formats value with a digit pattern ("0000", "#,##0.00 ", "###,###,###,###0.0000" ...):
// "0" digit always shown, "#" digit shown when significant, "," groups by three, "." decimal point,
// other characters copied, quoted runs ('...' or "...") copied as they stand. The value is first
// taken to 18 significant digits (nearest, ties to even: what extended precision holds), then
// rounded half away from zero to the pattern's decimals. A negative value that rounds to zero
// shows no sign. An empty pattern, or a value of 1E18 or more, gives floatToStr.
QString formatFloat(const QString& pattern, long double value);

// Our general float-to-text conversion: 15 significant digits, shortest form, decimal comma.
QString floatToStr(long double value);
