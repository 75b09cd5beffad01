#pragma once

#include "core/playallowance.h"

#include <QObject>

class FamilyControls;
class MovieOverlay;
class QLabel;
class QTimer;
class QWidget;

// The family's controls in the player window: asks the allowance and shows its answers, the
// one-minute notice over the movie's top edge and, over the whole movie area, why nothing plays.
// The window stops the movie when told to; the notice and the refusal are windows of their own
// titled with their text.
class PlayGuard : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckMs = 1000;
    static constexpr int NoticeMs = 10000;

    // The controls and the clock outlive the guard; area is the movie's, in window.
    PlayGuard(FamilyControls &family, const WatchClock &clock, QWidget *area, QWidget *window);

    // Before a movie starts: false when it may not, with the reason shown.
    bool mayStart();
    // What the controls say now. movieIn: a movie is in the player; atEnd: it arrived at, or
    // halted at, its last frame. True when the movie must stop: the reason is shown. With no
    // movie, a reason shown goes once play is allowed again.
    bool check(bool movieIn, bool atEnd);
    // The movie left the player.
    void movieGone();
    // The player window was just raised: the reason nothing plays goes back over it, which no
    // window manager may do for a tool window.
    void raiseReason();

Q_SIGNALS:
    // Time to call check() again: every CheckMs and whenever the controls change.
    void checkDue();

private:
    void showRefusal(PlayAllowance::Refusal why);

    PlayAllowance m_allowance;
    MovieOverlay *m_refusal = nullptr;
    QLabel *m_refusalText = nullptr;
    MovieOverlay *m_notice = nullptr;
    QTimer *m_timer = nullptr;
};
