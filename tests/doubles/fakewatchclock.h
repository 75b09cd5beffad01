#pragma once

#include "core/watchclock.h"

// A watching clock that moves only when the test says so.
class FakeWatchClock final : public WatchClock
{
public:
    qint64 elapsedMs() const override { return m_ms; }
    QDate today() const override { return m_day; }
    QTime timeOfDay() const override { return m_time; }

    void wait(qint64 ms) { m_ms += ms; }
    void nextDay() { m_day = m_day.addDays(1); }
    void setTimeOfDay(QTime time) { m_time = time; }

private:
    qint64 m_ms = 1'000'000;
    QDate m_day{2026, 12, 13};
    QTime m_time{15, 0};
};
