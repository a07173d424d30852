#pragma once

#include <QDateTime>

// The program's "now" (the report's run date and time). Tests pin it with setFixed.
class Clock
{
public:
    static QDateTime currentDateTime();

    static void setFixed(const QDateTime& moment);
    static void resetToSystem();
};
