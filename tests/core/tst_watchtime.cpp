#include "doubles/fakewatchclock.h"

#include "core/error.h"
#include "core/localstore.h"
#include "core/watchtime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString A = u"两只老虎"_s;
const QString B = u"拔萝卜"_s;

// Runs one step of a scenario: "start A|B [frames]", "stop", "play", "pause", "show",
// "hide", "frame <n>", "end", "wait <ms>", "flush", "next day".
void runStep(WatchTime &watch, FakeWatchClock &clock, const QString &step)
{
    const QStringList words = step.split(u' ');
    const QString &verb = words.first();
    if (verb == "start"_L1)
        watch.start(words.value(1) == "A"_L1 ? A : B, words.value(2) == "frames"_L1);
    else if (verb == "stop"_L1)
        watch.stop();
    else if (verb == "play"_L1 || verb == "pause"_L1)
        watch.setPlaying(verb == "play"_L1);
    else if (verb == "show"_L1 || verb == "hide"_L1)
        watch.setVisible(verb == "show"_L1);
    else if (verb == "frame"_L1)
        watch.frameShown(words.value(1).toInt());
    else if (verb == "end"_L1)
        watch.reachedEnd();
    else if (verb == "wait"_L1)
        clock.wait(words.value(1).toLongLong());
    else if (verb == "flush"_L1)
        watch.flush();
    else if (step == "next day"_L1)
        clock.nextDay();
    else
        QFAIL(qPrintable(u"unknown step: "_s + step));
}

// Runs sql on the store's file beside LocalStore's own connection.
void execOn(const QString &path, const QString &sql)
{
    const QString name = u"watchtime-raw"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// Makes every write of watched seconds fail, as a full disk would, or lets them through again.
// A trigger before insert fires for an addition to an existing row too.
void breakWrites(const QString &path, bool broken)
{
    execOn(path, broken ? u"CREATE TRIGGER refuse BEFORE INSERT ON watched BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s
                        : u"DROP TRIGGER refuse"_s);
}

} // namespace

class tst_WatchTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counts_data();
    void counts();
    void failedWrite();
};

void tst_WatchTime::counts_data()
{
    QTest::addColumn<QString>("steps");
    // Seconds in the store for A and B on the first day, and on the day after.
    QTest::addColumn<QList<int>>("seconds");

    const QString playingA = u"start A, show, play, "_s;
    const QString playingFramesA = u"start A frames, show, play, frame 1, "_s;

    QTest::newRow("played in view") << playingA + u"wait 10000, flush"_s << QList<int>{10, 0, 0, 0};
    QTest::newRow("paused in the middle")
        << playingA + u"wait 4000, pause, wait 5000, play, wait 3000, flush"_s << QList<int>{7, 0, 0, 0};
    QTest::newRow("minimised in the middle")
        << playingA + u"wait 2000, hide, wait 5000, show, wait 1000, flush"_s << QList<int>{3, 0, 0, 0};
    QTest::newRow("playing, never shown") << u"start A, play, wait 5000, flush"_s << QList<int>{0, 0, 0, 0};
    QTest::newRow("shown, never played") << u"start A, show, wait 5000, flush"_s << QList<int>{0, 0, 0, 0};
    QTest::newRow("played before any title")
        << u"show, play, wait 5000, start A, play, wait 1000, flush"_s << QList<int>{1, 0, 0, 0};
    QTest::newRow("half seconds between pauses add up")
        << playingA + u"wait 1500, pause, wait 700, play, wait 1500, flush"_s << QList<int>{3, 0, 0, 0};
    QTest::newRow("0.4 s flushes accumulate")
        << playingA + QStringList(25, u"wait 400, flush"_s).join(u", "_s) << QList<int>{10, 0, 0, 0};
    QTest::newRow("halted at its end, then looped")
        << playingFramesA + u"wait 3000, frame 100, end, wait 5000, frame 100, wait 1000, frame 1, wait 2000, flush"_s
        << QList<int>{5, 0, 0, 0};
    QTest::newRow("came round past its end")
        << playingFramesA + u"wait 3000, frame 2, end, wait 200, frame 5, wait 2000, flush"_s << QList<int>{5, 0, 0, 0};
    QTest::newRow("halted at its end, then sought back")
        << playingFramesA + u"wait 3000, frame 100, end, wait 5000, frame 50, wait 2000, flush"_s
        << QList<int>{5, 0, 0, 0};
    QTest::newRow("an end without frames halts nothing")
        << playingA + u"wait 3000, end, wait 2000, flush"_s << QList<int>{5, 0, 0, 0};
    QTest::newRow("two titles in turn")
        << playingA + u"wait 3000, start B, wait 2000, play, wait 4000, stop"_s << QList<int>{3, 4, 0, 0};
    QTest::newRow("next title starts out of its halt")
        << playingFramesA + u"wait 3000, frame 100, end, start B frames, play, frame 100, wait 4000, stop"_s
        << QList<int>{3, 4, 0, 0};
    QTest::newRow("hidden when the next title starts")
        << playingA + u"wait 3000, hide, start B, play, wait 4000, show, wait 1000, stop"_s << QList<int>{3, 1, 0, 0};
    QTest::newRow("remainder rounded when the title ends")
        << playingA + u"wait 2600, start B, play, wait 2400, stop"_s << QList<int>{3, 2, 0, 0};
    QTest::newRow("nothing after stop")
        << playingA + u"wait 2000, stop, play, wait 5000, flush, stop"_s << QList<int>{2, 0, 0, 0};
    QTest::newRow("day changed between flushes")
        << playingA + u"wait 5000, flush, wait 2000, next day, wait 1000, flush"_s << QList<int>{5, 0, 3, 0};
}

// Only time the title played in view counts, summed in milliseconds and written in whole seconds.
void tst_WatchTime::counts()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, seconds);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalStore store(LocalStore::pathIn(dir.path()));
    FakeWatchClock clock;
    const QDate firstDay = clock.today();
    WatchTime watch(store, clock);
    for (const QString &step : steps.split(u", "_s)) {
        try {
            runStep(watch, clock, step);
        } catch (const Error &error) {
            QFAIL(qPrintable(step + u": "_s + error.message()));
        }
        if (QTest::currentTestFailed())
            return;
    }

    const QList<int> stored = {store.watchedSeconds(A, firstDay), store.watchedSeconds(B, firstDay),
                               store.watchedSeconds(A, firstDay.addDays(1)), store.watchedSeconds(B, firstDay.addDays(1))};
    QCOMPARE(stored, seconds);
}

// A failed write is reported once and counted once: the store keeps it, and what follows, in
// memory for the rest of the run; a flush with less than a second to write does not touch it.
void tst_WatchTime::failedWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    LocalStore store(path);
    QVERIFY(store.isOnDisk());
    FakeWatchClock clock;
    const QDate day = clock.today();
    WatchTime watch(store, clock);
    watch.start(A, false);
    watch.setVisible(true);
    watch.setPlaying(true);
    clock.wait(2000);
    watch.flush();

    breakWrites(path, true);
    clock.wait(3000);
    QVERIFY_THROWS_EXCEPTION(Error, watch.flush());
    QVERIFY(!store.isOnDisk());
    clock.wait(400);
    watch.flush();
    clock.wait(3000);
    watch.start(B, false);
    watch.setPlaying(true);
    clock.wait(1600);
    watch.stop();

    // 3 s from the failed write, 3.4 s rounded as A ended; the 2 s on disk are not seen.
    QCOMPARE(store.watchedSeconds(A, day), 6);
    QCOMPARE(store.watchedSeconds(B, day), 2);
    breakWrites(path, false);
    QCOMPARE(LocalStore(path).watchedSeconds(A, day), 2);
}

QTEST_GUILESS_MAIN(tst_WatchTime)
#include "tst_watchtime.moc"
