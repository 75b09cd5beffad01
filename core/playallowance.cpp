/*
 * Turns the family controls' verdict into what the player may do. refusal() answers before a movie
 * starts. whilePlaying() is polled while a movie is in the player and keeps two pieces of state:
 * when the finishing grace began, and the day the one-minute notice was given. movieGone() ends
 * any grace.
 */
#include "core/playallowance.h"

#include "core/familycontrols.h"
#include "core/watchclock.h"

using Verdict = FamilyControls::Verdict;

PlayAllowance::PlayAllowance(const FamilyControls &family, const WatchClock &clock)
    : m_family(family), m_clock(clock)
{
}

PlayAllowance::Refusal PlayAllowance::refusal() const
{
    // Play and LastMinute both let a movie start.
    switch (m_family.verdict()) {
    case Verdict::Bedtime:
        return Refusal::Bedtime;
    case Verdict::TimeUp:
        return Refusal::TimeUp;
    case Verdict::Play:
    case Verdict::LastMinute:
        break;
    }
    return Refusal::None;
}

PlayAllowance::Step PlayAllowance::whilePlaying(bool atEnd)
{
    const Verdict verdict = m_family.verdict();
    // Leaving the last minute (the time ran out, a parent added some, a new day) lets the notice
    // come again when the time runs down next.
    const QDate today = m_clock.today();
    if (verdict != Verdict::LastMinute || m_noticeDay != today)
        m_noticeDay.reset();
    switch (verdict) {
    case Verdict::Bedtime:
        m_finishingSince.reset();
        return {Refusal::Bedtime, false};
    case Verdict::TimeUp: {
        const qint64 now = m_clock.elapsedMs();
        // The grace begins at the first step that sees TimeUp.
        if (!m_finishingSince)
            m_finishingSince = now;
        // If TimeUp is first seen at 100000 ms, the movie stops at 400000 ms, or sooner when it
        // reaches its end.
        if (atEnd || now - *m_finishingSince >= FinishingMs) {
            m_finishingSince.reset();
            return {Refusal::TimeUp, false};
        }
        return {};
    }
    case Verdict::LastMinute:
        m_finishingSince.reset();
        // While m_noticeDay is set, the notice is not repeated.
        if (m_noticeDay)
            return {};
        m_noticeDay = today;
        return {Refusal::None, true};
    case Verdict::Play:
        break;
    }
    m_finishingSince.reset();
    return {};
}

void PlayAllowance::movieGone()
{
    // A later TimeUp then starts a new grace instead of continuing the old one.
    m_finishingSince.reset();
}
