#pragma once

#include "core/watchclock.h"

#include <QElapsedTimer>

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
