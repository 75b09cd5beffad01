#pragma once

#include <QRect>

class QWidget;

// Full screen and back for the player window: framed or full screen, and the
// outer bounds saved when full screen was last entered (none before that).
class FullScreen
{
public:
    // bar: hidden while the movie fills the screen.
    FullScreen(QWidget *window, QWidget *bar);

    // True while the window counts as framed; false at start, before its first showing.
    bool windowed() const { return m_windowed; }
    // The window is shown: framed, whatever its border and bounds.
    void shown() { m_windowed = true; }
    // True while the window is being shown again with another frame: it was visible all along.
    bool reframing() const { return m_reframing; }

    // Frameless, the bar hidden, over the whole primary screen.
    void enter();
    // Back to the saved bounds with the bar shown; a sizeable border counts as
    // framed again, a fixed one leaves windowed() as it was.
    void leave(bool sizeable);

private:
    void setFrameless(bool frameless);

    QWidget *m_window;
    QWidget *m_bar;
    bool m_windowed = false;
    QRect m_savedBounds;
    bool m_boundsSaved = false;
    bool m_reframing = false;
};
