#include "playtrace.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcPlay, "zirrabee.play", QtWarningMsg)

void PlayTrace::mark(const char *step)
{
    if (!lcPlay().isInfoEnabled())
        return;
    // The same clock as CLOCK_MONOTONIC, which the benchmark's own stamps read.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    qCInfo(lcPlay, "%s at %.4f", step, std::chrono::duration<double>(now).count());
}
