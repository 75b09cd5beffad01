#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QtGlobal>

// Where watching time comes from: a running count of milliseconds and the date a second counts
// on. Tests drive their own.
class WatchClock
{
public:
    virtual ~WatchClock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual qint64 elapsedMs() const = 0;
    // The local date.
    virtual QDate today() const = 0;
};

// The machine's clocks. The monotonic count (CLOCK_MONOTONIC on Linux) stands still while the
// machine sleeps, so a player left open over a suspend counts none of it.
class SystemWatchClock final : public WatchClock
{
public:
    SystemWatchClock();
    qint64 elapsedMs() const override;
    QDate today() const override;

private:
    QElapsedTimer m_timer;
};
