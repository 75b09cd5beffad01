/*
 * Turns the left-button events on one list's viewport into clicked and doubleClicked signals, as
 * an event filter parented to the view so it dies with it. m_doubleClicked carries over from a
 * double-click to the release that follows it, so that release emits nothing. A right-button press
 * is swallowed, while other right-button events pass through.
 */
#include "listclicks.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>

ListClicks *ListClicks::watch(QAbstractScrollArea *view)
{
    return new ListClicks(view);
}

ListClicks::ListClicks(QAbstractScrollArea *view)
    : QObject(view)
{
    view->viewport()->installEventFilter(this);
}

bool ListClicks::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);

    // Returning true keeps the press from the view, so its selection stays put; the right release
    // and double-click still reach it.
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton)
        return true;
    if (mouse->button() != Qt::LeftButton)
        return false;

    if (type == QEvent::MouseButtonPress) {
        // An error box opened by the double-click takes the release that
        // ends it; the next press starts a click either way.
        m_doubleClicked = false;
    } else if (type == QEvent::MouseButtonDblClick) {
        m_doubleClicked = true;
        Q_EMIT doubleClicked();
    } else if (m_doubleClicked) {
        m_doubleClicked = false;
    } else {
        Q_EMIT clicked();
    }
    // Left events are only observed, never consumed, so the view still selects rows as usual.
    return false;
}
