/*
 * Wraps the allowance in two overlays over the movie area: a whole-area refusal naming the reason,
 * and a top-edge one-minute notice shown for NoticeMs. A repeating timer and each change of the
 * family controls emit checkDue to ask for check() again. check asks the allowance about the
 * playing movie, and mayStart is asked before a movie begins. A refusal stays wanted until
 * mayStart finds play allowed.
 */
#include "playguard.h"

#include "core/familycontrols.h"
#include "forms/formsupport.h"
#include "forms/player/movieoverlay.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString noticeTitle()
{
    return PlayGuard::tr("还有一分钟");
}

QString refusalText(PlayAllowance::Refusal why)
{
    // Bedtime has its own text; every other refusal shares one.
    return why == PlayAllowance::Refusal::Bedtime ? PlayGuard::tr("现在是休息时间")
                                                  : PlayGuard::tr("今天的动画时间到了");
}

QLabel *textIn(MovieOverlay *overlay, const char *name, const QString &text)
{
    auto *layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(12, 6, 12, 6);
    auto *label = FormSupport::named(new QLabel(text, overlay), name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

} // namespace

PlayGuard::PlayGuard(FamilyControls &family, const WatchClock &clock, QWidget *area, QWidget *window)
    : QObject(window)
    , m_allowance(family, clock)
    , m_refusal(new MovieOverlay(area, window, MovieOverlay::Place::Whole))
    , m_notice(new MovieOverlay(area, window, MovieOverlay::Place::TopEdge))
    , m_timer(new QTimer(this))
{
    m_refusal->setObjectName(QStringLiteral("playRefusal"));
    m_refusalText = textIn(m_refusal, "playRefusalText", QString());
    m_notice->setObjectName(QStringLiteral("timeNotice"));
    m_notice->setWindowTitle(noticeTitle());
    // One line: a wrapping label takes the narrowest size it can.
    textIn(m_notice, "timeNoticeText", tr("还有一分钟，今天的动画时间就到了"))->setWordWrap(false);

    m_timer->setInterval(CheckMs);
    connect(m_timer, &QTimer::timeout, this, &PlayGuard::checkDue);
    connect(&family, &FamilyControls::changed, this, &PlayGuard::checkDue);
    m_timer->start();
}

bool PlayGuard::mayStart()
{
    const PlayAllowance::Refusal why = m_allowance.refusal();
    if (why == PlayAllowance::Refusal::None) {
        m_refusal->dismiss();
        return true;
    }
    showRefusal(why);
    return false;
}

bool PlayGuard::check(bool movieIn, bool atEnd)
{
    if (!movieIn) {
        // Without a movie, a refusal that is shown is removed through mayStart once the allowance
        // has no objection; with none shown, nothing is asked.
        if (m_refusal->isWanted())
            mayStart();
        return false;
    }
    const PlayAllowance::Step step = m_allowance.whilePlaying(atEnd);
    // The notice can come up in the same step as a stop; showRefusal then dismisses it.
    if (step.notice)
        m_notice->showOver(NoticeMs);
    if (step.stop == PlayAllowance::Refusal::None)
        return false;
    showRefusal(step.stop);
    return true;
}

void PlayGuard::movieGone()
{
    m_allowance.movieGone();
}

void PlayGuard::raiseReason()
{
    if (m_refusal->isVisible())
        m_refusal->raise();
}

void PlayGuard::showRefusal(PlayAllowance::Refusal why)
{
    m_notice->dismiss();
    const QString text = refusalText(why);
    // The title holds the text shown, so a refusal already up for the same reason is left
    // untouched on each check instead of being set and shown again.
    if (m_refusal->isWanted() && m_refusal->windowTitle() == text)
        return;
    m_refusalText->setText(text);
    m_refusal->setWindowTitle(text);
    m_refusal->showOver();
}
