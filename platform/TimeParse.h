#pragma once

#include <QString>
#include <QTime>

// Our time syntax: hours ':' minutes [':' seconds], blanks before each part
// skipped, nothing after; hours below 24, minutes and seconds below 60.
// Throws DataSetError "'%s' is not a valid time".
QTime strToTime(const QString& text);
