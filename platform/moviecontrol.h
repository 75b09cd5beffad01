#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// The movie player as the player window uses it: one movie, set once, and
// the transport commands of the Flash control.
class MovieControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // What the movie's main timeline allows, known once its header is read.
    enum class Timeline {
        Unknown,
        // Its frame can be followed and sought (ActionScript 1 and 2 movies).
        Seekable,
        // An ActionScript 3 movie: its position cannot be read.
        ActionScript3,
        // The main timeline has a single frame.
        OneFrame,
    };
    Q_ENUM(Timeline)

    // Fills the player's area; deleting the MovieControl deletes it.
    virtual QWidget *widget() = 0;
    // True when target is the widget, or a child of it, that receives the
    // mouse over the movie.
    virtual bool isMovieWindow(const QObject *target) const = 0;

    // Set once, right after creation; url is absolute (http...).
    virtual void setMovie(const QString &url) = 0;
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual void Rewind() = 0;
    virtual void Stop() = 0;
    // One frame back or forward on the main timeline, then halted.
    virtual void Back() = 0;
    virtual void Forward() = 0;
    // 0 (silent) to 100 (full); holds for the control's movie from its very
    // first sound, whether given before or after setMovie.
    virtual void setVolume(int percent) = 0;
    // Goes to frame (1-based) of a Seekable main timeline, playing on if it
    // played and halted if it was halted; ignored for other timelines.
    virtual void seek(int frame) = 0;

Q_SIGNALS:
    // The movie's header is read: its frame count and rate, and what its
    // main timeline allows.
    void timelineKnown(MovieControl::Timeline timeline, int totalFrames, double frameRate);
    // A Seekable main timeline shows frame (1-based): sent when the frame
    // changes, a few times a second at most while playing, and after every
    // seek and frame step.
    void frameChanged(int frame);
    // A Seekable main timeline, while playing, has arrived at its last frame:
    // it halts there or goes on to loop. Sent once per arrival.
    void reachedEnd();
    // The movie opened a page of the site (http or https on the site's
    // host), in its own window or another; the player plays on. Its links
    // anywhere else open nothing.
    void linkOpened(const QUrl &url);
};

// Makes the movie controls; the player window replaces its control per movie.
class MovieControlFactory
{
public:
    virtual ~MovieControlFactory() = default;
    // Throws Error when no control can be made; the caller owns the result.
    virtual MovieControl *create(QWidget *parent) = 0;
};
