/*
 * Drives PlayAllowance the way the player window does, through a scripted Player over a real
 * LocalStore in a temporary folder and a FakeWatchClock, and compares the log of notices, stops
 * and refusals each script produces. The table rows give steps separated by ", ". allowance runs
 * them in order and records "<step>: <events>" only for steps that produced something. A restart
 * rebuilds FamilyControls, WatchTime and PlayAllowance on the same store and clock, so the rows
 * can show which state survives a new run. bedtimeAcrossMidnight probes the refusal at single
 * times of day, and noControls checks that default settings never stop or warn.
 */
#include "doubles/fakewatchclock.h"

#include "core/error.h"
#include "core/familycontrols.h"
#include "core/localstore.h"
#include "core/playallowance.h"
#include "core/watchtime.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every movie is started under this one title.
const QString Title = u"两只老虎"_s;

// Maps a refusal to the word used in the logs; None and any value the switch does not name both
// end in "none".
QString said(PlayAllowance::Refusal refusal)
{
    switch (refusal) {
    case PlayAllowance::Refusal::TimeUp:
        return u"time up"_s;
    case PlayAllowance::Refusal::Bedtime:
        return u"bedtime"_s;
    case PlayAllowance::Refusal::None:
        break;
    }
    return u"none"_s;
}

// The player as the window drives it over a real store: a check every second, the seconds
// watched written every 5, and the movie stopped when the allowance says so. A restart builds
// the controls, the watching and the allowance again on the same store.
class Player
{
public:
    // The store is made once per Player and is never rebuilt by restart(), so watched seconds and
    // added minutes outlive every restart.
    Player(const QString &folder, FamilySettings policy)
        : m_policy(std::move(policy)), m_store(std::make_unique<LocalStore>(LocalStore::pathIn(folder)))
    {
        restart();
    }

    // Runs one step: "start", "stop", "play", "pause", "show", "hide", "wait <seconds>", "end",
    // "next day", "time HH:MM", "add <minutes>", "restart", "refusal". Returns what happened
    // during the step: "notice", "stop <why>", or the refusal asked for.
    QStringList run(const QString &step)
    {
        // Steps are split on single spaces, so "next day" has the verb "next" and is matched on
        // the whole step further down; an empty step gives one empty word and ends as "unknown
        // step".
        const QStringList words = step.split(u' ');
        const QString &verb = words.first();
        QStringList happened;
        if (verb == "start"_L1) {
            m_movieIn = true;
            // m_movieIn is set first so that check() looks at the allowance from the next second
            // on.
            m_watch->start(Title, true);
            m_watch->setPlaying(true);
        } else if (verb == "stop"_L1) {
            stopMovie();
        } else if (verb == "play"_L1 || verb == "pause"_L1) {
            m_watch->setPlaying(verb == "play"_L1);
        } else if (verb == "show"_L1 || verb == "hide"_L1) {
            m_watch->setVisible(verb == "show"_L1);
        } else if (verb == "wait"_L1) {
            // Each simulated second moves the clock 1000 ms, flushes the watched seconds to the
            // store on every fifth tick and then checks. m_ticks runs across all steps and
            // restarts, so the allowance only sees watching in steps of 5 s: a notice due at 60 s
            // shows between 60 and 65 s. A missing or non-numeric count gives 0 and no ticks.
            // After a stop the loop keeps ticking, but check() returns at once.
            for (int second = 0; second < words.value(1).toInt(); ++second) {
                m_clock.wait(1000);
                if (++m_ticks % 5 == 0)
                    m_watch->flush();
                check(false, happened);
            }
        } else if (verb == "end"_L1) {
            // Reaching the end is checked at once with atEnd set, which is how a cartoon finishing
            // after the time is up ends with "end: stop time up".
            m_watch->reachedEnd();
            check(true, happened);
        } else if (step == "next day"_L1) {
            m_clock.nextDay();
        } else if (verb == "time"_L1) {
            // A time that does not parse as HH:mm gives an invalid QTime, which is passed on
            // unchanged.
            m_clock.setTimeOfDay(QTime::fromString(words.value(1), u"HH:mm"_s));
        } else if (verb == "add"_L1) {
            m_family->addMinutesToday(words.value(1).toInt());
        } else if (verb == "restart"_L1) {
            // The movie is stopped before the objects are rebuilt, so the old allowance and
            // watching both see it go.
            stopMovie();
            restart();
        } else if (verb == "refusal"_L1) {
            // Asks the standing refusal without a movie; this is how rows check the state between
            // movies.
            happened.append(said(m_allowance->refusal()));
        } else {
            happened.append(u"unknown step"_s);
        }
        return happened;
    }

private:
    // With no movie in, nothing is asked or logged. A halted watch is passed on the same way as
    // the end, and one step can log both "notice" and a stop.
    void check(bool atEnd, QStringList &happened)
    {
        if (!m_movieIn)
            return;
        const PlayAllowance::Step step = m_allowance->whilePlaying(atEnd || m_watch->halted());
        if (step.notice)
            happened.append(u"notice"_s);
        if (step.stop != PlayAllowance::Refusal::None) {
            happened.append(u"stop "_s + said(step.stop));
            stopMovie();
        }
    }

    // The watching stops first, then the allowance is told that the movie is gone, and only then
    // is the flag cleared, so later ticks skip check().
    void stopMovie()
    {
        m_watch->stop();
        m_allowance->movieGone();
        m_movieIn = false;
    }

    // Tears down in the reverse of the build order: the allowance, which is built from *m_family,
    // goes first. The new watch starts visible, and a fresh run has no movie until the next
    // "start".
    void restart()
    {
        m_allowance.reset();
        m_watch.reset();
        m_family.reset();
        m_family = std::make_unique<FamilyControls>(*m_store, m_clock, m_policy);
        m_watch = std::make_unique<WatchTime>(*m_store, m_clock);
        m_watch->setVisible(true);
        m_allowance = std::make_unique<PlayAllowance>(*m_family, m_clock);
        m_movieIn = false;
    }

    FamilySettings m_policy;
    FakeWatchClock m_clock;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<FamilyControls> m_family;
    std::unique_ptr<WatchTime> m_watch;
    std::unique_ptr<PlayAllowance> m_allowance;
    bool m_movieIn = false;
    // Seconds ticked since the Player was made; restart() never resets it, so the 5 s flush rhythm
    // carries on across restarts.
    int m_ticks = 0;
};

} // namespace

class tst_PlayAllowance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allowance_data();
    void allowance();
    void bedtimeAcrossMidnight_data();
    void bedtimeAcrossMidnight();
    void noControls();
};

void tst_PlayAllowance::allowance_data()
{
    QTest::addColumn<int>("dailyMinutes");
    QTest::addColumn<QString>("bedtime");
    QTest::addColumn<QString>("steps");
    // "<step>: <what happened>" for every step where something did.
    QTest::addColumn<QStringList>("log");

    // Two minutes a day: the notice comes between 60 and 65 s of watching (the seconds reach
    // the store every 5 s), the time is up between 120 and 125 s.
    const QString upAtTheEnd = u"start, wait 125, end"_s;
    // The notice falls in "wait 10" (55 to 65 s). Time is up at 120 to 125 s, and the cartoon may
    // finish for 300 s after that, which ends at 420 to 425 s. wait 280 stops at 415 s, so the
    // stop lands in the last wait 20 (415 to 435 s).
    QTest::newRow("watched to the end of the daily time, then it finishes for 5 minutes")
        << 2 << QString() << u"start, wait 55, wait 10, wait 50, wait 20, wait 280, wait 20, refusal"_s
        << QStringList{u"wait 10: notice"_s, u"wait 20: stop time up"_s, u"refusal: time up"_s};
    QTest::newRow("the cartoon finishing ends at its end")
        << 2 << QString() << upAtTheEnd + u", refusal"_s
        << QStringList{u"wait 125: notice"_s, u"end: stop time up"_s, u"refusal: time up"_s};
    QTest::newRow("an end before the time is up plays on")
        << 2 << QString() << u"start, wait 30, end, wait 10, refusal"_s << QStringList{u"refusal: none"_s};
    // Only 30 + 25 = 55 s count, because the 1200 s paused or hidden do not. The 15 s after that
    // take the watching to 70 s and bring the notice.
    QTest::newRow("pause and minimised do not count")
        << 2 << QString()
        << u"start, wait 30, pause, wait 600, play, hide, wait 600, show, wait 25, refusal, wait 15"_s
        << QStringList{u"refusal: none"_s, u"wait 15: notice"_s};
    // Pausing, stopping and starting again within a run bring no second notice; the log expects
    // one again in the run after the restart.
    QTest::newRow("the notice once, however the movie goes on")
        << 2 << QString() << u"start, wait 70, pause, wait 5, play, stop, start, wait 10, restart, start, wait 11"_s
        << QStringList{u"wait 70: notice"_s, u"wait 11: notice"_s};
    QTest::newRow("a restart the same day does not reset it")
        << 2 << QString() << upAtTheEnd + u", restart, refusal"_s
        << QStringList{u"wait 125: notice"_s, u"end: stop time up"_s, u"refusal: time up"_s};
    QTest::newRow("the next day plays again")
        << 2 << QString() << upAtTheEnd + u", next day, refusal, start, wait 70"_s
        << QStringList{u"wait 125: notice"_s, u"end: stop time up"_s, u"refusal: none"_s, u"wait 70: notice"_s};
    // The five minutes of finishing run on the clock even while paused: time is up at about 125 s
    // and the stop falls inside the 400 s pause.
    QTest::newRow("a paused finishing cartoon stops after 5 minutes too")
        << 2 << QString() << u"start, wait 130, pause, wait 400"_s
        << QStringList{u"wait 130: notice"_s, u"wait 400: stop time up"_s};
    QTest::newRow("midnight ends the finishing")
        << 2 << QString() << u"start, wait 130, next day, pause, wait 400"_s << QStringList{u"wait 130: notice"_s};
    // Five more minutes make 7 × 60 = 420 s, so the last-minute notice is due at 360 s. That falls
    // in the last wait 60, which runs from 325 to 385 s.
    QTest::newRow("added time lifts it, and its last minute has a notice")
        << 2 << QString() << upAtTheEnd + u", add 5, refusal, start, wait 200, wait 60"_s
        << QStringList{u"wait 125: notice"_s, u"end: stop time up"_s, u"refusal: none"_s, u"wait 60: notice"_s};
    // dailyMinutes 0 leaves the daily time at its default, so only bedtime can stop this movie,
    // and it does so in the first second at 20:30.
    QTest::newRow("bedtime stops the movie at once")
        << 0 << u"20:30-07:00"_s << u"time 20:29, start, wait 30, time 20:30, wait 1, refusal"_s
        << QStringList{u"wait 1: stop bedtime"_s, u"refusal: bedtime"_s};
    QTest::newRow("bedtime stops a finishing cartoon at once")
        << 2 << u"20:30-07:00"_s << u"time 20:00, start, wait 130, time 20:30, wait 1"_s
        << QStringList{u"wait 130: notice"_s, u"wait 1: stop bedtime"_s};
    // 06:59 is still inside bedtime and 07:00 is not, so the window's end is exclusive; ten
    // seconds of watching after that log nothing.
    QTest::newRow("the morning after bedtime plays")
        << 0 << u"20:30-07:00"_s << u"time 06:59, refusal, time 07:00, refusal, start, wait 10"_s
        << QStringList{u"refusal: bedtime"_s, u"refusal: none"_s};
}

// The daily time counts real watching from the store, lets the cartoon finish and holds until
// midnight or added time; bedtime stops everything at once.
void tst_PlayAllowance::allowance()
{
    QFETCH(int, dailyMinutes);
    QFETCH(QString, bedtime);
    QFETCH(QString, steps);
    QFETCH(QStringList, log);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A zero limit and an empty bedtime leave FamilySettings as default-built.
    FamilySettings policy;
    if (dailyMinutes > 0)
        policy.dailyMinutes = dailyMinutes;
    if (!bedtime.isEmpty())
        policy.bedtime = Bedtime::parse(bedtime);
    Player player(dir.path(), policy);
    QStringList happened;
    for (const QString &step : steps.split(u", "_s)) {
        // An Error thrown by any step fails the row and names that step, instead of escaping the
        // test.
        try {
            const QStringList events = player.run(step);
            if (!events.isEmpty())
                happened.append(step + u": "_s + events.join(u", "_s));
        } catch (const Error &error) {
            QFAIL(qPrintable(step + u": "_s + error.message()));
        }
    }
    QCOMPARE(happened, log);
}

void tst_PlayAllowance::bedtimeAcrossMidnight_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("refusal");
    // The edges show the window 20:30-07:00 includes its start and midnight and excludes its end.
    const std::pair<const char *, const char *> rows[] = {
        {"12:00", "none"}, {"20:29", "none"}, {"20:30", "bedtime"}, {"23:59", "bedtime"},
        {"00:00", "bedtime"}, {"06:59", "bedtime"}, {"07:00", "none"},
    };
    for (const auto &[time, refusal] : rows)
        QTest::newRow(time) << QString::fromLatin1(time) << QString::fromLatin1(refusal);
}

// 20:30-07:00 runs over midnight; bedtime wins over time left.
void tst_PlayAllowance::bedtimeAcrossMidnight()
{
    QFETCH(QString, time);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FamilySettings policy;
    // A generous daily time is set so that a bedtime refusal can only come from bedtime winning
    // over time left.
    policy.dailyMinutes = 60;
    policy.bedtime = Bedtime::parse(u"20:30-07:00"_s);
    Player player(dir.path(), policy);
    player.run(u"time "_s + time);
    QCOMPARE(player.run(u"refusal"_s), QStringList{refusal});
}

// Without controls a whole day of watching is never stopped and brings no notice.
void tst_PlayAllowance::noControls()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Player player(dir.path(), FamilySettings());
    QCOMPARE(player.run(u"start"_s), QStringList());
    // An hour of ticks means 720 flushes and 3600 checks, and every one of them must stay silent.
    QCOMPARE(player.run(u"wait 3600"_s), QStringList());
    QCOMPARE(player.run(u"end"_s), QStringList());
    QCOMPARE(player.run(u"refusal"_s), QStringList{u"none"_s});
}

QTEST_GUILESS_MAIN(tst_PlayAllowance)
#include "tst_playallowance.moc"
