/*
 * Gives the pinned moment while a valid one is set, otherwise the system time; an invalid
 * QDateTime means "not pinned".
 */
#include "platform/Clock.h"

namespace {
QDateTime& fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::currentDateTime()
{
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment)
{
    fixedMoment() = moment;
}

void Clock::resetToSystem()
{
    fixedMoment() = QDateTime();
}
