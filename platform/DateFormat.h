#pragma once

#include <QDateTime>
#include <QString>

// Dates with "dd/mm/yyyy" and "dd/mm/yyyy hh:nn" (also "hh:nn:ss"); "m" in a time position is minutes. Month and
// day names are Portuguese, whatever the machine's locale.
QString formatDateTime(const QString& pattern, const QDateTime& value);
