#pragma once

#include <QDateTime>
#include <QString>

// Number and date formatting and conversion with fixed Brazilian conventions
// (thousands ".", decimals ","), whatever the machine's locale.

// Formats value with a digit pattern ("0000", "#,##0.00 ", "###,###,###,###0.0000" ...):
// "0" digit always shown, "#" digit shown when significant, "," groups by three, "." decimal point,
// other characters copied, quoted runs ('...' or "...") copied as they stand. The value is first
// taken to 18 significant digits (nearest, ties to even: what extended precision holds), then
// rounded half away from zero to the pattern's decimals. A negative value that rounds to zero
// shows no sign. An empty pattern, or a value of 1E18 or more, gives floatToStr.
QString formatFloat(const QString& pattern, long double value);

// The platform's general float-to-text conversion (15 significant digits, shortest form, decimal comma).
QString floatToStr(long double value);

// Text to number with the decimal comma. Throws DataSetError
// "'%s' is not a valid floating point value" / "'%s' is not a valid integer value".
long double strToFloat(const QString& text);
qint64 strToInt(const QString& text);

// The platform's time reading: hours ':' minutes [':' seconds], blanks before each part
// skipped, nothing after; hours below 24, minutes and seconds below 60.
// Throws DataSetError "'%s' is not a valid time".
QTime strToTime(const QString& text);

// Dates with "dd/mm/yyyy" and "dd/mm/yyyy hh:nn" (also "hh:nn:ss"); "m" in a time position is minutes.
QString formatDateTime(const QString& pattern, const QDateTime& value);
