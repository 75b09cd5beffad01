/*
 * Turns one console line from a player page into a checked MovieReport. read keeps only lines that
 * start with the prefix. It parses the JSON after the prefix, looks up the event name and the
 * movie serial, then hands the event's own fields to readFields. The small helpers give nullopt
 * for a value of the wrong type or outside its range. Any such failure drops the whole report with
 * a warning.
 */
#include "moviereport.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxFrames = 65535;
// The least an SWF header can name (8.8 fixed point); below it a time in
// seconds outgrows any integer.
constexpr double MinFrameRate = 1.0 / 256;
constexpr double MaxFrameRate = 1000;
// Flash's rate for a movie that names none.
constexpr double DefaultFrameRate = 12;

// Only a JSON number that is whole and lies in [low, high] passes. The negated test also rejects
// NaN. With a range of 1 to 10, 3.0 gives 3, while 3.5 and 11 give nullopt.
std::optional<int> integerIn(const QJsonValue &value, int low, int high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= low && number <= high) || number != std::floor(number))
        return std::nullopt;
    return int(number);
}

std::optional<QString> text(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<MovieControl::Timeline> timelineNamed(const QJsonValue &value)
{
    using Timeline = MovieControl::Timeline;
    static const QHash<QString, Timeline> names{
        {u"unknown"_s, Timeline::Unknown},
        {u"seekable"_s, Timeline::Seekable},
        {u"actionScript3"_s, Timeline::ActionScript3},
        {u"oneFrame"_s, Timeline::OneFrame},
    };
    const auto found = names.constFind(value.toString());
    if (!value.isString() || found == names.cend())
        return std::nullopt;
    return *found;
}

// Checks the fields of report's event; false when one does not hold.
bool readFields(MovieReport &report, const QJsonObject &object, int totalFrames)
{
    using Event = MovieReport::Event;
    switch (report.event) {
    case Event::Opened:
    case Event::Loaded:
    case Event::End:
        return true;
    case Event::Failed: {
        const auto message = text(object.value("message"_L1));
        report.text = message.value_or(QString());
        return message.has_value();
    }
    case Event::FsCommand: {
        const auto command = text(object.value("command"_L1));
        const auto args = text(object.value("args"_L1));
        report.text = command.value_or(QString());
        report.args = args.value_or(QString());
        return command && args;
    }
    case Event::Timeline: {
        const auto timeline = timelineNamed(object.value("timeline"_L1));
        const auto frames = integerIn(object.value("totalFrames"_L1), 0, MaxFrames);
        // NaN and the infinities come as null out of JSON.stringify.
        const double rate = object.value("frameRate"_L1).toDouble(DefaultFrameRate);
        if (!timeline || !frames)
            return false;
        report.timeline = *timeline;
        report.totalFrames = *frames;
        // A rate that is out of range, 0 among them, also falls back to 12. A rate of 2000 or of
        // 0.001 becomes 12.
        report.frameRate = rate >= MinFrameRate && rate <= MaxFrameRate ? rate : DefaultFrameRate;
        return true;
    }
    case Event::Frame: {
        // The bound is the frame count from the timeline reported before. While that count is 0,
        // low exceeds high and every Frame report is dropped.
        const auto frame = integerIn(object.value("frame"_L1), 1, totalFrames);
        report.frame = frame.value_or(0);
        return frame.has_value();
    }
    }
    // Reached only for an Event value outside the enum's named ones.
    return false;
}

} // namespace

std::optional<MovieReport> MovieReport::read(const QString &line, int totalFrames)
{
    static const auto prefix = "zirrabee:"_L1;
    if (!line.startsWith(prefix))
        return std::nullopt;
    static const QHash<QString, Event> events{
        {u"opened"_s, Event::Opened},     {u"loaded"_s, Event::Loaded}, {u"failed"_s, Event::Failed},
        {u"fscommand"_s, Event::FsCommand}, {u"timeline"_s, Event::Timeline}, {u"frame"_s, Event::Frame},
        {u"end"_s, Event::End},
    };
    QJsonParseError error;
    // Everything after the prefix is parsed; on a parse error, error records it and the checks
    // below fail.
    const QJsonDocument document = QJsonDocument::fromJson(line.sliced(prefix.size()).toUtf8(), &error);
    const QJsonValue name = document.object().value("event"_L1);
    const auto event = events.constFind(name.toString());
    // A page that never went on to a second movie may leave its reports unnumbered.
    const QJsonValue serial = document.object().value("movie"_L1);
    // A serial that is present must be a non-negative integer; any other value drops the report.
    const auto movie = serial.isUndefined() ? std::optional<int>(0)
                                            : integerIn(serial, 0, std::numeric_limits<int>::max());
    MovieReport report;
    // A failure of any check, or of readFields, falls through to the warning.
    if (error.error == QJsonParseError::NoError && name.isString() && event != events.cend() && movie) {
        report.event = *event;
        report.movie = *movie;
        if (readFields(report, document.object(), totalFrames))
            return report;
    }
    // The line may be the movie's, of any length: the start says enough.
    qWarning("A player page sent a report that does not hold, dropped: %s", qPrintable(line.left(200)));
    return std::nullopt;
}
