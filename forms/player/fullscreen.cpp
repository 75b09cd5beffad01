#include "fullscreen.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

FullScreen::FullScreen(QWidget *window, QWidget *bar) : m_window(window), m_bar(bar)
{
}

void FullScreen::setFrameless(bool frameless)
{
    // Changing the frame hides the window and the show that brings it back
    // delivers a show event; the window was visible all along, so that one
    // must not count as a showing.
    const bool visible = m_window->isVisible();
    const QScopedValueRollback reframing(m_reframing, true);
    m_window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (visible)
        m_window->show();
}

void FullScreen::enter()
{
    m_savedBounds = m_window->frameGeometry();
    m_boundsSaved = true;
    // The window comes back before it is placed, so the frame it ends up
    // with is the one measured.
    setFrameless(true);
    m_bar->hide();
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    m_windowed = false;
}

void FullScreen::leave(bool sizeable)
{
    if (m_window->windowFlags().testFlag(Qt::FramelessWindowHint))
        setFrameless(false);
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_bar->show();
    // Before full screen was ever entered there are no bounds to go back to:
    // the window keeps its place and size.
    if (m_boundsSaved) {
        const QSize frameExtra = m_window->frameGeometry().size() - m_window->size();
        m_window->move(m_savedBounds.topLeft());
        m_window->resize(m_savedBounds.size() - frameExtra);
    }
    if (sizeable)
        m_windowed = true;
    else
        m_window->setFixedSize(m_window->size());
}
