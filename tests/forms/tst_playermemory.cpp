// What the player keeps across movies and starts, on the fake movie and a real store: the
// volume, mute and continuous play as the controls left them, and where each title was left.
#include "formfixture.h"
#include "support/filesizelimit.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString Title = u"两只老虎"_s;
// 20 seconds at 24 frames a second: the first and last 5 seconds are 120 frames each.
constexpr int TotalFrames = 480;
constexpr double FrameRate = 24.0;

} // namespace

class tst_PlayerMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsSurviveARestart();
    void place_data();
    void place();
    void fromTheStart();
    void barOverTheMovieOnly();
    void placeUntouchedWithoutATimeline();
    void fullDiskIsToldOnce();
    void watchedSeconds_data();
    void watchedSeconds();

private:
    static FakeMovieControl *movie(const FormFixture &f) { return f.movies.created.last().data(); }
    static QWidget *bar(const FormFixture &f) { return f.showform->findChild<QWidget *>(u"resumeBar"_s); }
    // Opens the title as the main window does and tells its timeline.
    static void open(FormFixture &f, const QString &title = Title,
                     MovieControl::Timeline timeline = MovieControl::Timeline::Seekable)
    {
        f.showform->replaceMovieControl(Tshowform::MovieSource::Elsewhere, title);
        f.showform->show();
        movie(f)->tellTimeline(timeline, TotalFrames, FrameRate);
    }
    static QStringList seeks(const FormFixture &f)
    {
        return movie(f)->calls.filter(QRegularExpression(u"^Seek "_s));
    }
};

void tst_PlayerMemory::settingsSurviveARestart()
{
    QTemporaryDir folder;
    {
        FormFixture f(folder.path());
        f.showform->replaceMovieControl();
        auto *slider = f.showform->findChild<QSlider *>(u"volumeSlider"_s);
        for (int i = 0; i < 7; ++i)
            slider->triggerAction(QAbstractSlider::SliderPageStepSub);
        f.showform->findChild<QToolButton *>(u"volumeMute"_s)->click();
        f.showform->findChild<QToolButton *>(u"continuousPlay"_s)->click();
        QCOMPARE(movie(f)->volume, 0);
        QVERIFY(f.errors.isEmpty());
    }
    // No close: the values were kept the moment they changed, as a killed program needs.
    FormFixture f(folder.path());
    auto *slider = f.showform->findChild<QSlider *>(u"volumeSlider"_s);
    auto *mute = f.showform->findChild<QToolButton *>(u"volumeMute"_s);
    auto *continuous = f.showform->findChild<QToolButton *>(u"continuousPlay"_s);
    f.showform->show();
    QCOMPARE(slider->value(), 30);
    QCOMPARE(mute->property("imageIndex").toInt(), 21);
    QVERIFY(!continuous->isChecked());
    QCOMPARE(continuous->property("imageIndex").toInt(), 23);
    f.showform->replaceMovieControl();
    QCOMPARE(movie(f)->volume, 0);

    // Unmuting by the slider is kept too.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    FormFixture again(folder.path());
    again.showform->replaceMovieControl();
    QCOMPARE(movie(again)->volume, 35);
    QVERIFY(f.errors.isEmpty() && again.errors.isEmpty());
}

void tst_PlayerMemory::place_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("resumed");

    // How the movie is left: the player closed, another movie opened, the program ended.
    for (const QString &leave : {u"close"_s, u"other movie"_s, u"program end"_s})
        QTest::addRow("middle, %s", qPrintable(leave)) << 240 << false << leave << 240;
    QTest::newRow("just past the first seconds") << 121 << false << u"close"_s << 121;
    QTest::newRow("first seconds") << 120 << false << u"close"_s << 0;
    QTest::newRow("last seconds") << 361 << false << u"close"_s << 0;
    QTest::newRow("just before the last seconds") << 360 << false << u"close"_s << 360;
    // A movie that reached its end starts over, even when it looped on into its middle.
    QTest::newRow("reached its end, looped on") << 240 << true << u"close"_s << 0;
}

void tst_PlayerMemory::place()
{
    QFETCH(int, frame);
    QFETCH(bool, ended);
    QFETCH(QString, leave);
    QFETCH(int, resumed);
    QTemporaryDir folder;
    {
        FormFixture f(folder.path());
        open(f);
        if (ended) {
            movie(f)->showFrame(TotalFrames);
            movie(f)->arriveAtEnd();
            QCoreApplication::sendPostedEvents();
        }
        movie(f)->showFrame(frame);
        if (leave == "close"_L1)
            f.showform->close();
        else if (leave == "other movie"_L1)
            open(f, u"小老鼠上灯台"_s);
        else
            f.mainform->close();
        QVERIFY(f.errors.isEmpty());
    }
    FormFixture f(folder.path());
    open(f);
    QCOMPARE(seeks(f), resumed ? QStringList{u"Seek %1"_s.arg(resumed)} : QStringList());
    QCOMPARE(bar(f)->isVisible(), resumed > 0);
    // The other title has a place of its own, none.
    open(f, u"小老鼠上灯台"_s);
    QCOMPARE(seeks(f), QStringList());
    QVERIFY(!bar(f)->isVisible());
}

void tst_PlayerMemory::fromTheStart()
{
    FormFixture f;
    open(f);
    movie(f)->showFrame(240);
    f.showform->close();
    open(f);
    QVERIFY(bar(f)->isVisible());
    auto *button = bar(f)->findChild<QPushButton *>(u"resumeFromStart"_s);
    QCOMPARE(button->text(), u"从头播放"_s);
    QCOMPARE(bar(f)->findChild<QLabel *>()->text(), u"从上次的地方继续播放 ·"_s);
    button->click();
    QCOMPARE(seeks(f), (QStringList{u"Seek 240"_s, u"Seek 1"_s}));
    QCOMPARE(movie(f)->calls.last(), u"Play"_s);
    QVERIFY(!bar(f)->isVisible());
    // Started over and left there: the next time starts from frame 1 too.
    f.showform->close();
    QCOMPARE(f.store->position(Title), std::nullopt);

    // Otherwise the bar goes by itself.
    movie(f)->showFrame(240);
    f.showform->close();
    open(f);
    QVERIFY(bar(f)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!bar(f)->isVisible(), 8000 + 2000);
    QVERIFY(f.errors.isEmpty());
}

// The bar lies over the movie's bottom edge, in a window of its own above the movie's web view,
// and keeps there as the player moves; the transport bar below does not move.
void tst_PlayerMemory::barOverTheMovieOnly()
{
    FormFixture f;
    open(f);
    QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    auto *transport = f.showform->findChild<QWidget *>(u"sPanel7"_s);
    const QRect transportBefore = transport->geometry();
    movie(f)->showFrame(240);
    f.showform->close();
    open(f);
    QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    QVERIFY(bar(f)->isVisible());
    QVERIFY(bar(f)->isWindow());
    QCOMPARE(transport->geometry(), transportBefore);
    const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const auto over = [&] {
        const QRect movieRect = onScreen(movie(f)->widget());
        const QRect barRect = onScreen(bar(f));
        return movieRect.contains(barRect) && barRect.bottom() == movieRect.bottom()
               && qAbs(barRect.center().x() - movieRect.center().x()) <= 1;
    };
    QTRY_VERIFY(over());
    QVERIFY(bar(f)->height() < 60);

    f.showform->move(f.showform->pos() + QPoint(40, 30));
    QTRY_VERIFY(over());
    f.showform->resize(f.showform->size() + QSize(100, 50));
    QTRY_VERIFY(over());
    // Hidden with the player, back with it while the notice lasts.
    f.showform->hide();
    QVERIFY(!bar(f)->isVisible());
    f.showform->show();
    QVERIFY(bar(f)->isVisible());
    QTRY_VERIFY(over());
}

// A movie closed before its timeline was known, or one whose frames cannot be followed, says
// nothing about where its title was left.
void tst_PlayerMemory::placeUntouchedWithoutATimeline()
{
    FormFixture f;
    open(f);
    movie(f)->showFrame(240);
    f.showform->close();
    f.showform->replaceMovieControl(Tshowform::MovieSource::Elsewhere, Title);
    f.showform->close();
    QCOMPARE(f.store->position(Title), 240);
    open(f, Title, MovieControl::Timeline::ActionScript3);
    QCOMPARE(seeks(f), QStringList());
    f.showform->close();
    QCOMPARE(f.store->position(Title), 240);
}

// A store that can no longer write says so once; the movie the child asked for opens all the
// same, and the controls go on working for the rest of the run.
void tst_PlayerMemory::fullDiskIsToldOnce()
{
    FormFixture f;
    open(f);
    movie(f)->showFrame(240);
    const QString log = LocalStore::pathIn(f.folder.path()) + u"-wal"_s;
    FileSizeLimit full(QFileInfo(log).size());

    // Keeping the first title's place fails as the second opens.
    open(f, u"小老鼠上灯台"_s);
    QCOMPARE(f.movies.created.size(), 2);
    QVERIFY(movie(f));
    QCOMPARE(f.errors, QStringList());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(u"关闭后不会记住"_s), qPrintable(f.errors.first()));

    auto *slider = f.showform->findChild<QSlider *>(u"volumeSlider"_s);
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    f.showform->findChild<QToolButton *>(u"volumeMute"_s)->click();
    movie(f)->showFrame(240);
    f.showform->close();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(movie(f)->volume, 0);
    // This run still goes on from where it left the second title.
    open(f, u"小老鼠上灯台"_s);
    QCOMPARE(seeks(f), QStringList{u"Seek 240"_s});
}

void tst_PlayerMemory::watchedSeconds_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("seconds");

    // Each movie is opened and shown; "wait" moves the test's clock by 4 seconds.
    QTest::newRow("playing in view") << u"timeline, wait, wait"_s << 8;
    QTest::newRow("loading") << u"wait, timeline, wait"_s << 4;
    QTest::newRow("paused and played") << u"timeline, wait, pause, wait, pause, wait"_s << 8;
    QTest::newRow("a frame step halts it") << u"timeline, wait, step, wait"_s << 4;
    QTest::newRow("stopped") << u"timeline, wait, stop, wait"_s << 4;
    QTest::newRow("minimised") << u"timeline, wait, minimise, wait, restore, wait"_s << 8;
    QTest::newRow("player closed") << u"timeline, wait, close, wait"_s << 4;
    QTest::newRow("halted at its end, sought back") << u"timeline, wait, end, wait, seek, wait"_s << 8;
    QTest::newRow("another movie") << u"timeline, wait, other, wait"_s << 4;
}

// The seconds counted for the title through the real window's events, on the test's clock.
void tst_PlayerMemory::watchedSeconds()
{
    QFETCH(QString, steps);
    QFETCH(int, seconds);
    FormFixture f;
    f.showform->replaceMovieControl(Tshowform::MovieSource::Elsewhere, Title);
    f.showform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    const auto tool = [&](const char *name) { return f.showform->findChild<QToolButton *>(QLatin1String(name)); };
    for (const QString &step : steps.split(u", "_s)) {
        if (step == "timeline"_L1) {
            movie(f)->tellTimeline(MovieControl::Timeline::Seekable, TotalFrames, FrameRate);
            movie(f)->showFrame(1);
        } else if (step == "wait"_L1) {
            f.clock.wait(4000);
        } else if (step == "pause"_L1) {
            tool("sSpeedButton3")->click();
        } else if (step == "step"_L1) {
            tool("sSpeedButton4")->click();
        } else if (step == "stop"_L1) {
            tool("sSpeedButton6")->click();
        } else if (step == "minimise"_L1) {
            f.showform->showMinimized();
        } else if (step == "restore"_L1) {
            f.showform->showNormal();
        } else if (step == "close"_L1) {
            f.showform->close();
        } else if (step == "end"_L1) {
            movie(f)->showFrame(TotalFrames);
            movie(f)->arriveAtEnd();
            QCoreApplication::sendPostedEvents();
        } else if (step == "seek"_L1) {
            f.showform->findChild<QSlider *>(u"seekSlider"_s)->setValue(200);
            movie(f)->showFrame(200);
        } else if (step == "other"_L1) {
            open(f, u"小老鼠上灯台"_s);
        } else {
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }
    f.mainform->close();
    QCOMPARE(f.store->watchedSeconds(Title, f.clock.today()), seconds);
    QVERIFY(f.errors.isEmpty());
}

QTEST_MAIN(tst_PlayerMemory)
#include "tst_playermemory.moc"
