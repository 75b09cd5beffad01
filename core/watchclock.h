#pragma once

#include <QDate>
#include <QElapsedTimer>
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

// The machine's clocks. The monotonic count (CLOCK_MONOTONIC on Linux) stands still while the
// machine sleeps, so a player left open over a suspend counts none of it.
class SystemWatchClock final : public WatchClock
{
public:
    SystemWatchClock();
    qint64 elapsedMs() const override;
    QDate today() const override;
    QTime timeOfDay() const override;

private:
    QElapsedTimer m_timer;
};
