/*
 * Stands in for the movie player. Each command adds a line to calls and setVolume keeps the last
 * percent, while tellTimeline, showFrame, arriveAtEnd and openLink emit the matching signals so a
 * test can play the movie's side. FakeMovieFactory::create builds these controls and adds each to
 * created, or throws Error when failCreate is set.
 */
#include "fakemovie.h"

#include "core/error.h"

#include <QWidget>

using namespace Qt::Literals::StringLiterals;

// The widget shares the control's parent rather than being the control's child, so the destructor
// deletes it itself.
FakeMovieControl::FakeMovieControl(QWidget *parent) : MovieControl(parent), m_widget(new QWidget(parent))
{
    m_widget->setObjectName(u"fakeMovieWidget"_s);
}

FakeMovieControl::~FakeMovieControl()
{
    // If the parent already destroyed the widget, the QPointer is null and this delete does
    // nothing.
    delete m_widget;
}

QWidget *FakeMovieControl::widget()
{
    return m_widget;
}

// Walks up the parent chain from target, so the widget itself or any widget inside it counts, and
// a null target gives false.
bool FakeMovieControl::isMovieWindow(const QObject *target) const
{
    for (const QObject *o = target; o; o = o->parent()) {
        if (o == m_widget)
            return true;
    }
    return false;
}

void FakeMovieControl::setMovie(const QString &url)
{
    calls << u"Movie "_s + url;
}

void FakeMovieControl::Play()
{
    calls << u"Play"_s;
}

void FakeMovieControl::StopPlay()
{
    calls << u"StopPlay"_s;
}

void FakeMovieControl::Rewind()
{
    calls << u"Rewind"_s;
}

void FakeMovieControl::Stop()
{
    calls << u"Stop"_s;
}

void FakeMovieControl::Back()
{
    calls << u"Back"_s;
}

void FakeMovieControl::Forward()
{
    calls << u"Forward"_s;
}

void FakeMovieControl::setVolume(int percent)
{
    volume = percent;
}

void FakeMovieControl::seek(int frame)
{
    calls << u"Seek "_s + QString::number(frame);
}

void FakeMovieControl::tellTimeline(Timeline timeline, int totalFrames, double frameRate)
{
    Q_EMIT timelineKnown(timeline, totalFrames, frameRate);
}

void FakeMovieControl::showFrame(int frame)
{
    Q_EMIT frameChanged(frame);
}

void FakeMovieControl::arriveAtEnd()
{
    Q_EMIT reachedEnd();
}

void FakeMovieControl::openLink(const QUrl &url)
{
    Q_EMIT linkOpened(url);
}

MovieControl *FakeMovieFactory::create(QWidget *parent)
{
    // Throws before anything is allocated, so created gains no entry for a failed call.
    if (failCreate)
        throw Error(u"fake movie factory: no movie player available"_s);
    auto *control = new FakeMovieControl(parent);
    created << control;
    return control;
}
