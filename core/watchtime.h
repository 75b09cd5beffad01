#pragma once

#include <QString>
#include <QtGlobal>

class LocalStore;
class WatchClock;

// The seconds a title is actually watched, per title and day, added to the LocalStore. Time
// counts while a title is started, the player plays it, its window is visible and the movie is
// not halted at its end. Time is counted in the clock's milliseconds and written in whole
// seconds: the part of a second left over waits for the next flush, and when the title ends
// (start of another, stop) it is rounded to the nearest second. The seconds go to the day the
// clock gives at the moment they are written, so a flush every few seconds keeps what lands on
// the wrong side of midnight that small. A write that fails throws the store's Error; the
// seconds it carried are dropped, so no later write repeats them or fails on them again.
// A new WatchTime is neither playing nor visible. Destroying it writes nothing: call stop()
// first. Plain class for the window's thread; store and clock must outlive it.
class WatchTime
{
public:
    WatchTime(LocalStore &store, const WatchClock &clock);

    // A new movie in the player: what was counted for the previous one is written first. The new
    // movie counts once setPlaying(true) says it plays; the window's visibility carries over.
    // followsFrames: its main timeline reports frames (a Seekable movie), so an end it halts at
    // counts as stopped. Throws Error when writing the previous title's seconds fails; the new
    // title is started all the same.
    void start(const QString &title, bool followsFrames);
    // No movie any more (player closed, program ends): writes what was counted.
    void stop();
    // The player's play/pause state (pause, stop = false).
    void setPlaying(bool playing);
    // The player window shown and not minimised.
    void setVisible(bool visible);
    // A Seekable movie's frame report. After reachedEnd(), a frame other than the last one
    // reported (it looped, or was sought back) sets it counting again.
    void frameShown(int frame);
    // A Seekable movie arrived at its last frame. Ignored for a movie that does not follow
    // frames: no frame report would ever set it counting again.
    void reachedEnd();
    // Writes what was counted so far; the player calls it every few seconds so a killed program
    // loses at most that much. Writes nothing while less than a second is counted. Throws Error
    // when the store's write fails.
    void flush();

    // A Seekable movie halted at its last frame, as reachedEnd() and frameShown() tell.
    bool halted() const { return m_halted; }

private:
    bool counting() const;
    void settle();
    void write(const QString &title, qint64 seconds);

    LocalStore &m_store;
    const WatchClock &m_clock;
    QString m_title;
    bool m_followsFrames = false;
    bool m_playing = false;
    bool m_visible = false;
    bool m_halted = false;
    int m_lastFrame = 0;
    // When the time counted so far was last settled, and what is counted but not yet written.
    qint64 m_settledAt = 0;
    qint64 m_pendingMs = 0;
};
