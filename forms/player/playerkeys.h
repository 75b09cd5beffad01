#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Space, Left and Right in the player window: play/pause and the frame steps,
// wherever the keyboard focus is in the window, the movie's view included
// (the view holds the focus as soon as the movie shows), except that Space
// presses a bar button that Tab has reached; Tab and Shift+Tab leave the movie
// for the bar. A game needs those keys itself: a click into the movie hands the
// keyboard to the movie until a click on the bar, the window's next activation
// or the next movie gives it back. Keys the player takes do not reach the movie.
class PlayerKeys : public QObject
{
    Q_OBJECT

public:
    using MovieTest = std::function<bool(const QObject *)>;

    // Works as an event filter of the application. isMovie tells the movie's
    // own widgets; bar is the part of the window whose click gives the keys back.
    PlayerKeys(QWidget *player, QWidget *bar, MovieTest isMovie);
    ~PlayerKeys() override;

    // Where Tab and Shift+Tab go from the movie: the window's first and last controls in Tab
    // order. The web engine would keep both keys inside the movie's page.
    void setControlEnds(QWidget *first, QWidget *last)
    {
        m_firstControl = first;
        m_lastControl = last;
    }
    // A new movie starts with the keys at the player.
    void takeBack() { m_movieHasKeys = false; }
    bool movieHasKeys() const { return m_movieHasKeys; }

Q_SIGNALS:
    void playPause();
    void stepBack();
    void stepForward();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inPlayer(const QObject *target) const;
    // Acts on a key the player takes; true when it is one.
    bool playerKey(const QObject *target, QEvent *event);
    // Tab or Shift+Tab from the movie: to the first or the last control that takes the focus.
    void leaveMovie(bool forward);

    QWidget *m_player;
    QWidget *m_bar;
    MovieTest m_isMovie;
    bool m_movieHasKeys = false;
    // The widget of the player that Tab or Shift+Tab focused last, while it keeps the focus.
    const QObject *m_tabbedTo = nullptr;
    QWidget *m_firstControl = nullptr;
    QWidget *m_lastControl = nullptr;
};
