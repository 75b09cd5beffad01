#include "core/error.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "testsite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <memory>
#include <optional>

#include <signal.h>

using namespace Qt::Literals::StringLiterals;

// Ruffle in the player page, playing movies of the local site.
class TestRuffleMovie : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void plays_data();
    void plays();
    void loadsInsideMovie_data();
    void loadsInsideMovie();
    void movieReachesNoOtherHost();
    void stopPlayHoldsAndPlayResumes_data() { commandRoutes(); }
    void stopPlayHoldsAndPlayResumes();
    void rewindAndStopReturnToFirstFrame_data() { commandRoutes(); }
    void rewindAndStopReturnToFirstFrame();
    void forwardAndBackStepOneFrame_data() { commandRoutes(); }
    void forwardAndBackStepOneFrame();
    void commandsBeforeLoadWait_data() { commandRoutes(); }
    void commandsBeforeLoadWait();
    void oneFrameMovieIgnoresFrameCommands();
    void timelineKnown_data();
    void timelineKnown();
    void seekShowsFrameKeepingPlayState_data();
    void seekShowsFrameKeepingPlayState();
    void stepsAreFrameExact_data();
    void stepsAreFrameExact();
    void reachedEnd_data();
    void reachedEnd();
    void volumeReachesRuffle_data();
    void volumeReachesRuffle();
    void unloadableMovieShowsMessage_data();
    void unloadableMovieShowsMessage();
    void linksKeepThePlayer_data();
    void linksKeepThePlayer();
    void reportsThatDoNotHoldAreDropped();
    void failedMovieIsStopped_data();
    void failedMovieIsStopped();
    void deadRendererShowsMessage();
    void mouseWindowIsTheView();
    void factoryWithoutRuffleThrows();
    void warmedPagesStartFresh();
    void movieOpenedWhileWarmingPlays();
    void reframedWindowMakesNoSpare();
    void deadSpareIsNotHandedOut();
    void nextMovieTakesOverThePage();
    void failedMovieTakesItsPageAlong();
    void brokenRuffleFailsAsWithoutWarmUp_data();
    void brokenRuffleFailsAsWithoutWarmUp();

private:
    // The columns of the command tests: a long movie that reports its frames
    // on each route the commands take.
    static void commandRoutes();
    // Whether the movie's timeline, as `known` records it, is the one of the route.
    static bool tookRoute(QSignalSpy &known, MovieControl::Timeline route);
    // Creates a control in a shown window, by default from the factory every test shares,
    // which hands on the page of the control before.
    RuffleMovie *create(RuffleMovieFactory *factory = nullptr);
    // Creates a control in a shown window and sets its movie.
    RuffleMovie *open(const QString &url);
    // Ruffle's own volume (0.0 to 1.0) in the control's page, as a percentage;
    // -1 when the page gives no number.
    static int pageVolume(RuffleMovie *movie);
    // The value of a script in the control's page, or an invalid QVariant after a timeout.
    static QVariant evaluate(RuffleMovie *movie, const QString &script);
    // Whether the control's page was made as a spare that compiles Ruffle ahead of its movie.
    static bool isWarmPage(RuffleMovie *movie);
    // The frames reported by the movie until `count` have arrived.
    static bool waitForFrames(QSignalSpy &spy, int count);
    // Whether the reports stop coming: the commands reach the page a little later.
    static bool becomesQuiet(QSignalSpy &spy);
    static int lastFrame(const QSignalSpy &spy) { return spy.last().at(1).toInt(); }
    static bool showsColor(QWidget *widget, QRgb color);
    // Whether the red box of the test movies covers column x of the stage, halfway down.
    static bool boxAt(QWidget *widget, int x);
    // Opens a movie and waits until its timeline is known.
    RuffleMovie *openKnown(const QString &path);
    static int lastChanged(const QSignalSpy &spy) { return spy.isEmpty() ? 0 : spy.last().at(0).toInt(); }
    static QWebEnginePage *pageOf(RuffleMovie *movie)
    {
        return qobject_cast<QWebEngineView *>(movie->widget())->page();
    }
    // The web engine's renderer processes that this test started.
    static QList<qint64> renderers();
    // Exited, reaped or not.
    static bool hasEnded(qint64 pid);
    static qint64 residentMegabytes(qint64 pid);

    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    // Neither the site nor a movie's host: no movie may reach it.
    TestSite m_elsewhere;
    RuffleMovieFactory m_factory{QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    std::unique_ptr<QWidget> m_window;
};

// Frames come at 20 a second; a quiet spell this long means the movie is halted.
// A busy machine stalls the page for more than half a second now and then.
constexpr int QuietMs = 1500;
constexpr QRgb Red = qRgb(230, 40, 40);
// The colours of frames 1 to 10 of colours.swf.
const QList<QRgb> FrameColors{qRgb(230, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 230), qRgb(230, 230, 40),
                              qRgb(40, 230, 230), qRgb(230, 40, 230), qRgb(250, 140, 0), qRgb(140, 0, 250),
                              qRgb(250, 250, 250), qRgb(0, 120, 60)};

QString colorList()
{
    QStringList names;
    for (QRgb color : FrameColors)
        names << QString::number(color & 0xFFFFFF, 16).rightJustified(6, u'0');
    return names.join(u',');
}

void TestRuffleMovie::initTestCase()
{
    QVERIFY(m_site.isRunning() && m_elsewhere.isRunning());
    const QStringList moving{u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s};
    const QByteArray plain = makeSwf(moving);
    QVERIFY(plain.startsWith("FWS"));
    m_site.addFile(u"movies/plain.swf"_s, plain);
    m_site.addFile(u"movies/packed.swf"_s, makeSwf(moving + QStringList{u"--compressed"_s}));
    // Long enough that frame 1 comes back only when a command brings it.
    const QStringList longMovie{u"--frames"_s, u"200"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s};
    m_site.addFile(u"movies/long.swf"_s, makeSwf(longMovie));
    m_site.addFile(u"movies/long-flash5.swf"_s, makeSwf(longMovie + QStringList{u"--version"_s, u"5"_s}));
    m_site.addFile(u"movies/one.swf"_s, makeSwf({u"--frames"_s, u"1"_s, u"--report-frames"_s}));
    m_site.addFile(u"movies/loader.swf"_s,
                   makeSwf({u"--frames"_s, u"1"_s, u"--load"_s, u"sub/child.swf"_s}));
    const QByteArray child = makeSwf(moving + QStringList{u"--report-command"_s, u"child"_s});
    m_site.addFile(u"movies/sub/child.swf"_s, child);
    m_site.addFile(u"movies/site-loader.swf"_s,
                   makeSwf({u"--frames"_s, u"1"_s, u"--load"_s, m_site.url(u"movies/sub/child.swf"_s)}));
    m_elsewhere.addFile(u"child.swf"_s, child);
    m_site.addFile(u"movies/elsewhere-loader.swf"_s,
                   makeSwf({u"--frames"_s, u"1"_s, u"--load"_s, m_elsewhere.url(u"child.swf"_s)}));
    m_site.addFile(u"movies/text.swf"_s, "<html>not a movie</html>");
    const QByteArray packed = makeSwf(moving + QStringList{u"--compressed"_s});
    m_site.addFile(u"movies/packed-half.swf"_s, packed.left(packed.size() / 2));
    const QStringList tenFrames{u"--frames"_s, u"10"_s, u"--fps"_s, u"10"_s, u"--report-frames"_s};
    m_site.addFile(u"movies/colours.swf"_s, makeSwf(tenFrames + QStringList{u"--colors"_s, colorList()}));
    m_site.addFile(u"movies/colours-packed.swf"_s,
                   makeSwf(tenFrames + QStringList{u"--colors"_s, colorList(), u"--compressed"_s}));
    m_site.addFile(u"movies/loop.swf"_s, makeSwf(tenFrames));
    m_site.addFile(u"movies/stop-at-end.swf"_s, makeSwf(tenFrames + QStringList{u"--stop-at-end"_s}));
    const QStringList cartoon{u"--frames"_s, u"120"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s};
    m_site.addFile(u"movies/cartoon-loops.swf"_s, makeSwf(cartoon));
    m_site.addFile(u"movies/cartoon-stops.swf"_s, makeSwf(cartoon + QStringList{u"--stop-at-end"_s}));
    const QStringList clip{u"--frames"_s, u"60"_s, u"--fps"_s, u"20"_s, u"--shape"_s};
    m_site.addFile(u"movies/holding.swf"_s, makeSwf(clip + QStringList{u"holding"_s}));
    m_site.addFile(u"movies/preloader.swf"_s, makeSwf(clip + QStringList{u"preloader"_s}));
    m_site.addFile(u"movies/game.swf"_s,
                   makeSwf({u"--frames"_s, u"120"_s, u"--fps"_s, u"20"_s, u"--shape"_s, u"game"_s}));
    m_site.addFile(u"movies/preloader-cartoon.swf"_s,
                   makeSwf({u"--frames"_s, u"120"_s, u"--fps"_s, u"20"_s, u"--shape"_s, u"preloader-cartoon"_s}));
    m_site.addFile(u"movies/attributes.swf"_s, makeSwf(tenFrames + QStringList{u"--actionscript"_s, u"2"_s}));
    m_site.addFile(u"movies/as3.swf"_s,
                   makeSwf(tenFrames + QStringList{u"--actionscript"_s, u"3"_s, u"--version"_s, u"9"_s}));
    m_site.addFile(u"movies/flash6.swf"_s, makeSwf(tenFrames + QStringList{u"--version"_s, u"6"_s}));
    m_site.addFile(u"movies/flash5.swf"_s, makeSwf(tenFrames + QStringList{u"--version"_s, u"5"_s}));
    m_site.addFile(u"movies/level0-variable.swf"_s,
                   makeSwf(tenFrames + QStringList{u"--colors"_s, colorList(), u"--shadow-level0"_s}));
}

RuffleMovie *TestRuffleMovie::create(RuffleMovieFactory *factory)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    auto *movie = static_cast<RuffleMovie *>((factory ? factory : &m_factory)->create(m_window.get()));
    movie->widget()->setGeometry(0, 0, 320, 240);
    m_window->show();
    return movie;
}

RuffleMovie *TestRuffleMovie::open(const QString &url)
{
    RuffleMovie *movie = create();
    movie->setMovie(url);
    return movie;
}

int TestRuffleMovie::pageVolume(RuffleMovie *movie)
{
    // Shared with the callback, which may come after a timed-out wait.
    const auto answer = std::make_shared<std::optional<QVariant>>();
    qobject_cast<QWebEngineView *>(movie->widget())->page()->runJavaScript(
        u"document.querySelector('ruffle-player').volume"_s, [answer](const QVariant &result) { *answer = result; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000))
        return -1;
    bool number = false;
    const double level = (*answer)->toDouble(&number);
    return number ? qRound(level * 100) : -1;
}

QVariant TestRuffleMovie::evaluate(RuffleMovie *movie, const QString &script)
{
    const auto answer = std::make_shared<std::optional<QVariant>>();
    qobject_cast<QWebEngineView *>(movie->widget())->page()->runJavaScript(
        script, [answer](const QVariant &result) { *answer = result; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000))
        return {};
    return **answer;
}

bool TestRuffleMovie::isWarmPage(RuffleMovie *movie)
{
    return qobject_cast<QWebEngineView *>(movie->widget())->page()->requestedUrl().query() == "warm"_L1;
}

bool TestRuffleMovie::waitForFrames(QSignalSpy &spy, int count)
{
    for (int i = 0; spy.size() < count && i < 100; ++i)
        spy.wait(200);
    return spy.size() >= count;
}

bool TestRuffleMovie::becomesQuiet(QSignalSpy &spy)
{
    for (int i = 0; i < 10; ++i) {
        if (!spy.wait(QuietMs))
            return true;
    }
    return false;
}

// Rendering and scaling move a colour by a few steps.
static bool nearColor(QRgb pixel, QRgb color)
{
    return qAbs(qRed(pixel) - qRed(color)) < 12 && qAbs(qGreen(pixel) - qGreen(color)) < 12
        && qAbs(qBlue(pixel) - qBlue(color)) < 12;
}

bool TestRuffleMovie::showsColor(QWidget *widget, QRgb color)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (nearColor(image.pixel(x, y), color))
                return true;
        }
    }
    return false;
}

// The fields of /proc/<pid>/stat after the name (state, parent...); none once the process is gone.
QList<QByteArray> processStat(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // The name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

qint64 parentOf(qint64 pid)
{
    return processStat(pid).value(1).toLongLong();
}

// Chromium forks its renderers from a zygote, a child of this process, and
// they keep the zygote's command line.
QList<qint64> TestRuffleMovie::renderers()
{
    QList<qint64> found;
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        const qint64 pid = entry.toLongLong();
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(entry));
        if (pid > 0 && parentOf(pid) != self && parentOf(parentOf(pid)) == self
            && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("--type=zygote"))
            found << pid;
    }
    return found;
}

bool TestRuffleMovie::hasEnded(qint64 pid)
{
    const QList<QByteArray> stat = processStat(pid);
    return stat.isEmpty() || stat.first() == "Z";
}

qint64 TestRuffleMovie::residentMegabytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmRSS:");
    return at < 0 ? 0 : text.mid(at + 6, text.indexOf('\n', at) - at - 6).simplified().split(' ').value(0).toLongLong() / 1024;
}

RuffleMovie *TestRuffleMovie::openKnown(const QString &path)
{
    RuffleMovie *movie = create();
    QSignalSpy timeline(movie, &MovieControl::timelineKnown);
    movie->setMovie(m_site.url(path));
    if (!timeline.wait(20000))
        qWarning("no timeline for %s", qPrintable(path));
    return movie;
}

void TestRuffleMovie::plays_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");

    QTest::newRow("uncompressed") << u"movies/plain.swf"_s << u"127.0.0.1"_s;
    QTest::newRow("compressed") << u"movies/packed.swf"_s << u"127.0.0.1"_s;
    QTest::newRow("another host") << u"movies/plain.swf"_s << u"localhost"_s;
    QTest::newRow("with a query") << u"movies/plain.swf?v=2"_s << u"127.0.0.1"_s;
}

void TestRuffleMovie::plays()
{
    QFETCH(QString, path);
    QFETCH(QString, host);

    RuffleMovie *movie = open(m_site.url(path, host));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    QVERIFY(waitForFrames(frames, 3));
    QCOMPARE(frames.at(0).at(0).toString(), u"frame"_s);
    QCOMPARE(lastFrame(frames), frames.at(frames.size() - 2).at(1).toInt() % 10 + 1);
    QTRY_VERIFY(showsColor(movie->widget(), Red));
}

void TestRuffleMovie::loadsInsideMovie_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");

    // Inside a movie, relative addresses resolve against the movie's folder.
    QTest::newRow("relative") << u"movies/loader.swf"_s << u"127.0.0.1"_s;
    QTest::newRow("relative, from another host") << u"movies/loader.swf"_s << u"localhost"_s;
    QTest::newRow("the site, from another host") << u"movies/site-loader.swf"_s << u"localhost"_s;
}

// A movie loads from the site and from its own host.
void TestRuffleMovie::loadsInsideMovie()
{
    QFETCH(QString, path);
    QFETCH(QString, host);

    RuffleMovie *movie = open(m_site.url(path, host));
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last().at(0).toString() == "child"_L1, 20000);
    QVERIFY(m_site.requests().contains(u"GET /movies/sub/child.swf"_s));
}

void TestRuffleMovie::movieReachesNoOtherHost()
{
    WarningLog warnings;
    RuffleMovie *movie = open(m_site.url(u"movies/elsewhere-loader.swf"_s));
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    QTRY_VERIFY_WITH_TIMEOUT(warnings.contains(m_elsewhere.url(u"child.swf"_s)), 20000);
    QVERIFY(m_elsewhere.requests().isEmpty());
    QVERIFY(reports.isEmpty());
}

void TestRuffleMovie::commandRoutes()
{
    using Timeline = MovieControl::Timeline;
    QTest::addColumn<QString>("path");
    QTest::addColumn<Timeline>("route");

    // The commands go through the callbacks of the script the player adds to the movie.
    QTest::newRow("rewritten (Flash 8)") << u"movies/long.swf"_s << Timeline::Seekable;
    // The player leaves the movie as it is: the commands go through Ruffle's context menu.
    QTest::newRow("menu route (Flash 5)") << u"movies/long-flash5.swf"_s << Timeline::Unknown;
}

bool TestRuffleMovie::tookRoute(QSignalSpy &known, MovieControl::Timeline route)
{
    if (known.isEmpty() && !known.wait(20000))
        return false;
    return known.size() == 1 && known.at(0).at(0).value<MovieControl::Timeline>() == route;
}

void TestRuffleMovie::stopPlayHoldsAndPlayResumes()
{
    QFETCH(QString, path);
    QFETCH(MovieControl::Timeline, route);

    RuffleMovie *movie = create();
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(path));
    QVERIFY(waitForFrames(frames, 2));

    movie->StopPlay();
    QVERIFY(becomesQuiet(frames));

    frames.clear();
    movie->Play();
    QVERIFY(waitForFrames(frames, 2));
    QVERIFY(tookRoute(known, route));
}

void TestRuffleMovie::rewindAndStopReturnToFirstFrame()
{
    QFETCH(QString, path);
    QFETCH(MovieControl::Timeline, route);

    RuffleMovie *movie = create();
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(path));
    QVERIFY(waitForFrames(frames, 3));
    QTRY_VERIFY(lastFrame(frames) > 1);

    movie->Rewind();
    movie->Stop();
    // A stalled page is quiet too: the movie must be back at frame 1 first.
    QTRY_COMPARE(lastFrame(frames), 1);
    QVERIFY(becomesQuiet(frames));
    QCOMPARE(lastFrame(frames), 1);
    QVERIFY(tookRoute(known, route));
}

void TestRuffleMovie::forwardAndBackStepOneFrame()
{
    QFETCH(QString, path);
    QFETCH(MovieControl::Timeline, route);

    RuffleMovie *movie = create();
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(path));
    QVERIFY(waitForFrames(frames, 2));
    movie->Rewind();
    QTRY_COMPARE(lastFrame(frames), 1);
    frames.clear();

    movie->Forward();
    QVERIFY(waitForFrames(frames, 1));
    QCOMPARE(lastFrame(frames), 2);
    movie->Forward();
    QVERIFY(waitForFrames(frames, 2));
    QCOMPARE(lastFrame(frames), 3);
    movie->Back();
    QVERIFY(waitForFrames(frames, 3));
    QCOMPARE(lastFrame(frames), 2);
    QVERIFY(becomesQuiet(frames));
    QVERIFY(tookRoute(known, route));
}

// The player window calls Play right after setting the movie, and the user may
// press a button while it loads.
void TestRuffleMovie::commandsBeforeLoadWait()
{
    QFETCH(QString, path);
    QFETCH(MovieControl::Timeline, route);

    RuffleMovie *movie = create();
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(path));
    movie->Play();
    movie->Rewind();
    movie->Stop();
    QVERIFY(waitForFrames(frames, 1));
    QVERIFY(becomesQuiet(frames));
    QCOMPARE(lastFrame(frames), 1);
    QVERIFY(tookRoute(known, route));
}

enum class VolumeSet { BeforeMovie, WhilePageLoads, AfterMovieLoaded };
Q_DECLARE_METATYPE(VolumeSet)

void TestRuffleMovie::volumeReachesRuffle_data()
{
    QTest::addColumn<VolumeSet>("when");
    QTest::addColumn<int>("percent");

    QTest::newRow("before the movie") << VolumeSet::BeforeMovie << 30;
    QTest::newRow("muted before the movie") << VolumeSet::BeforeMovie << 0;
    QTest::newRow("while the page loads") << VolumeSet::WhilePageLoads << 30;
    QTest::newRow("after the movie loaded") << VolumeSet::AfterMovieLoaded << 30;
}

void TestRuffleMovie::volumeReachesRuffle()
{
    QFETCH(VolumeSet, when);
    QFETCH(int, percent);

    RuffleMovie *movie = create();
    QSignalSpy loaded(movie, &RuffleMovie::movieLoaded);
    if (when == VolumeSet::BeforeMovie)
        movie->setVolume(percent);
    movie->setMovie(m_site.url(u"movies/plain.swf"_s));
    if (when == VolumeSet::WhilePageLoads)
        movie->setVolume(percent);
    QVERIFY(loaded.wait(20000));
    if (when == VolumeSet::AfterMovieLoaded) {
        QCOMPARE(pageVolume(movie), 100);
        movie->setVolume(percent);
    }
    QTRY_COMPARE_WITH_TIMEOUT(pageVolume(movie), percent, 5000);
}

void TestRuffleMovie::oneFrameMovieIgnoresFrameCommands()
{
    RuffleMovie *movie = open(m_site.url(u"movies/one.swf"_s));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    QVERIFY(waitForFrames(frames, 1));
    movie->Forward();
    movie->Back();
    movie->Rewind();
    movie->Stop();
    movie->StopPlay();
    movie->Play();
    QTRY_VERIFY(showsColor(movie->widget(), Red));
    QVERIFY(becomesQuiet(frames));
    QCOMPARE(lastFrame(frames), 1);
    QCOMPARE(failed.size(), 0);
}

void TestRuffleMovie::timelineKnown_data()
{
    using Timeline = MovieControl::Timeline;
    QTest::addColumn<QString>("path");
    QTest::addColumn<Timeline>("timeline");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<double>("frameRate");

    QTest::newRow("ActionScript 2") << u"movies/colours.swf"_s << Timeline::Seekable << 10 << 10.0;
    QTest::newRow("ActionScript 2, compressed") << u"movies/colours-packed.swf"_s << Timeline::Seekable << 10 << 10.0;
    QTest::newRow("ActionScript 2 with file attributes") << u"movies/attributes.swf"_s << Timeline::Seekable << 10 << 10.0;
    QTest::newRow("Flash 6") << u"movies/flash6.swf"_s << Timeline::Seekable << 10 << 10.0;
    // The callbacks reach the main timeline whatever the movie names its variables.
    QTest::newRow("root variable named _level0") << u"movies/level0-variable.swf"_s << Timeline::Seekable << 10 << 10.0;
    // Flash 5 has no way to ExternalInterface: the movie plays as it is.
    QTest::newRow("Flash 5") << u"movies/flash5.swf"_s << Timeline::Unknown << 10 << 10.0;
    QTest::newRow("one frame") << u"movies/one.swf"_s << Timeline::OneFrame << 1 << 12.0;
    QTest::newRow("ActionScript 3") << u"movies/as3.swf"_s << Timeline::ActionScript3 << 10 << 10.0;
}

void TestRuffleMovie::timelineKnown()
{
    QFETCH(QString, path);
    QFETCH(MovieControl::Timeline, timeline);
    QFETCH(int, totalFrames);
    QFETCH(double, frameRate);

    RuffleMovie *movie = create();
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(path));
    QVERIFY(known.wait(20000));
    QCOMPARE(known.at(0).at(0).value<MovieControl::Timeline>(), timeline);
    QCOMPARE(known.at(0).at(1).toInt(), totalFrames);
    QCOMPARE(known.at(0).at(2).toDouble(), frameRate);
    if (timeline == MovieControl::Timeline::Unknown) {
        QVERIFY(waitForFrames(reports, 12));
        QVERIFY(frames.isEmpty());
    } else if (timeline == MovieControl::Timeline::Seekable) {
        // The movie's own frame actions run with the added script as without.
        QVERIFY(waitForFrames(reports, 12));
        QCOMPARE(reports.at(11).at(1).toInt(), reports.at(10).at(1).toInt() % totalFrames + 1);
        QTRY_VERIFY(frames.size() >= 3);
    } else {
        QVERIFY(becomesQuiet(frames));
        QVERIFY(frames.isEmpty());
    }
    QCOMPARE(known.size(), 1);
}

void TestRuffleMovie::seekShowsFrameKeepingPlayState_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QList<int>>("targets");

    QTest::newRow("paused") << u"movies/colours.swf"_s << false << QList<int>{7, 3};
    QTest::newRow("compressed, paused") << u"movies/colours-packed.swf"_s << false << QList<int>{7, 3};
    QTest::newRow("root variable named _level0, paused") << u"movies/level0-variable.swf"_s << false << QList<int>{7, 3};
    // Far from where it plays, so that no frame reached by playing counts.
    QTest::newRow("playing") << u"movies/long.swf"_s << true << QList<int>{150, 40};
}

void TestRuffleMovie::seekShowsFrameKeepingPlayState()
{
    QFETCH(QString, path);
    QFETCH(bool, playing);
    QFETCH(QList<int>, targets);

    RuffleMovie *movie = openKnown(path);
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    QSignalSpy ends(movie, &MovieControl::reachedEnd);
    movie->Play();
    QVERIFY(waitForFrames(reports, 1));
    if (!playing) {
        movie->StopPlay();
        QVERIFY(becomesQuiet(reports));
    }

    for (int frame : targets) {
        frames.clear();
        reports.clear();
        movie->seek(frame);
        QTRY_VERIFY(frames.contains(QVariantList{frame}));
        // The frame's own actions ran: it reports itself.
        QTRY_VERIFY(reports.contains(QVariantList{u"frame"_s, QString::number(frame)}));
        if (playing) {
            QTRY_VERIFY(reports.contains(QVariantList{u"frame"_s, QString::number(frame + 1)}));
            QTRY_VERIFY(lastChanged(frames) > frame);
        } else {
            QCOMPARE(frames.size(), 1);
            QTRY_VERIFY(showsColor(movie->widget(), FrameColors.at(frame - 1)));
            QVERIFY(becomesQuiet(reports));
            QCOMPARE(frames.size(), 1);
            QVERIFY(showsColor(movie->widget(), FrameColors.at(frame - 1)));
        }
    }
    QVERIFY(ends.isEmpty());
}

enum class Step { Rewind, Forward, Back };
Q_DECLARE_METATYPE(Step)

void TestRuffleMovie::stepsAreFrameExact_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("frame");

    QTest::newRow("forward twice, back") << 4 << QList<Step>{Step::Forward, Step::Forward, Step::Back} << 5;
    QTest::newRow("rewind") << 6 << QList<Step>{Step::Rewind} << 1;
    QTest::newRow("back on the first frame") << 2 << QList<Step>{Step::Back, Step::Back} << 1;
    QTest::newRow("forward on the last frame") << 9 << QList<Step>{Step::Forward, Step::Forward} << 10;
}

// Each step halts on the frame it names and says so, even where the frame
// stays as it was.
void TestRuffleMovie::stepsAreFrameExact()
{
    QFETCH(int, from);
    QFETCH(QList<Step>, steps);
    QFETCH(int, frame);

    RuffleMovie *movie = openKnown(u"movies/colours.swf"_s);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    QSignalSpy ends(movie, &MovieControl::reachedEnd);
    movie->StopPlay();
    QVERIFY(becomesQuiet(reports));
    frames.clear();
    movie->seek(from);
    QTRY_COMPARE(frames.size(), 1);
    QCOMPARE(lastChanged(frames), from);
    frames.clear();
    for (Step step : steps) {
        switch (step) {
        case Step::Rewind:
            movie->Rewind();
            break;
        case Step::Forward:
            movie->Forward();
            break;
        case Step::Back:
            movie->Back();
            break;
        }
    }
    QTRY_COMPARE(frames.size(), steps.size());
    QCOMPARE(lastChanged(frames), frame);
    QTRY_VERIFY(showsColor(movie->widget(), FrameColors.at(frame - 1)));
    QVERIFY(becomesQuiet(reports));
    QCOMPARE(frames.size(), steps.size());
    QVERIFY(ends.isEmpty());
}

enum class Arrival { PlaysOn, SeekToEnd, SeekNearEndPlaying, StepToEnd, HaltInMiddle };
Q_DECLARE_METATYPE(Arrival)

// What shows that a movie which must not end has done what would have ended it under a wrong rule.
enum class Sign {
    None,
    // Its main timeline reports the frame (column "frame") and then holds.
    HaltsOn,
    // Its box comes round twice: at the stage's right edge, then its left, twice over.
    ComesRoundTwice,
    // The clip's box stands at the right edge, where the clip's cartoon ends.
    ClipEnds,
    // It shows its one frame.
    Draws,
};
Q_DECLARE_METATYPE(Sign)

// The main timeline of the cartoons of reachedEnd: 6 s at 20 frames a second.
constexpr int CartoonFrames = 120;

void TestRuffleMovie::reachedEnd_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Arrival>("arrival");
    QTest::addColumn<int>("ends");
    QTest::addColumn<Sign>("sign");
    QTest::addColumn<int>("frame");

    // The main timeline plays the cartoon.
    QTest::newRow("stops at its end") << u"movies/cartoon-stops.swf"_s << Arrival::PlaysOn << 1 << Sign::None << 0;
    QTest::newRow("loops") << u"movies/cartoon-loops.swf"_s << Arrival::PlaysOn << 2 << Sign::None << 0;
    QTest::newRow("preloader, then the cartoon") << u"movies/preloader-cartoon.swf"_s << Arrival::PlaysOn << 1
                                                 << Sign::None << 0;
    QTest::newRow("sought near the end, playing") << u"movies/cartoon-stops.swf"_s << Arrival::SeekNearEndPlaying << 1
                                                  << Sign::None << 0;
    QTest::newRow("sought to the end") << u"movies/cartoon-loops.swf"_s << Arrival::SeekToEnd << 0 << Sign::HaltsOn
                                       << CartoonFrames;
    QTest::newRow("stepped to the end") << u"movies/cartoon-loops.swf"_s << Arrival::StepToEnd << 0 << Sign::HaltsOn
                                        << CartoonFrames;
    QTest::newRow("held in the middle") << u"movies/cartoon-loops.swf"_s << Arrival::HaltInMiddle << 0 << Sign::HaltsOn
                                        << CartoonFrames / 2;
    // The main timeline is no cartoon: a clip plays it, or it is too short to be one.
    QTest::newRow("two frames, holding while a clip plays") << u"movies/holding.swf"_s << Arrival::PlaysOn << 0
                                                            << Sign::ClipEnds << 0;
    QTest::newRow("preloader, then holding while a clip plays") << u"movies/preloader.swf"_s << Arrival::PlaysOn << 0
                                                                << Sign::ClipEnds << 0;
    QTest::newRow("a game halts, then jumps to its last frame") << u"movies/game.swf"_s << Arrival::PlaysOn << 0
                                                                << Sign::HaltsOn << CartoonFrames;
    QTest::newRow("short, stops at its end") << u"movies/stop-at-end.swf"_s << Arrival::PlaysOn << 0 << Sign::HaltsOn
                                             << 10;
    QTest::newRow("short, loops") << u"movies/loop.swf"_s << Arrival::PlaysOn << 0 << Sign::ComesRoundTwice << 0;
    QTest::newRow("one frame") << u"movies/one.swf"_s << Arrival::PlaysOn << 0 << Sign::Draws << 0;
    QTest::newRow("ActionScript 3") << u"movies/as3.swf"_s << Arrival::PlaysOn << 0 << Sign::ComesRoundTwice << 0;
}

bool TestRuffleMovie::boxAt(QWidget *widget, int x)
{
    // The box is a quarter of the 320 x 240 stage wide, halfway down.
    const QImage image = widget->grab().toImage();
    return nearColor(image.pixel(x, image.height() / 2), Red);
}

void TestRuffleMovie::reachedEnd()
{
    QFETCH(QString, path);
    QFETCH(Arrival, arrival);
    QFETCH(int, ends);
    QFETCH(Sign, sign);
    QFETCH(int, frame);

    RuffleMovie *movie = openKnown(path);
    QSignalSpy reached(movie, &MovieControl::reachedEnd);
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    movie->Play();
    switch (arrival) {
    case Arrival::PlaysOn:
        break;
    case Arrival::SeekToEnd:
        movie->StopPlay();
        movie->seek(CartoonFrames);
        break;
    case Arrival::SeekNearEndPlaying:
        movie->seek(CartoonFrames - 2);
        break;
    case Arrival::StepToEnd:
        movie->StopPlay();
        movie->seek(CartoonFrames - 2);
        movie->Forward();
        movie->Forward();
        break;
    case Arrival::HaltInMiddle:
        movie->StopPlay();
        movie->seek(CartoonFrames / 2);
        break;
    }
    if (ends == 0) {
        constexpr int Left = 40, Right = 280;
        switch (sign) {
        case Sign::None:
            QFAIL("a movie that must not end needs a sign that it played far enough");
            break;
        case Sign::HaltsOn:
            QTRY_COMPARE_WITH_TIMEOUT(lastChanged(frames), frame, 20000);
            QVERIFY(becomesQuiet(frames));
            break;
        case Sign::ComesRoundTwice:
            for (int round = 0; round < 2; ++round) {
                QTRY_VERIFY_WITH_TIMEOUT(boxAt(movie->widget(), Right), 20000);
                QTRY_VERIFY_WITH_TIMEOUT(boxAt(movie->widget(), Left), 20000);
            }
            break;
        case Sign::ClipEnds:
            QTRY_VERIFY_WITH_TIMEOUT(boxAt(movie->widget(), Right), 20000);
            break;
        case Sign::Draws:
            QTRY_VERIFY_WITH_TIMEOUT(boxAt(movie->widget(), Left), 20000);
            break;
        }
        // An end comes as the page sees the frame that makes it.
        QVERIFY(!reached.wait(QuietMs));
        QCOMPARE(reached.size(), 0);
        return;
    }
    for (int i = 0; i < ends; ++i)
        QVERIFY(reached.wait(15000));
    // Once per arrival: the movie reported its last frame as often (the
    // movie reports it before the page looks).
    const auto lastFrames = std::count_if(reports.cbegin(), reports.cend(), [](const QList<QVariant> &report) {
        return report.at(1).toInt() == CartoonFrames;
    });
    QVERIFY2(reports.isEmpty() || lastFrames == reached.size() || lastFrames == reached.size() + 1,
             qPrintable(u"%1 arrivals, %2 last frames"_s.arg(reached.size()).arg(lastFrames)));
    if (path.contains("cartoon-stops"_L1)) {
        QVERIFY(becomesQuiet(reports));
        QCOMPARE(reached.size(), 1);
        QCOMPARE(lastChanged(frames), CartoonFrames);
        // Played again from its end it starts over and arrives again.
        movie->Play();
        QVERIFY(reached.wait(15000));
        QVERIFY(std::any_of(frames.cbegin(), frames.cend(),
                            [](const QList<QVariant> &change) { return change.at(0).toInt() < CartoonFrames; }));
    }
}

void TestRuffleMovie::unloadableMovieShowsMessage_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("not found") << m_site.url(u"movies/missing.swf"_s);
    QTest::newRow("not a movie") << m_site.url(u"movies/text.swf"_s);
    // Port 9 (discard) is closed on a test machine.
    QTest::newRow("host down") << u"http://127.0.0.1:9/movie.swf"_s;
}

void TestRuffleMovie::unloadableMovieShowsMessage()
{
    QFETCH(QString, url);

    RuffleMovie *movie = open(url);
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    QVERIFY(failed.wait(20000));
    QVERIFY(failed.at(0).at(0).toString().contains(url));
    QTRY_VERIFY(showsColor(movie->widget(), qRgb(0x30, 0x30, 0x30)));
    // Commands on a movie that never came raise nothing.
    movie->Play();
    movie->Forward();
}

void TestRuffleMovie::linksKeepThePlayer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("target");
    // The address handed to the program, or nothing.
    QTest::addColumn<QString>("opened");
    // Whether the refusal is logged with the address.
    QTest::addColumn<bool>("logged");

    const QString page = m_site.url(u"page.html"_s);
    const QString https = QString(page).replace(u"http:"_s, u"https:"_s);
    const QString elsewhere = m_elsewhere.url(u"page.html"_s);
    // If the script ran anywhere, the site would see this request.
    const QString script = u"javascript:fetch('%1');void(0)"_s.arg(m_site.url(u"ran-js"_s));
    QTest::newRow("site, no target") << page << QString() << page << false;
    QTest::newRow("site, _self") << page << u"_self"_s << page << false;
    QTest::newRow("site, _top") << page << u"_top"_s << page << false;
    QTest::newRow("site, _parent") << page << u"_parent"_s << page << false;
    QTest::newRow("site, _blank") << page << u"_blank"_s << page << false;
    QTest::newRow("site, named window") << page << u"more"_s << page << false;
    QTest::newRow("site, https") << https << QString() << https << false;
    // Inside a movie, relative addresses resolve against the movie's folder.
    QTest::newRow("site, relative") << u"page.html"_s << QString() << m_site.url(u"movies/page.html"_s) << false;
    QTest::newRow("other host, no target") << elsewhere << QString() << QString() << true;
    QTest::newRow("other host, _blank") << elsewhere << u"_blank"_s << QString() << true;
    QTest::newRow("other host, named window") << elsewhere << u"more"_s << QString() << true;
    QTest::newRow("site as the user name") << QString(elsewhere).replace(u"://"_s, u"://127.0.0.1@"_s)
                                           << QString() << QString() << true;
    QTest::newRow("mailto, no target") << u"mailto:family@example.com"_s << QString() << QString() << false;
    QTest::newRow("mailto, _blank") << u"mailto:family@example.com"_s << u"_blank"_s << QString() << false;
    QTest::newRow("javascript, no target") << script << QString() << QString() << false;
    QTest::newRow("javascript, _blank") << script << u"_blank"_s << QString() << false;
}

// A movie's getURL never takes the player page away: a page of the site goes
// to the program, anything else nowhere; the movie plays on and obeys.
void TestRuffleMovie::linksKeepThePlayer()
{
    QFETCH(QString, address);
    QFETCH(QString, target);
    QFETCH(QString, opened);
    QFETCH(bool, logged);

    const QString path = u"movies/link-%1.swf"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    m_site.addFile(path, makeSwf({u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s, u"--get-url"_s,
                                  u"1"_s, address, target}));
    WarningLog warnings;
    RuffleMovie *movie = create();
    QSignalSpy links(movie, &MovieControl::linkOpened);
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    movie->setMovie(m_site.url(path));
    QVERIFY(known.wait(20000));
    QCOMPARE(known.at(0).at(0).value<MovieControl::Timeline>(), MovieControl::Timeline::Seekable);
    // Frame 1, with its link, runs again on every loop.
    QVERIFY(waitForFrames(reports, 25));
    if (opened.isEmpty()) {
        QCOMPARE(links.size(), 0);
    } else {
        QVERIFY(!links.isEmpty());
        for (const QList<QVariant> &link : std::as_const(links))
            QCOMPARE(link.at(0).toUrl(), QUrl(opened));
    }
    QCOMPARE(warnings.contains(address), logged);
    QVERIFY(!m_site.requests().contains(u"GET /ran-js"_s));
    QVERIFY(m_elsewhere.requests().isEmpty());

    movie->StopPlay();
    movie->seek(7);
    QTRY_VERIFY(frames.contains(QVariantList{7}));
    QTRY_VERIFY(showsColor(movie->widget(), Red));
}

// The page runs the movie's scripts, which can write what the page writes to
// the console: reports that do not hold reach no signal, and a frame rate
// that is no number arrives as a usable one.
void TestRuffleMovie::reportsThatDoNotHoldAreDropped()
{
    // A page's first movie, whose reports need not say which movie they are of.
    RuffleMovieFactory factory(QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR));
    RuffleMovie *movie = create(&factory);
    QSignalSpy known(movie, &MovieControl::timelineKnown);
    // Its frames report nothing: ActionScript 3 runs no frame actions of ours.
    movie->setMovie(m_site.url(u"movies/as3.swf"_s));
    QVERIFY(known.wait(20000));
    QSignalSpy timelines(movie, &MovieControl::timelineKnown);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    QSignalSpy reports(movie, &RuffleMovie::fsCommand);
    const QStringList lines{
        u"{event: 'frame', frame: 0}"_s,
        u"{event: 'frame', frame: '3'}"_s,
        u"{event: 'failed'}"_s,
        u"{event: 'fscommand', command: 'frame', args: 5}"_s,
        u"{event: 'timeline', timeline: 'seekable', totalFrames: -5, frameRate: 12}"_s,
        u"{event: 'timeline', timeline: 'seekable', totalFrames: 10, frameRate: NaN}"_s,
        u"{event: 'timeline', timeline: 'seekable', totalFrames: 10, frameRate: 0}"_s,
        u"{event: 'frame', frame: 11}"_s,
    };
    for (const QString &line : lines)
        evaluate(movie, u"console.log('zirrabee:' + JSON.stringify(%1))"_s.arg(line));
    evaluate(movie, u"console.log('zirrabee:{not json')"_s);
    // Reports arrive in order: once this one is here, all are.
    evaluate(movie, u"console.log('zirrabee:' + JSON.stringify({event: 'fscommand', command: 'last', args: ''}))"_s);
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), u"last"_s);
    QCOMPARE(timelines.size(), 2);
    for (const QList<QVariant> &timeline : std::as_const(timelines)) {
        QCOMPARE(timeline.at(1).toInt(), 10);
        QCOMPARE(timeline.at(2).toDouble(), 12.0);
    }
    QVERIFY(frames.isEmpty());
    QVERIFY(failed.isEmpty());
}

void TestRuffleMovie::failedMovieIsStopped_data()
{
    QTest::addColumn<QString>("path");

    // Ruffle waits for the rest of the stream; the page gives up after a few seconds.
    QTest::newRow("compressed, cut short") << u"movies/packed-half.swf"_s;
    QTest::newRow("not a movie") << u"movies/text.swf"_s;
}

// A movie hidden behind the message makes no sound and no frame: it is
// halted, and stays so whatever the window asks.
void TestRuffleMovie::failedMovieIsStopped()
{
    QFETCH(QString, path);

    RuffleMovie *movie = open(m_site.url(path));
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    movie->Play();
    QVERIFY(failed.wait(20000));
    const QString playing = u"document.querySelector('ruffle-player').isPlaying"_s;
    QTRY_COMPARE(evaluate(movie, playing), QVariant(false));
    movie->Play();
    QVERIFY(!failed.wait(1000));
    QCOMPARE(evaluate(movie, playing), QVariant(false));
}

// A renderer that dies takes the page with it: the player says the movie
// cannot play, in the movie's area, and takes commands as before.
void TestRuffleMovie::deadRendererShowsMessage()
{
    const QString url = m_site.url(u"movies/long.swf"_s);
    RuffleMovie *movie = open(url);
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    QVERIFY(waitForFrames(frames, 2));
    const qint64 renderer = pageOf(movie)->renderProcessPid();
    QVERIFY(renderer > 0);
    QCOMPARE(kill(pid_t(renderer), SIGKILL), 0);
    QVERIFY(failed.wait(10000));
    const QString message = u"这个动画无法播放。\n"_s + url;
    QCOMPARE(failed.at(0).at(0).toString(), message);
    auto *shown = movie->widget()->findChild<QLabel *>(u"movieMessage"_s);
    QVERIFY(shown);
    QCOMPARE(shown->text(), message);
    QTRY_VERIFY(showsColor(movie->widget(), qRgb(0x30, 0x30, 0x30)));
    movie->Play();
    movie->seek(3);
    movie->setVolume(50);
    QCOMPARE(failed.size(), 1);
}

void TestRuffleMovie::mouseWindowIsTheView()
{
    RuffleMovie *movie = open(m_site.url(u"movies/plain.swf"_s));
    QSignalSpy loaded(movie, &RuffleMovie::movieLoaded);
    QVERIFY(loaded.wait(20000));
    QWidget *view = movie->widget();
    QTRY_VERIFY(view->focusProxy());
    QVERIFY(movie->isMovieWindow(view));
    QVERIFY(movie->isMovieWindow(view->focusProxy()));
    QVERIFY(!movie->isMovieWindow(m_window.get()));
    QVERIFY(!movie->isMovieWindow(nullptr));

    QPointer<QWidget> guard(view);
    delete movie;
    QVERIFY(guard.isNull());
}

void TestRuffleMovie::factoryWithoutRuffleThrows()
{
    RuffleMovieFactory factory(QUrl(m_site.url(QString())), u"/nonexistent/ruffle"_s);
    QWidget parent;
    // The warm-up finds nothing to warm and leaves the message to create.
    factory.warmUp();
    try {
        factory.create(&parent);
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(), u"找不到动画播放器 Ruffle:/nonexistent/ruffle"_s);
    }
}

// The spare made while the player is closed is a page of its own: nothing
// of the movie before (its frame, what its scripts left in the page) reaches
// the next.
void TestRuffleMovie::warmedPagesStartFresh()
{
    RuffleMovieFactory factory(QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR));
    factory.warmUp();
    RuffleMovie *first = create(&factory);
    QVERIFY(isWarmPage(first));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(first, u"document.body.dataset.ruffle"_s).toString(), u"warm"_s, 30000);
    first->setMovie(m_site.url(u"movies/long.swf"_s));
    QSignalSpy firstFrames(first, &RuffleMovie::fsCommand);
    QVERIFY(waitForFrames(firstFrames, 3));
    QTRY_VERIFY(lastFrame(firstFrames) > 2);
    evaluate(first, u"window.leftover = 1"_s);

    // The player window closing prepares the next spare.
    m_window->hide();
    QCoreApplication::processEvents();
    RuffleMovie *second = create(&factory);
    QVERIFY(isWarmPage(second));
    QSignalSpy secondFrames(second, &RuffleMovie::fsCommand);
    second->setMovie(m_site.url(u"movies/long.swf"_s));
    QVERIFY(waitForFrames(secondFrames, 2));
    QCOMPARE(secondFrames.at(0).at(1).toInt(), 1);
    QCOMPARE(secondFrames.at(1).at(1).toInt(), 2);
    QCOMPARE(evaluate(second, u"typeof window.leftover"_s).toString(), u"undefined"_s);
}

// The first click may come before the spare has compiled Ruffle.
void TestRuffleMovie::movieOpenedWhileWarmingPlays()
{
    RuffleMovieFactory factory(QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR));
    factory.warmUp();
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    auto *movie = static_cast<RuffleMovie *>(factory.create(m_window.get()));
    movie->widget()->setGeometry(0, 0, 320, 240);
    m_window->show();
    QVERIFY(isWarmPage(movie));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(u"movies/plain.swf"_s));
    movie->Play();
    QVERIFY(waitForFrames(frames, 3));
    QTRY_VERIFY(showsColor(movie->widget(), Red));
    m_window.reset();
}

// Entering and leaving full screen hides the window and shows it again at
// once: the movie plays on, and no spare may compile Ruffle beside it. A
// window that stays hidden makes one.
void TestRuffleMovie::reframedWindowMakesNoSpare()
{
    RuffleMovie *first = open(m_site.url(u"movies/plain.swf"_s));
    QSignalSpy frames(first, &RuffleMovie::fsCommand);
    QVERIFY(waitForFrames(frames, 1));
    m_window->setWindowFlag(Qt::FramelessWindowHint, true);
    m_window->show();
    // Whatever the hide set off has run by then.
    QTest::qWait(200);
    QVERIFY(!isWarmPage(create()));

    m_window->hide();
    QCoreApplication::processEvents();
    QVERIFY(isWarmPage(create()));
}

// A spare whose renderer died is no page for a movie: the next movie gets
// one that plays.
void TestRuffleMovie::deadSpareIsNotHandedOut()
{
    RuffleMovieFactory factory(QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR));
    const QList<qint64> before = renderers();
    factory.warmUp();
    // The spare's renderer, once Ruffle is in it: a renderer killed before
    // the page is in it would only be replaced.
    const auto spare = [&before] {
        const QList<qint64> now = renderers();
        const auto found = std::find_if(now.cbegin(), now.cend(),
                                        [&](qint64 pid) { return !before.contains(pid) && residentMegabytes(pid) > 100; });
        return found == now.cend() ? 0 : *found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(spare() > 0, 30000);
    const qint64 renderer = spare();
    // The engine learns of the end a little later; the factory must not
    // hand the page out in between either.
    QCOMPARE(kill(pid_t(renderer), SIGKILL), 0);
    QTRY_VERIFY(hasEnded(renderer));

    QWidget window;
    window.resize(320, 240);
    auto *movie = static_cast<RuffleMovie *>(factory.create(&window));
    movie->widget()->setGeometry(0, 0, 320, 240);
    window.show();
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(u"movies/plain.swf"_s));
    QVERIFY(waitForFrames(frames, 3));
}

// The next movie plays in the page of the one before, Ruffle loaded there
// already: in a player of its own, from its first frame, hearing nothing of
// the movie before, whose player has gone with its frames and timers.
void TestRuffleMovie::nextMovieTakesOverThePage()
{
    RuffleMovie *first = open(m_site.url(u"movies/long.swf"_s));
    QSignalSpy firstFrames(first, &RuffleMovie::fsCommand);
    QVERIFY(waitForFrames(firstFrames, 3));
    const QPointer<QWebEnginePage> page = pageOf(first);

    RuffleMovie *second = create();
    QCOMPARE(pageOf(second), page.data());
    QSignalSpy secondFrames(second, &RuffleMovie::fsCommand);
    QSignalSpy failures(second, &RuffleMovie::movieFailed);
    second->setMovie(m_site.url(u"movies/long.swf"_s));
    QVERIFY(waitForFrames(secondFrames, 3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(secondFrames.at(i).at(1).toInt(), i + 1);
    QCOMPARE(evaluate(second, u"document.querySelectorAll('ruffle-player').length"_s).toInt(), 1);
    second->StopPlay();
    QVERIFY(becomesQuiet(secondFrames));
    QVERIFY(failures.isEmpty());
}

// A page whose movie failed may hold Ruffle in a state no movie should meet:
// the next movie gets another.
void TestRuffleMovie::failedMovieTakesItsPageAlong()
{
    RuffleMovie *first = open(m_site.url(u"movies/text.swf"_s));
    QSignalSpy failed(first, &RuffleMovie::movieFailed);
    QVERIFY(failed.wait(20000));
    const QPointer<QWebEnginePage> page = pageOf(first);

    RuffleMovie *second = create();
    QVERIFY(page.isNull());
    QSignalSpy frames(second, &RuffleMovie::fsCommand);
    second->setMovie(m_site.url(u"movies/plain.swf"_s));
    QVERIFY(waitForFrames(frames, 3));
}

void TestRuffleMovie::brokenRuffleFailsAsWithoutWarmUp_data()
{
    QTest::addColumn<QStringList>("files");

    // The wasm is fetched as the first player starts: the warm-up meets its absence first.
    QTest::newRow("without its wasm") << QStringList{u"ruffle.js"_s, u"core.ruffle.*.js"_s};
    QTest::newRow("without its core") << QStringList{u"ruffle.js"_s, u"*.wasm"_s};
}

// A warm-up that fails leaves opening a movie as it is without one: the
// movie shows the same message.
void TestRuffleMovie::brokenRuffleFailsAsWithoutWarmUp()
{
    QFETCH(QStringList, files);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir ruffle(QString::fromUtf8(ZIRRABEE_RUFFLE_DIR));
    for (const QString &file : ruffle.entryList(files, QDir::Files))
        QVERIFY(QFile::copy(ruffle.filePath(file), folder.filePath(file)));

    QStringList messages;
    for (const bool warm : {false, true}) {
        RuffleMovieFactory factory(QUrl(m_site.url(QString())), folder.path());
        if (warm)
            factory.warmUp();
        QWidget window;
        auto *movie = static_cast<RuffleMovie *>(factory.create(&window));
        QCOMPARE(isWarmPage(movie), warm);
        QSignalSpy failed(movie, &RuffleMovie::movieFailed);
        movie->setMovie(m_site.url(u"movies/plain.swf"_s));
        QVERIFY(failed.wait(30000));
        messages << failed.at(0).at(0).toString();
        delete movie;
    }
    QCOMPARE(messages.at(1), messages.at(0));
}

int main(int argc, char **argv)
{
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestRuffleMovie test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rufflemovie.moc"
