// The player under the family's controls, on the fake movie, a real store and a clock the test
// moves: a refused start, the one-minute notice, the cartoon allowed to finish, and what lifts
// the refusal.
#include "formfixture.h"

#include "core/familycontrols.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"
#include "forms/player/playguard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString First = u"两只老虎"_s;
const QString Second = u"拔萝卜"_s;
const QString TimeUpText = u"今天的动画时间到了"_s;
const QString BedtimeText = u"现在是休息时间"_s;

// Both windows on the doubles, with the family's controls as the policy sets them and the two
// titles in the playlist, the first selected.
struct Family
{
    explicit Family(FamilySettings policy)
        : family(*f.store, f.clock, std::move(policy))
    {
        f.showform->attachFamily(family);
        f.lookup->movies = {{First, u"a.swf"_s}, {Second, u"b.swf"_s}};
        playlist = f.find<TitleListView>("sListBox4");
        playlist->titles()->append({First, Second});
        playlist->setCurrentIndex(playlist->model()->index(0, 0));
    }
    // The player goes before the controls it holds.
    ~Family() { f.mainform.reset(); }

    static FamilySettings daily(int minutes)
    {
        FamilySettings settings;
        settings.dailyMinutes = minutes;
        return settings;
    }

    // Plays the selected playlist entry as the main window's play button does.
    void playSelected() { f.find<QAbstractButton>("sSpeedButton2")->click(); }
    FakeMovieControl *movie() const { return f.movies.created.isEmpty() ? nullptr : f.movies.created.last().data(); }
    void watched(int seconds) { f.store->addWatchedSeconds(u"别的"_s, f.clock.today(), seconds); }
    QWidget *refusal() const { return f.showform->findChild<QWidget *>(u"playRefusal"_s); }
    QString refusalText() const { return f.showform->findChild<QLabel *>(u"playRefusalText"_s)->text(); }
    QWidget *notice() const { return f.showform->findChild<QWidget *>(u"timeNotice"_s); }
    // Waits for the player's next look at the controls: the player's own handler runs before
    // the spy's, so it has seen whatever the test set before.
    bool checked() const
    {
        QSignalSpy checks(f.showform->findChild<PlayGuard *>(), &PlayGuard::checkDue);
        return checks.wait(5000);
    }

    FormFixture f;
    FamilyControls family;
    TitleListView *playlist = nullptr;
};

} // namespace

class tst_PlayerFamily : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedStart_data();
    void refusedStart();
    void noticeOnce();
    void finishingThenStop_data();
    void finishingThenStop();
    void stepsRefused_data();
    void stepsRefused();
    void bedtimeStopsAtOnce();
};

void tst_PlayerFamily::refusedStart_data()
{
    QTest::addColumn<bool>("bedtime");
    QTest::addColumn<QString>("text");
    QTest::newRow("the day's time is used up") << false << TimeUpText;
    QTest::newRow("bedtime") << true << BedtimeText;
}

// Nothing is made to play: the player comes to the front with the reason over the movie area,
// a window titled with it, until the morning or a parent's added minutes.
void tst_PlayerFamily::refusedStart()
{
    QFETCH(bool, bedtime);
    QFETCH(QString, text);
    FamilySettings settings = Family::daily(1);
    settings.bedtime = Bedtime::parse(u"20:30-07:00"_s);
    Family t(settings);
    if (bedtime)
        t.f.clock.setTimeOfDay(QTime(21, 0));
    else
        t.watched(60);

    t.playSelected();
    QVERIFY(t.f.movies.created.isEmpty());
    QVERIFY(t.f.showform->isVisible());
    QVERIFY(t.refusal()->isVisible());
    QVERIFY(t.refusal()->isWindow());
    QCOMPARE(t.refusal()->windowTitle(), text);
    QCOMPARE(t.refusalText(), text);
    QCOMPARE(t.refusal()->frameGeometry().size(), t.f.showform->findChild<QLabel *>(u"sPanel2"_s)->size());
    QVERIFY(t.f.errors.isEmpty());

    if (bedtime)
        t.f.clock.setTimeOfDay(QTime(7, 0));
    else
        t.family.addMinutesToday(5);
    QTRY_VERIFY(!t.refusal()->isVisible());
    t.playSelected();
    QCOMPARE(t.f.movies.created.size(), 1);
    QCOMPARE(t.movie()->calls.first(), u"Movie http://site.test/a.swf"_s);
    QVERIFY(!t.refusal()->isVisible());
}

// Once as the time enters its last minute, a window of its own over the movie's top edge, gone
// after a while; pausing and playing on bring it no second time.
void tst_PlayerFamily::noticeOnce()
{
    Family t(Family::daily(2));
    t.watched(50);
    t.playSelected();
    QVERIFY(t.movie());
    QVERIFY(t.checked());
    QVERIFY(!t.notice()->isVisible());

    t.watched(15);
    QTRY_VERIFY(t.notice()->isVisible());
    QCOMPARE(t.notice()->windowTitle(), u"还有一分钟"_s);
    QVERIFY(t.f.showform->findChild<QLabel *>(u"timeNoticeText"_s)->text().startsWith(u"还有一分钟"_s));
    const QRect area = t.f.showform->findChild<QLabel *>(u"sPanel2"_s)->geometry();
    QCOMPARE(t.notice()->y(), t.f.showform->mapToGlobal(area.topLeft()).y());

    t.f.showform->findChild<QAbstractButton *>(u"sSpeedButton3"_s)->click();
    t.f.showform->findChild<QAbstractButton *>(u"sSpeedButton3"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!t.notice()->isVisible(), 15000);
    t.watched(10);
    QVERIFY(t.checked());
    QVERIFY(!t.notice()->isVisible());
    QVERIFY(t.movie());
    QVERIFY(!t.refusal()->isVisible());
}

void tst_PlayerFamily::finishingThenStop_data()
{
    QTest::addColumn<bool>("atItsEnd");
    QTest::newRow("after five minutes") << false;
    QTest::newRow("at its end") << true;
}

// The cartoon playing when the time runs out plays on until its end or for five minutes, then
// stops where it was, kept for next time, with the reason over the player.
void tst_PlayerFamily::finishingThenStop()
{
    QFETCH(bool, atItsEnd);
    Family t(Family::daily(1));
    // The movie halts at its end rather than handing over to the next entry.
    t.f.showform->findChild<QAbstractButton *>(u"continuousPlay"_s)->click();
    t.playSelected();
    const QPointer<FakeMovieControl> movie = t.movie();
    QVERIFY(movie);
    movie->tellTimeline(MovieControl::Timeline::Seekable, 9600, 24.0);
    movie->showFrame(2400);

    t.watched(60);
    QVERIFY(t.checked());
    QVERIFY(movie);
    QVERIFY(!t.refusal()->isVisible());
    if (atItsEnd) {
        movie->showFrame(9600);
        movie->arriveAtEnd();
        QTRY_VERIFY(!movie);
        QCOMPARE(t.f.store->position(First), std::nullopt);
    } else {
        t.f.clock.wait(4 * 60 * 1000);
        QVERIFY(t.checked());
        QVERIFY(movie);
        t.f.clock.wait(60 * 1000);
        QTRY_VERIFY(!movie);
        QCOMPARE(t.f.store->position(First), 2400);
    }
    QVERIFY(t.refusal()->isVisible());
    QCOMPARE(t.refusal()->windowTitle(), TimeUpText);
    QCOMPARE(t.f.movies.created.size(), 1);
    QCOMPARE(t.playlist->currentIndex().row(), 0);

    // Midnight lifts it.
    t.f.clock.nextDay();
    QTRY_VERIFY(!t.refusal()->isVisible());
    QVERIFY(t.f.errors.isEmpty());
}

void tst_PlayerFamily::stepsRefused_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("selected");
    QTest::newRow("next") << u"sSpeedButton5"_s << 0;
    QTest::newRow("previous") << u"sSpeedButton1"_s << 1;
    QTest::newRow("continuous play") << u"end"_s << 0;
}

// While the cartoon playing finishes, the player's own steps start nothing: they stop it, with
// the reason shown, and the playlist stays where it was.
void tst_PlayerFamily::stepsRefused()
{
    QFETCH(QString, step);
    QFETCH(int, selected);
    Family t(Family::daily(1));
    t.playlist->setCurrentIndex(t.playlist->model()->index(selected, 0));
    t.playSelected();
    const QPointer<FakeMovieControl> movie = t.movie();
    QVERIFY(movie);
    movie->tellTimeline(MovieControl::Timeline::Seekable, 9600, 24.0);
    t.watched(60);
    t.f.lookup->calls.clear();

    if (step == u"end"_s) {
        movie->arriveAtEnd();
        QCoreApplication::sendPostedEvents();
    } else {
        t.f.showform->findChild<QAbstractButton *>(step)->click();
    }
    QVERIFY(!movie);
    QCOMPARE(t.f.movies.created.size(), 1);
    QCOMPARE(t.playlist->currentIndex().row(), selected);
    QCOMPARE(t.f.lookup->calls, QStringList());
    QVERIFY(t.refusal()->isVisible());
    QCOMPARE(t.refusal()->windowTitle(), TimeUpText);
    QVERIFY(t.f.errors.isEmpty());
}

// Bedtime beginning during play stops the movie within a second, however much time is left.
void tst_PlayerFamily::bedtimeStopsAtOnce()
{
    FamilySettings settings = Family::daily(60);
    settings.bedtime = Bedtime::parse(u"20:30-07:00"_s);
    Family t(settings);
    t.f.clock.setTimeOfDay(QTime(20, 29));
    t.playSelected();
    const QPointer<FakeMovieControl> movie = t.movie();
    QVERIFY(movie);
    t.f.clock.setTimeOfDay(QTime(20, 30));
    QTRY_VERIFY(!movie);
    QCOMPARE(t.refusal()->windowTitle(), BedtimeText);
    QCOMPARE(t.refusalText(), BedtimeText);
    QVERIFY(t.refusal()->isVisible());
}

QTEST_MAIN(tst_PlayerFamily)
#include "tst_playerfamily.moc"
