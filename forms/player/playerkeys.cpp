/*
 * Filters every event of the application. Clicks decide whether the movie or the player owns the
 * keys, and focus changes note what Tab reached. Key presses and releases in the player window go
 * to playerKey, which turns Space, Left and Right into signals or sends Tab out of the movie
 * through leaveMovie. Keys are left alone while the movie holds them or a popup is open. Returning
 * true swallows the event before its widget sees it.
 */
#include "playerkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

PlayerKeys::PlayerKeys(QWidget *player, QWidget *bar, MovieTest isMovie)
    : QObject(player), m_player(player), m_bar(bar), m_isMovie(std::move(isMovie))
{
}

PlayerKeys::~PlayerKeys()
{
    // Removes itself from the application's filters so that no later event reaches a destroyed
    // filter.
    qApp->removeEventFilter(this);
}

// Widget deliveries only: the window system's delivery to the top-level
// QWindow comes first and hands the event on to the focused widget.
bool PlayerKeys::inPlayer(const QObject *target) const
{
    return target->isWidgetType() && static_cast<const QWidget *>(target)->window() == m_player;
}

bool PlayerKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press on any movie widget hands it the keys, and one on the bar or inside it takes
        // them back; a press anywhere else changes nothing.
        if (inPlayer(watched)) {
            if (m_isMovie(watched))
                m_movieHasKeys = true;
            else if (m_bar == watched || m_bar->isAncestorOf(static_cast<QWidget *>(watched)))
                m_movieHasKeys = false;
        }
        break;
    case QEvent::WindowActivate:
        if (watched == m_player)
            m_movieHasKeys = false;
        break;
    case QEvent::FocusIn:
        if (inPlayer(watched)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Any other focus reason, such as activation or a click, clears it, so Space then acts
            // as play/pause even on a button.
            m_tabbedTo = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ? watched : nullptr;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (inPlayer(watched) && !m_movieHasKeys && QApplication::activePopupWidget() == nullptr)
            return playerKey(watched, event);
        break;
    default:
        break;
    }
    return false;
}

bool PlayerKeys::playerKey(const QObject *target, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    // Combinations with Alt, Control or Meta stay with their widget.
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const int code = key->key();
    // The web engine keeps Tab inside the movie's page.
    if ((code == Qt::Key_Tab || code == Qt::Key_Backtab) && m_isMovie(target)) {
        if (event->type() == QEvent::KeyPress)
            leaveMovie(code == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (code != Qt::Key_Space && code != Qt::Key_Left && code != Qt::Key_Right)
        return false;
    // A button the window's activation focused is not one the keyboard chose.
    if (code == Qt::Key_Space && target == m_tabbedTo && qobject_cast<const QAbstractButton *>(target))
        return false;
    // The release goes with its press: the movie sees neither.
    if (event->type() == QEvent::KeyRelease)
        return true;
    if (code == Qt::Key_Space) {
        // A held Space would flicker between play and pause.
        if (!key->isAutoRepeat())
            Q_EMIT playPause();
    } else if (code == Qt::Key_Left) {
        Q_EMIT stepBack();
    } else {
        Q_EMIT stepForward();
    }
    return true;
}

void PlayerKeys::leaveMovie(bool forward)
{
    QWidget *const end = forward ? m_firstControl : m_lastControl;
    if (!end)
        return;
    QWidget *next = end;
    // Walks the focus chain from the chosen end, at most once round, to the first widget that is
    // in this window, outside the movie, reachable by Tab, visible and enabled; with none found
    // the focus stays where it is.
    do {
        if (next->window() == m_player && !m_isMovie(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible()
            && next->isEnabled()) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    } while (next != end);
}
