#pragma once

#include "platform/moviecontrol.h"

#include <QString>

#include <optional>

// One report of a player page to its control, read from a console line
// "zirrabee:" + a JSON object with its "event" and that event's fields. The
// movie's own scripts run in the page and can write such lines too, so every
// field is checked: a report with a field of the wrong type or out of range
// is dropped with a warning; only a frame rate that is no usable number
// (missing, null, 0, out of range) becomes the Flash default instead.
struct MovieReport
{
    enum class Event { Opened, Loaded, Failed, FsCommand, Timeline, Frame, End };

    // Every other console line gives nothing, silently. totalFrames: the
    // frame count of the timeline reported before (0 while none was); a
    // frame must lie within it.
    static std::optional<MovieReport> read(const QString &line, int totalFrames);

    Event event = Event::Loaded;
    // Failed: the message shown. FsCommand: the command and its arguments.
    QString text;
    QString args;
    // Timeline: what the main timeline allows, 0 to 65535 frames (an SWF
    // header's count), 1/256 to 1000 frames a second.
    MovieControl::Timeline timeline = MovieControl::Timeline::Unknown;
    int totalFrames = 0;
    double frameRate = 0;
    // Frame: 1 to the reported count.
    int frame = 0;
    // Which of the page's movies reports, counted from 0; a page goes on
    // from one movie to the next.
    int movie = 0;
};
