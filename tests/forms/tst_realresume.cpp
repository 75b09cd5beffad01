// Resuming a title where it was left, on the real player: Ruffle in a web view playing movies of
// the local site, and a real store in a temporary folder. Each opening of a title is a fresh movie
// control, as when the family plays it again; the movie's own reports of the frames it runs say
// which frame it showed.
#include "app/errorhandler.h"
#include "app/systemwatchclock.h"
#include "core/familycontrols.h"
#include "core/localstore.h"
#include "forms/player/tshowform.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "platform/testsite.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Title = u"小兔子乖乖"_s;
// 20 seconds at 20 frames a second: the first and last 5 seconds are 100 frames each.
constexpr int TotalFrames = 400;
constexpr int Middle = 200;

// The frames a movie reported running, in order.
QList<int> framesRun(const QSignalSpy &reports)
{
    QList<int> frames;
    for (const QVariantList &report : reports) {
        if (report.at(0).toString() == "frame"_L1)
            frames.append(report.at(1).toInt());
    }
    return frames;
}

// The first frame that does not follow on from the one before, counting from frame 1: where a
// seek took the movie. 0 while the movie only played on from its start.
int firstJump(const QSignalSpy &reports)
{
    int previous = 0;
    for (int frame : framesRun(reports)) {
        if (frame != previous + 1)
            return frame;
        previous = frame;
    }
    return 0;
}

int lastRun(const QSignalSpy &reports)
{
    const QList<int> frames = framesRun(reports);
    return frames.isEmpty() ? 0 : frames.last();
}

} // namespace

class tst_RealResume : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void resumesWithinOneFrame();
    void closedAtOnceKeepsThePlace();
    void endedStartsFromFrameOne_data();
    void endedStartsFromFrameOne();
    void closedBeforeItStartsFallsSilent();
    void timeUpLetsTheCartoonFinish();

private:
    // Opens the title as the main window does. The spy records the movie's frame reports from
    // its very first frame.
    RuffleMovie *open(const QString &path, std::unique_ptr<QSignalSpy> &reports);
    // Closes the player and waits until its movie runs no more frames: the frame it was left on.
    // 0 when it never halts.
    int closeAndSettle(QSignalSpy &reports);
    QWidget *bar() const { return m_player->findChild<QWidget *>(u"resumeBar"_s); }
    QSlider *slider() const { return m_player->findChild<QSlider *>(u"seekSlider"_s); }

    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    RuffleMovieFactory m_movies{QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    std::unique_ptr<QTemporaryDir> m_storeFolder;
    std::unique_ptr<LocalStore> m_store;
    SystemWatchClock m_clock;
    std::unique_ptr<Tshowform> m_player;
    QStringList m_errors;
};

void tst_RealResume::initTestCase()
{
    QVERIFY(m_site.isRunning());
    const QStringList movie{u"--frames"_s, QString::number(TotalFrames), u"--fps"_s, u"20"_s, u"--report-frames"_s};
    m_site.addFile(u"loops.swf"_s, makeSwf(movie));
    m_site.addFile(u"halts.swf"_s, makeSwf(movie + QStringList{u"--stop-at-end"_s}));
}

void tst_RealResume::init()
{
    m_errors.clear();
    ErrorHandler::setPresenter([this](const QString &, const QString &text) { m_errors.append(text); });
    m_storeFolder = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<LocalStore>(LocalStore::pathIn(m_storeFolder->path()));
    m_player = std::make_unique<Tshowform>(m_movies, *m_store, m_clock, nullptr);
}

void tst_RealResume::cleanup()
{
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    m_player.reset();
    m_store.reset();
    ErrorHandler::setPresenter({});
}

RuffleMovie *tst_RealResume::open(const QString &path, std::unique_ptr<QSignalSpy> &reports)
{
    auto *movie = static_cast<RuffleMovie *>(m_player->replaceMovieControl(Tshowform::MovieSource::Elsewhere, Title));
    reports = std::make_unique<QSignalSpy>(movie, &RuffleMovie::fsCommand);
    movie->setMovie(m_site.url(path));
    movie->Play();
    m_player->show();
    return movie;
}

int tst_RealResume::closeAndSettle(QSignalSpy &reports)
{
    m_player->close();
    // Frames come at 20 a second; a busy machine stalls the page for more than half a second now
    // and then.
    const QDeadlineTimer deadline(30000);
    int last = -1;
    while (last != lastRun(reports)) {
        if (deadline.hasExpired())
            return 0;
        last = lastRun(reports);
        reports.wait(1500);
    }
    return last;
}

// Left in the middle while playing, the title goes on from the frame it was left on; the bar's
// button then takes it to frame 1, and from there it is not resumed again.
void tst_RealResume::resumesWithinOneFrame()
{
    std::unique_ptr<QSignalSpy> reports;
    open(u"loops.swf"_s, reports);
    QTRY_VERIFY_WITH_TIMEOUT(slider()->isEnabled(), 20000);
    QVERIFY(!bar()->isVisible());
    slider()->setValue(Middle);
    QTRY_COMPARE(firstJump(*reports), Middle);
    QTRY_VERIFY(lastRun(*reports) > Middle + 10);
    const int left = closeAndSettle(*reports);
    QVERIFY(left > 0);
    QVERIFY(m_store->position(Title));

    open(u"loops.swf"_s, reports);
    QTRY_VERIFY_WITH_TIMEOUT(firstJump(*reports) != 0, 20000);
    QVERIFY2(qAbs(firstJump(*reports) - left) <= 1,
             qPrintable(u"left on frame %1, resumed on %2"_s.arg(left).arg(firstJump(*reports))));
    QVERIFY(bar()->isVisible());
    // The readout follows the movie, not the slider's start.
    QTRY_VERIFY(slider()->value() >= left - 1);
    QVERIFY(m_player->findChild<QLabel *>(u"positionLabel"_s)->text().contains(u" / %1"_s.arg(TotalFrames)));

    reports->clear();
    bar()->findChild<QPushButton *>(u"resumeFromStart"_s)->click();
    QVERIFY(!bar()->isVisible());
    QTRY_VERIFY(framesRun(*reports).contains(1));
    QTRY_VERIFY(slider()->value() < 50);
    QVERIFY(closeAndSettle(*reports) > 0);
    QCOMPARE(m_store->position(Title), std::nullopt);

    open(u"loops.swf"_s, reports);
    QTRY_VERIFY_WITH_TIMEOUT(lastRun(*reports) >= 30, 20000);
    QCOMPARE(firstJump(*reports), 0);
    QVERIFY(!bar()->isVisible());
}

// A player closed the moment its movie shows, before the seek to the kept place has come
// through, leaves the place as it was.
void tst_RealResume::closedAtOnceKeepsThePlace()
{
    m_store->keepPosition(Title, Middle);
    std::unique_ptr<QSignalSpy> reports;
    RuffleMovie *movie = open(u"loops.swf"_s, reports);
    QSignalSpy frames(movie, &MovieControl::frameChanged);
    QVERIFY(frames.wait(20000));
    m_player->close();
    QCOMPARE(m_store->position(Title), Middle);

    open(u"loops.swf"_s, reports);
    QTRY_VERIFY_WITH_TIMEOUT(firstJump(*reports) != 0, 20000);
    QCOMPARE(firstJump(*reports), Middle);
}

void tst_RealResume::endedStartsFromFrameOne_data()
{
    QTest::addColumn<QString>("path");
    // Where the movie is when the player closes after its end.
    QTest::addColumn<int>("closedAfter");

    QTest::newRow("halts on its last frame") << u"halts.swf"_s << TotalFrames;
    // Looped on into its middle: still a movie that was seen to its end.
    QTest::newRow("loops on") << u"loops.swf"_s << 120;
}

// A title watched to its end starts from frame 1 next time, whatever was kept for it before.
void tst_RealResume::endedStartsFromFrameOne()
{
    QFETCH(QString, path);
    QFETCH(int, closedAfter);
    m_store->keepPosition(Title, Middle);
    std::unique_ptr<QSignalSpy> reports;
    RuffleMovie *movie = open(path, reports);
    QSignalSpy ends(movie, &MovieControl::reachedEnd);
    QTRY_VERIFY_WITH_TIMEOUT(firstJump(*reports) == Middle, 20000);
    slider()->setValue(TotalFrames - 20);
    QTRY_COMPARE(ends.size(), 1);
    const auto sinceTheEnd = [&] {
        const QList<int> frames = framesRun(*reports);
        return frames.mid(frames.lastIndexOf(TotalFrames));
    };
    QTRY_VERIFY_WITH_TIMEOUT(sinceTheEnd().contains(closedAfter), 15000);
    QVERIFY(closeAndSettle(*reports) > 0);

    open(path, reports);
    QTRY_VERIFY_WITH_TIMEOUT(lastRun(*reports) >= 30, 20000);
    QCOMPARE(firstJump(*reports), 0);
    QVERIFY(!bar()->isVisible());
}

// A player closed before its movie's first frames halts the movie all the same, though the
// page, hidden with the window, gets no animation frames.
void tst_RealResume::closedBeforeItStartsFallsSilent()
{
    for (int round = 0; round < 5; ++round) {
        std::unique_ptr<QSignalSpy> reports;
        open(u"loops.swf"_s, reports);
        QVERIFY(QTest::qWaitForWindowExposed(m_player.get()));
        m_player->close();
        const int reported = reports->size();
        QTest::qWait(4000);
        const int settled = lastRun(*reports);
        QTest::qWait(3000);
        QVERIFY2(lastRun(*reports) == settled,
                 qPrintable(u"round %1: the hidden movie played on, from frame %2 to %3 (%4 reports at the close)"_s
                                .arg(round).arg(settled).arg(lastRun(*reports)).arg(reported)));
    }
}

// The day's time running out while a cartoon plays lets it play to its real end; then it is gone,
// the reason shows over the player, and nothing else starts.
void tst_RealResume::timeUpLetsTheCartoonFinish()
{
    FamilySettings policy;
    policy.dailyMinutes = 1;
    FamilyControls family(*m_store, m_clock, policy);
    m_player->attachFamily(family);
    std::unique_ptr<QSignalSpy> reports;
    open(u"halts.swf"_s, reports);
    QTRY_VERIFY_WITH_TIMEOUT(slider()->isEnabled(), 20000);

    m_store->addWatchedSeconds(u"别的"_s, m_clock.today(), 60);
    QTest::qWait(2500);
    QVERIFY(m_player->ShockwaveFlash1());
    slider()->setValue(TotalFrames - 40);
    QTRY_VERIFY_WITH_TIMEOUT(!m_player->ShockwaveFlash1(), 15000);
    QCOMPARE(lastRun(*reports), TotalFrames);
    auto *refusal = m_player->findChild<QWidget *>(u"playRefusal"_s);
    QVERIFY(refusal->isVisible());
    QCOMPARE(refusal->windowTitle(), u"今天的动画时间到了"_s);
    QCOMPARE(m_store->position(Title), std::nullopt);
    QVERIFY(!m_player->mayStartMovie());
    m_player.reset();
}

int main(int argc, char *argv[])
{
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_RealResume test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realresume.moc"
