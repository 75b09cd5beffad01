/*
 * Collects watching time by settling elapsed clock milliseconds into m_pendingMs at every state
 * change. Only spans during which counting() held are counted, and whole seconds are written to
 * the store.
 */
#include "core/watchtime.h"

#include "core/localstore.h"
#include "core/watchclock.h"

#include <utility>

WatchTime::WatchTime(LocalStore &store, const WatchClock &clock)
    : m_store(store), m_clock(clock), m_settledAt(clock.elapsedMs())
{
}

void WatchTime::start(const QString &title, bool followsFrames)
{
    // Settling first charges the old title for the time up to now, under the old state, before
    // that state is reset.
    settle();
    const QString previous = std::exchange(m_title, title);
    // Pending time is taken and zeroed before the write, so a throwing write drops it. Rounding:
    // 1,499 ms gives 1 second, and 1,500 ms gives 2.
    const qint64 seconds = (std::exchange(m_pendingMs, 0) + 500) / 1000;
    m_followsFrames = followsFrames;
    m_playing = false;
    m_halted = false;
    m_lastFrame = 0;
    // Written last, so the new title is already started when the store throws.
    write(previous, seconds);
}

void WatchTime::stop()
{
    start(QString(), false);
}

void WatchTime::setPlaying(bool playing)
{
    settle();
    m_playing = playing;
}

void WatchTime::setVisible(bool visible)
{
    settle();
    m_visible = visible;
}

void WatchTime::frameShown(int frame)
{
    settle();
    if (frame != m_lastFrame)
        m_halted = false;
    m_lastFrame = frame;
}

void WatchTime::reachedEnd()
{
    settle();
    if (m_followsFrames)
        m_halted = true;
}

void WatchTime::flush()
{
    settle();
    // Only whole seconds go out: 2,700 ms writes 2 and keeps 700 for later.
    const qint64 seconds = m_pendingMs / 1000;
    m_pendingMs -= seconds * 1000;
    write(m_title, seconds);
}

bool WatchTime::counting() const
{
    return !m_title.isEmpty() && m_playing && m_visible && !m_halted;
}

// Adds the time since the last state change when it counted; called before every change.
void WatchTime::settle()
{
    const qint64 now = m_clock.elapsedMs();
    // A span counts under the state that held during it, which is why every setter settles before
    // it changes anything.
    if (counting())
        m_pendingMs += now - m_settledAt;
    m_settledAt = now;
}

void WatchTime::write(const QString &title, qint64 seconds)
{
    if (seconds > 0)
        m_store.addWatchedSeconds(title, m_clock.today(), int(seconds));
}
