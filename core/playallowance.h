#pragma once

#include <QDate>
#include <QtGlobal>

#include <optional>

class FamilyControls;
class WatchClock;

// What the family's controls let the player do, asked before a movie starts and every second
// or so while one is in the player. When the daily time runs out the cartoon playing may
// finish: it plays on until it arrives at its end, or for FinishingMs at most, then it stops.
// Bedtime stops it at once. The one-minute notice is due once each time the daily time enters
// its last minute: once a day, and once more after a parent added time. Time left is read from
// the store, which the player keeps current by writing the seconds watched every few seconds.
// Plain class for the window's thread; the controls and the clock must outlive it.
class PlayAllowance
{
public:
    static constexpr qint64 FinishingMs = 5 * 60 * 1000;

    // Why nothing may play now; None when it may.
    enum class Refusal { None, TimeUp, Bedtime };

    PlayAllowance(const FamilyControls &family, const WatchClock &clock);

    // Before a movie starts, and while nothing plays: whether it may.
    Refusal refusal() const;

    struct Step
    {
        // The movie must stop now, and why.
        Refusal stop = Refusal::None;
        // The one-minute notice is due.
        bool notice = false;
    };
    // A movie is in the player. atEnd: it arrived at, or halted at, its last frame.
    Step whilePlaying(bool atEnd);
    // The movie left the player: a finishing one is over.
    void movieGone();

    // Whether the playing movie is being allowed to finish.
    bool finishing() const { return m_finishingSince.has_value(); }

private:
    const FamilyControls &m_family;
    const WatchClock &m_clock;
    std::optional<qint64> m_finishingSince;
    // The day the notice was given, while the daily time is still in its last minute.
    std::optional<QDate> m_noticeDay;
};
