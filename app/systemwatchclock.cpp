/*
 * Gives the wall-clock date and time, and milliseconds counted from construction by a timer
 * started there.
 */
#include "app/systemwatchclock.h"

SystemWatchClock::SystemWatchClock()
{
    m_timer.start();
}

qint64 SystemWatchClock::elapsedMs() const
{
    return m_timer.elapsed();
}

QDate SystemWatchClock::today() const
{
    return QDate::currentDate();
}

QTime SystemWatchClock::timeOfDay() const
{
    return QTime::currentTime();
}
