/*
 * Keeps a tool window over the area. showOver and dismiss set whether it is wanted. follow places
 * it or hides it, and it runs from those two and from every move, resize, show, hide or state
 * change of the area or its window. The single-shot timer ends a timed showing through dismiss.
 */
#include "movieoverlay.h"

#include <QEvent>
#include <QTimer>

MovieOverlay::MovieOverlay(QWidget *area, QWidget *window, Place place)
    : QFrame(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_area(area)
    , m_place(place)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_StyledBackground);
    // The player keeps the keyboard and stays the active window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MovieOverlay::dismiss);
    m_area->installEventFilter(this);
    window->installEventFilter(this);
}

void MovieOverlay::showOver(int ms)
{
    m_wanted = true;
    if (ms > 0)
        m_timer->start(ms);
    else
        m_timer->stop();
    follow();
}

void MovieOverlay::dismiss()
{
    m_wanted = false;
    m_timer->stop();
    hide();
}

void MovieOverlay::follow()
{
    // Wanted is kept while the overlay is hidden, so it comes back once the area shows again or
    // the window is restored.
    if (!m_wanted || !m_area->isVisible() || m_area->window()->isMinimized()) {
        hide();
        return;
    }
    const QPoint topLeft = m_area->mapToGlobal(QPoint(0, 0));
    if (m_place == Place::Whole) {
        setGeometry(QRect(topLeft, m_area->size()));
    } else {
        adjustSize();
        // Centred: an area 400 wide and an overlay 100 wide give x = left + 150.
        const int x = topLeft.x() + (m_area->width() - width()) / 2;
        move(x, m_place == Place::TopEdge ? topLeft.y() : topLeft.y() + m_area->height() - height());
    }
    show();
    raise();
}

bool MovieOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        follow();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
