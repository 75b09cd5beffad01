#include "core/error.h"
#include "platform/platformschemes.h"
#include "platform/rufflemovie.h"
#include "testsite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <memory>
#include <optional>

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
    void stopPlayHoldsAndPlayResumes();
    void rewindAndStopReturnToFirstFrame();
    void forwardAndBackStepOneFrame();
    void commandsBeforeLoadWait();
    void oneFrameMovieIgnoresFrameCommands();
    void volumeReachesRuffle_data();
    void volumeReachesRuffle();
    void unloadableMovieShowsMessage_data();
    void unloadableMovieShowsMessage();
    void mouseWindowIsTheView();
    void factoryWithoutRuffleThrows();
    void warmedPagesStartFresh();
    void movieOpenedWhileWarmingPlays();
    void brokenRuffleFailsAsWithoutWarmUp_data();
    void brokenRuffleFailsAsWithoutWarmUp();

private:
    // Creates a control in a shown window.
    RuffleMovie *create();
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

void TestRuffleMovie::initTestCase()
{
    QVERIFY(m_site.isRunning() && m_elsewhere.isRunning());
    const QStringList moving{u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s};
    const QByteArray plain = makeSwf(moving);
    QVERIFY(plain.startsWith("FWS"));
    m_site.addFile(u"movies/plain.swf"_s, plain);
    m_site.addFile(u"movies/packed.swf"_s, makeSwf(moving + QStringList{u"--compressed"_s}));
    // Long enough that frame 1 comes back only when a command brings it.
    m_site.addFile(u"movies/long.swf"_s,
                   makeSwf({u"--frames"_s, u"200"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s}));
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
}

RuffleMovie *TestRuffleMovie::create()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    auto *movie = static_cast<RuffleMovie *>(m_factory.create(m_window.get()));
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

bool TestRuffleMovie::showsColor(QWidget *widget, QRgb color)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb pixel = image.pixel(x, y);
            if (qAbs(qRed(pixel) - qRed(color)) < 12 && qAbs(qGreen(pixel) - qGreen(color)) < 12
                && qAbs(qBlue(pixel) - qBlue(color)) < 12)
                return true;
        }
    }
    return false;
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

void TestRuffleMovie::stopPlayHoldsAndPlayResumes()
{
    RuffleMovie *movie = open(m_site.url(u"movies/long.swf"_s));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    QVERIFY(waitForFrames(frames, 2));

    movie->StopPlay();
    QVERIFY(becomesQuiet(frames));

    frames.clear();
    movie->Play();
    QVERIFY(waitForFrames(frames, 2));
}

void TestRuffleMovie::rewindAndStopReturnToFirstFrame()
{
    RuffleMovie *movie = open(m_site.url(u"movies/long.swf"_s));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    QVERIFY(waitForFrames(frames, 3));
    QTRY_VERIFY(lastFrame(frames) > 1);

    movie->Rewind();
    movie->Stop();
    // A stalled page is quiet too: the movie must be back at frame 1 first.
    QTRY_COMPARE(lastFrame(frames), 1);
    QVERIFY(becomesQuiet(frames));
    QCOMPARE(lastFrame(frames), 1);
}

void TestRuffleMovie::forwardAndBackStepOneFrame()
{
    RuffleMovie *movie = open(m_site.url(u"movies/long.swf"_s));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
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
}

// The player window calls Play right after setting the movie, and the user may
// press a button while it loads.
void TestRuffleMovie::commandsBeforeLoadWait()
{
    RuffleMovie *movie = open(m_site.url(u"movies/long.swf"_s));
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    movie->Play();
    movie->Rewind();
    movie->Stop();
    QVERIFY(waitForFrames(frames, 1));
    QVERIFY(becomesQuiet(frames));
    QCOMPARE(lastFrame(frames), 1);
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

// Each movie gets a page of its own: nothing of the one before (its frame,
// what its scripts left in the page) reaches the next, warm page or not.
void TestRuffleMovie::warmedPagesStartFresh()
{
    m_factory.warmUp();
    RuffleMovie *first = create();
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
    RuffleMovie *second = create();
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
    registerPlatformSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestRuffleMovie test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rufflemovie.moc"
