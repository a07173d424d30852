#pragma once

#include <QString>
#include <QtGlobal>

// Text to number with the decimal comma, whatever the machine's locale. Throws DataSetError
// "'%s' is not a valid floating point value" / "'%s' is not a valid integer value".
long double strToFloat(const QString& text);
qint64 strToInt(const QString& text);
