// Hostile reports from a player page: the page runs the movie's scripts, which can write any
// console line the page writes. Every field of every report is checked before it reaches a signal.
#include "platform/moviereport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Data-driven test of MovieReport::read: each row gives a console line and the frame count of the
// earlier timeline, and names the one-line description expected back and whether exactly one
// warning is expected.
class tst_MovieReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
};

namespace {

// What a report's event says, in one line.
QString describeEvent(const MovieReport &report)
{
    using Event = MovieReport::Event;
    // Each event maps to a fixed word plus its own fields. The timeline rows expect the QVariant
    // conversion to give the enumerator's name, as in "Seekable".
    switch (report.event) {
    case Event::Opened:
        return u"opened"_s;
    case Event::Loaded:
        return u"loaded"_s;
    case Event::Failed:
        return u"failed "_s + report.text;
    case Event::FsCommand:
        return u"fscommand %1(%2)"_s.arg(report.text, report.args);
    case Event::Timeline:
        return u"timeline %1, %2 frames at %3"_s.arg(QVariant::fromValue(report.timeline).toString())
            .arg(report.totalFrames)
            .arg(report.frameRate);
    case Event::Frame:
        return u"frame %1"_s.arg(report.frame);
    case Event::End:
        return u"end"_s;
    }
    // Reached only for a value outside the enumerators handled above.
    return u"?"_s;
}

// What a report says, in one line, with the page's movie after the first;
// "nothing" when there is none.
QString describe(const std::optional<MovieReport> &report)
{
    // An empty optional means read dropped the line. It prints as "nothing", the word that row()
    // ties to an expected warning.
    if (!report)
        return u"nothing"_s;
    // A movie of 0 adds no suffix. So {"event":"opened","movie":1} gives "opened of movie 1", and
    // a report with no movie field gives just the event word.
    return describeEvent(*report) + (report->movie ? u" of movie %1"_s.arg(report->movie) : QString());
}

// Shared with read(): the count is reset for each row, and the previous handler is kept so it can
// be chained to and put back.
int s_warnings = 0;
QtMessageHandler s_previous = nullptr;

// Counts warnings, then hands every message on to the previous handler so the test output still
// shows it.
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only QtWarningMsg counts. Debug, info and critical messages pass through uncounted.
    if (type == QtWarningMsg)
        ++s_warnings;
    s_previous(type, context, message);
}

} // namespace

void tst_MovieReports::read_data()
{
    // The whole console line, prefix included.
    QTest::addColumn<QString>("line");
    // The frame count of the timeline reported before.
    QTest::addColumn<int>("totalFrames");
    // The text describe() makes of read's result.
    QTest::addColumn<QString>("result");
    // Whether exactly one warning is expected while reading.
    QTest::addColumn<bool>("warned");

    // Adds the "zirrabee:" prefix and derives warned from result. Every dropped report must warn
    // once, and every accepted one must not warn.
    const auto row = [](const char *name, const QString &json, int totalFrames, const QString &result) {
        QTest::newRow(name) << u"zirrabee:"_s + json << totalFrames << result << (result == "nothing"_L1);
    };
    // %1 takes totalFrames and %2 takes frameRate, given as numbers or as raw JSON tokens. For
    // example, timeline.arg(10).arg(20) ends in "totalFrames":10,"frameRate":20}.
    const QString timeline = u"{\"event\":\"timeline\",\"timeline\":\"seekable\",\"totalFrames\":%1,\"frameRate\":%2}"_s;

    // As the page sends them.
    row("opened", u"{\"event\":\"opened\",\"movie\":1}"_s, 0, u"opened of movie 1"_s);
    row("loaded", u"{\"event\":\"loaded\"}"_s, 0, u"loaded"_s);
    // The C++ "\\n" is a JSON escape, which must arrive in the text as a real newline.
    row("failed", u"{\"event\":\"failed\",\"message\":\"这个动画无法载入。\\nx\"}"_s, 0, u"failed 这个动画无法载入。\nx"_s);
    // The command goes into text and args into args.
    row("fscommand", u"{\"event\":\"fscommand\",\"command\":\"frame\",\"args\":\"3\"}"_s, 0, u"fscommand frame(3)"_s);
    row("timeline", timeline.arg(10).arg(20), 0, u"timeline Seekable, 10 frames at 20"_s);
    // Zero frames is accepted, and a zero rate falls back to 12.
    row("timeline, unknown", u"{\"event\":\"timeline\",\"timeline\":\"unknown\",\"totalFrames\":0,\"frameRate\":0}"_s, 0,
        u"timeline Unknown, 0 frames at 12"_s);
    // A fractional rate is kept as sent.
    row("timeline, ActionScript 3",
        u"{\"event\":\"timeline\",\"timeline\":\"actionScript3\",\"totalFrames\":5,\"frameRate\":24.5}"_s, 0,
        u"timeline ActionScript3, 5 frames at 24.5"_s);
    // 65535 is the largest count accepted. The row with 65536 below is dropped.
    row("timeline, most frames", timeline.arg(65535).arg(12), 0, u"timeline Seekable, 65535 frames at 12"_s);
    // Frame rows pass 10 as the earlier timeline's count. Frames from 1 to that count inclusive
    // are accepted.
    row("first frame", u"{\"event\":\"frame\",\"frame\":1}"_s, 10, u"frame 1"_s);
    row("last frame", u"{\"event\":\"frame\",\"frame\":10}"_s, 10, u"frame 10"_s);
    row("end", u"{\"event\":\"end\"}"_s, 10, u"end"_s);
    row("the page's third movie", u"{\"event\":\"frame\",\"frame\":2,\"movie\":2}"_s, 10, u"frame 2 of movie 2"_s);
    // Unknown fields are ignored, whatever their type.
    row("more fields than needed", u"{\"event\":\"frame\",\"frame\":2,\"extra\":[1]}"_s, 10, u"frame 2"_s);

    // A frame rate that is no usable number: the Flash default.
    row("rate 0", timeline.arg(10).arg(0), 0, u"timeline Seekable, 10 frames at 12"_s);
    // JSON has no NaN, and serializers write null in its place.
    row("rate NaN, as JSON writes it", timeline.arg(10).arg(u"null"_s), 0, u"timeline Seekable, 10 frames at 12"_s);
    row("rate negative", timeline.arg(10).arg(-12), 0, u"timeline Seekable, 10 frames at 12"_s);
    // Tiny and huge positive rates fall back as well, so the rate is bounded on both sides.
    row("rate tiny", timeline.arg(10).arg(u"1e-300"_s), 0, u"timeline Seekable, 10 frames at 12"_s);
    row("rate huge", timeline.arg(10).arg(u"1e300"_s), 0, u"timeline Seekable, 10 frames at 12"_s);
    // A rate sent as a string falls back to 12 and keeps the report. A frame count sent as a
    // string drops the report instead.
    row("rate a string", timeline.arg(10).arg(u"\"12\""_s), 0, u"timeline Seekable, 10 frames at 12"_s);
    row("rate missing", u"{\"event\":\"timeline\",\"timeline\":\"seekable\",\"totalFrames\":10}"_s, 0,
        u"timeline Seekable, 10 frames at 12"_s);

    // Dropped.
    row("not JSON", u"{event: frame"_s, 10, u"nothing"_s);
    row("empty", QString(), 10, u"nothing"_s);
    // The top level must be a JSON object.
    row("an array", u"[{\"event\":\"loaded\"}]"_s, 10, u"nothing"_s);
    row("a string", u"\"loaded\""_s, 10, u"nothing"_s);
    row("no event", u"{\"frame\":3}"_s, 10, u"nothing"_s);
    row("event not a string", u"{\"event\":1}"_s, 10, u"nothing"_s);
    row("unknown event", u"{\"event\":\"navigate\"}"_s, 10, u"nothing"_s);
    // Event names match case-sensitively.
    row("event in another case", u"{\"event\":\"Loaded\"}"_s, 10, u"nothing"_s);
    // "failed" needs a string message. "fscommand" needs a string command and string args.
    row("failed without message", u"{\"event\":\"failed\"}"_s, 0, u"nothing"_s);
    row("failed, message a number", u"{\"event\":\"failed\",\"message\":404}"_s, 0, u"nothing"_s);
    row("fscommand, args a number", u"{\"event\":\"fscommand\",\"command\":\"frame\",\"args\":3}"_s, 0, u"nothing"_s);
    row("fscommand, command null", u"{\"event\":\"fscommand\",\"command\":null,\"args\":\"\"}"_s, 0, u"nothing"_s);
    row("fscommand, args missing", u"{\"event\":\"fscommand\",\"command\":\"frame\"}"_s, 0, u"nothing"_s);
    // A bad timeline kind drops the whole report, unlike a bad rate.
    row("timeline, unknown kind", u"{\"event\":\"timeline\",\"timeline\":\"rewound\",\"totalFrames\":10,\"frameRate\":12}"_s,
        0, u"nothing"_s);
    row("timeline, kind a number", u"{\"event\":\"timeline\",\"timeline\":1,\"totalFrames\":10,\"frameRate\":12}"_s, 0,
        u"nothing"_s);
    // The frame count must be an integral JSON number from 0 to 65535.
    row("frames negative", timeline.arg(-5).arg(12), 0, u"nothing"_s);
    row("frames fractional", timeline.arg(u"2.5"_s).arg(12), 0, u"nothing"_s);
    row("frames past the header's field", timeline.arg(65536).arg(12), 0, u"nothing"_s);
    row("frames huge", timeline.arg(u"1e300"_s).arg(12), 0, u"nothing"_s);
    row("frames a string", timeline.arg(u"\"10\""_s).arg(12), 0, u"nothing"_s);
    row("frames null", timeline.arg(u"null"_s).arg(12), 0, u"nothing"_s);
    // A frame must lie in 1..totalFrames.
    row("frame 0", u"{\"event\":\"frame\",\"frame\":0}"_s, 10, u"nothing"_s);
    row("frame negative", u"{\"event\":\"frame\",\"frame\":-1}"_s, 10, u"nothing"_s);
    row("frame past the last", u"{\"event\":\"frame\",\"frame\":11}"_s, 10, u"nothing"_s);
    // With totalFrames 0, no timeline has been reported yet, so every frame is out of range: 1 >
    // 0.
    row("frame before any timeline", u"{\"event\":\"frame\",\"frame\":1}"_s, 0, u"nothing"_s);
    row("frame fractional", u"{\"event\":\"frame\",\"frame\":2.5}"_s, 10, u"nothing"_s);
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would read as frame 1, which is valid here, so
    // this row needs a range check on the full value.
    row("frame past int", u"{\"event\":\"frame\",\"frame\":4294967297}"_s, 10, u"nothing"_s);
    row("frame a string", u"{\"event\":\"frame\",\"frame\":\"3\"}"_s, 10, u"nothing"_s);
    // true is not taken as 1.
    row("frame true", u"{\"event\":\"frame\",\"frame\":true}"_s, 10, u"nothing"_s);
    row("frame missing", u"{\"event\":\"frame\"}"_s, 10, u"nothing"_s);
    // A movie field, when present, must be a non-negative integer. null counts as a wrong value,
    // not as a missing one.
    row("movie negative", u"{\"event\":\"loaded\",\"movie\":-1}"_s, 0, u"nothing"_s);
    row("movie a string", u"{\"event\":\"loaded\",\"movie\":\"1\"}"_s, 0, u"nothing"_s);
    row("movie fractional", u"{\"event\":\"loaded\",\"movie\":1.5}"_s, 0, u"nothing"_s);
    row("movie null", u"{\"event\":\"loaded\",\"movie\":null}"_s, 0, u"nothing"_s);

    // Not reports at all: the movie's and Ruffle's own console output passes unremarked.
    QTest::newRow("other output") << u"ruffle: loading"_s << 10 << u"nothing"_s << false;
    // The prefix matches only exactly, at the very start of the line.
    QTest::newRow("prefix in another case") << u"Zirrabee:{\"event\":\"loaded\"}"_s << 10 << u"nothing"_s << false;
    QTest::newRow("prefix later in the line") << u" zirrabee:{\"event\":\"loaded\"}"_s << 10 << u"nothing"_s << false;
}

// The counting handler is installed only around read(). That way the QCOMPARE output is not
// counted, and a failed comparison, which returns early, cannot leave the handler installed.
void tst_MovieReports::read()
{
    QFETCH(QString, line);
    QFETCH(int, totalFrames);
    QFETCH(QString, result);
    QFETCH(bool, warned);

    // The counter is file-level state, so it must be reset for each row.
    s_warnings = 0;
    s_previous = qInstallMessageHandler(countWarnings);
    const std::optional<MovieReport> report = MovieReport::read(line, totalFrames);
    qInstallMessageHandler(s_previous);
    QCOMPARE(describe(report), result);
    // Exactly one warning for a dropped report, and none for an accepted one or for other output.
    QCOMPARE(s_warnings, warned ? 1 : 0);
}

// Needs no widgets, so it runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_MovieReports)

#include "tst_moviereports.moc"
