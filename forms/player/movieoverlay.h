#pragma once

#include <QFrame>

class QTimer;

// A frameless window of its own over a part of the movie area: the movie's web view draws over
// every widget beside it. It keeps to its place while the player window moves, resizes and
// hides, and leaves the keyboard and the activation to the player.
class MovieOverlay : public QFrame
{
    Q_OBJECT

public:
    enum class Place {
        // Centred on the area's top or bottom edge, at its own size.
        TopEdge,
        BottomEdge,
        // Covering the whole area.
        Whole,
    };

    // Lies over area, a widget of window.
    MovieOverlay(QWidget *area, QWidget *window, Place place);

    // Shown whenever the area is in view, for ms or, with 0, until dismissed.
    void showOver(int ms = 0);
    void dismiss();
    // Shown, or waiting for the area to come into view.
    bool isWanted() const { return m_wanted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_area = nullptr;
    Place m_place;
    bool m_wanted = false;
    QTimer *m_timer = nullptr;
};
