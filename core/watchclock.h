#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

// Where watching time comes from: a running count of milliseconds, the date a second counts on
// and the local time of day that bedtime is read against. Tests drive their own.
class WatchClock
{
public:
    virtual ~WatchClock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual qint64 elapsedMs() const = 0;
    // The local date.
    virtual QDate today() const = 0;
    // The local time of day.
    virtual QTime timeOfDay() const = 0;
};
