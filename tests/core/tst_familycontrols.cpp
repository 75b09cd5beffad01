/*
 * Tests the family controls: bedtime ranges parsed from text, the policy file read with one
 * warning for each bad value, the parents' choices kept in the local store and overridden field by
 * field by the policy, and the day's allowance taken from watched seconds. readPolicy writes each
 * case into a fresh file under a [family] group in the shared m_dir. The store tests each use
 * their own subfolder of m_dir and a FakeWatchClock shared by WatchTime and FamilyControls. Waits,
 * midnight and the time of day are therefore set by the test rather than by the real clock.
 */
#include "doubles/fakewatchclock.h"

#include "core/familycontrols.h"
#include "core/familypolicy.h"
#include "core/localstore.h"
#include "core/watchtime.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A file of its own for each: QSettings keeps what it read of a path for the process.
FamilySettings readPolicy(const QTemporaryDir &dir, const QByteArray &lines, QStringList *warnings)
{
    // The static counter gives every call a new name across all rows and tests: policy-1.ini, then
    // policy-2.ini, and so on.
    static int files = 0;
    const QString path = dir.filePath(u"policy-%1.ini"_s.arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the policy file");
    // The lines go under the [family] group header, and the final newline ends the last key.
    file.write("[family]\n" + lines + "\n");
    file.close();
    return FamilyPolicy::read(path, warnings);
}

} // namespace

class TestFamilyControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bedtime_data();
    void bedtime();
    void policyValues_data();
    void policyValues();
    void policyFileIsSystemWide();
    void parentsChoiceIsKeptAndPolicyWins();
    void dailyTimeCountsRealWatching();
    void addedMinutesLapseAtMidnight();

private:
    // Lives as long as the test object; each test puts its files or its own subfolder in it.
    QTemporaryDir m_dir;
};

void TestFamilyControls::bedtime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("inside");
    // A start later than the end wraps past midnight: 20:30-07:00 holds 22:00 and 03:15, includes
    // its start 20:30 and excludes its end 07:00.
    QTest::newRow("evening, over midnight") << u"20:30-07:00"_s << true << u"22:00"_s << true;
    QTest::newRow("after midnight") << u"20:30-07:00"_s << true << u"03:15"_s << true;
    QTest::newRow("morning end is outside") << u"20:30-07:00"_s << true << u"07:00"_s << false;
    QTest::newRow("start is inside") << u"20:30-07:00"_s << true << u"20:30"_s << true;
    QTest::newRow("afternoon") << u"20:30-07:00"_s << true << u"15:00"_s << false;
    // Blanks around the times and the dash are accepted.
    QTest::newRow("nap, same day") << u" 13:00 - 14:30 "_s << true << u"14:00"_s << true;
    QTest::newRow("after the nap") << u"13:00-14:30"_s << true << u"18:00"_s << false;
    // Refused: hours without minutes, hour 24, equal ends and plain words.
    QTest::newRow("no minutes") << u"20-07"_s << false << QString() << false;
    QTest::newRow("hour 24") << u"24:00-07:00"_s << false << QString() << false;
    QTest::newRow("same ends") << u"08:00-08:00"_s << false << QString() << false;
    QTest::newRow("words") << u"bedtime"_s << false << QString() << false;
}

void TestFamilyControls::bedtime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<Bedtime> bedtime = Bedtime::parse(text);
    QCOMPARE(bedtime.has_value(), valid);
    if (!valid)
        return;
    // Time and inside are fetched only for valid rows, whose columns are filled.
    QFETCH(QString, time);
    QFETCH(bool, inside);
    QCOMPARE(bedtime->contains(QTime::fromString(time, u"HH:mm"_s)), inside);
    // The round trip requires the text toString writes to parse back to an equal bedtime.
    QCOMPARE(Bedtime::parse(bedtime->toString()), bedtime);
}

void TestFamilyControls::policyValues_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("expected");
    // warnings is the number of warnings the reader must report; a negative value marks the case
    // whose count is not fixed.
    QTest::addColumn<int>("warnings");
    // expected: minutes|bedtime|categories|search|movie store MB, "-" for unset.
    QTest::newRow("all good") << QByteArray("DailyMinutes=45\nBedtime=20:30-07:00\n"
                                            "ApprovedCategories=中文儿歌,童谣\nSearch=false\nMovieStoreMB=500")
                              << u"45|20:30-07:00|中文儿歌,童谣|false|500"_s << 0;
    QTest::newRow("none") << QByteArray() << u"-|-|-|-|-"_s << 0;
    QTest::newRow("one category, search on") << QByteArray("ApprovedCategories=童话故事\nSearch=TRUE")
                                             << u"-|-|童话故事|true|-"_s << 0;
    QTest::newRow("spaces around captions") << QByteArray("ApprovedCategories = 中文儿歌 , 童谣 ")
                                            << u"-|-|中文儿歌,童谣|-|-"_s << 0;
    QTest::newRow("minutes not a number") << QByteArray("DailyMinutes=lots\nSearch=false")
                                          << u"-|-|-|false|-"_s << 1;
    // DailyMinutes must lie between 1 and 1440: 0, 1441 and -5 are each dropped with one warning.
    QTest::newRow("minutes zero") << QByteArray("DailyMinutes=0") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("minutes over a day") << QByteArray("DailyMinutes=1441") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("minutes negative") << QByteArray("DailyMinutes=-5") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("bedtime malformed") << QByteArray("Bedtime=8pm\nDailyMinutes=30") << u"30|-|-|-|-"_s << 1;
    // Search takes true or false in any letter case (TRUE passes); maybe and 1 are each refused
    // with a warning.
    QTest::newRow("search a word") << QByteArray("Search=maybe") << u"-|-|-|-|-"_s << 1;
    // Captions are checked against known categories: an unknown one is dropped with a warning, and
    // a list left empty leaves the setting unset.
    QTest::newRow("unknown category dropped")
        << QByteArray("ApprovedCategories=中文儿歌,不存在") << u"-|-|中文儿歌|-|-"_s << 1;
    QTest::newRow("only unknown categories") << QByteArray("ApprovedCategories=abc,def") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("empty category list") << QByteArray("ApprovedCategories=") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("everything malformed")
        << QByteArray("DailyMinutes=x\nBedtime=y\nApprovedCategories=z\nSearch=1\nMovieStoreMB=big")
        << u"-|-|-|-|-"_s << 5;
    // Zero is a kept value here, unlike DailyMinutes=0; negatives, fractions, units and 1048577
    // are refused.
    QTest::newRow("movie store zero") << QByteArray("MovieStoreMB=0") << u"-|-|-|-|0"_s << 0;
    QTest::newRow("movie store with spaces") << QByteArray("MovieStoreMB = 10240 ") << u"-|-|-|-|10240"_s << 0;
    QTest::newRow("movie store negative") << QByteArray("MovieStoreMB=-1") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("movie store not whole") << QByteArray("MovieStoreMB=1.5") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("movie store with a unit") << QByteArray("MovieStoreMB=2GB") << u"-|-|-|-|-"_s << 1;
    QTest::newRow("movie store past a terabyte") << QByteArray("MovieStoreMB=1048577") << u"-|-|-|-|-"_s << 1;
    // The explicit length of 10 keeps the leading zero byte, where the C-string constructor would
    // stop.
    QTest::newRow("not an ini file") << QByteArray("\x00\xff\xfe[[[=\n=\n", 10) << u"-|-|-|-|-"_s << -1;
}

void TestFamilyControls::policyValues()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, expected);
    QFETCH(int, warnings);
    QStringList found;
    const FamilySettings policy = readPolicy(m_dir, lines, &found);
    // Each field becomes its text, or "-" when unset, joined by '|' in the order of the expected
    // column.
    const QString actual = QStringList{
        policy.dailyMinutes ? QString::number(*policy.dailyMinutes) : u"-"_s,
        policy.bedtime ? policy.bedtime->toString() : u"-"_s,
        policy.approvedCategories ? policy.approvedCategories->join(u',') : u"-"_s,
        policy.search ? (*policy.search ? u"true"_s : u"false"_s) : u"-"_s,
        policy.movieStoreMB ? QString::number(*policy.movieStoreMB) : u"-"_s,
    }.join(u'|');
    QCOMPARE(actual, expected);
    // A file QSettings cannot parse gives one warning or none, depending on how far it reads.
    if (warnings < 0)
        QVERIFY2(found.size() <= 1, qPrintable(found.join(u'\n')));
    else
        QVERIFY2(found.size() == warnings, qPrintable(found.join(u'\n')));
}

// Read from $XDG_CONFIG_DIRS; the user's own configuration folder is not an administrator's.
void TestFamilyControls::policyFileIsSystemWide()
{
    QTemporaryDir system;
    QTemporaryDir home;
    for (const QTemporaryDir *dir : {&system, &home}) {
        QDir(dir->path()).mkpath(u"zirrabee"_s);
        QFile file(QDir(dir->path()).filePath(u"zirrabee/policy.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(dir == &system ? "[family]\nDailyMinutes=20\n" : "[family]\nDailyMinutes=600\n");
    }
    // Both variables are saved and restored right after reading, so later tests see the
    // environment unchanged.
    const QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    // A missing first folder checks that the search moves on to the next one; the home file's 600
    // minutes must not be read.
    qputenv("XDG_CONFIG_DIRS", (u"/nonexistent:"_s + system.path()).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString path = FamilyPolicy::path();
    const FamilySettings policy = FamilyPolicy::load();
    qputenv("XDG_CONFIG_DIRS", oldDirs);
    qputenv("XDG_CONFIG_HOME", oldHome);
    QCOMPARE(path, QDir(system.path()).filePath(u"zirrabee/policy.ini"_s));
    QCOMPARE(policy.dailyMinutes, 20);
}

void TestFamilyControls::parentsChoiceIsKeptAndPolicyWins()
{
    const QString path = LocalStore::pathIn(m_dir.path() + u"/kept"_s);
    QDir().mkpath(m_dir.path() + u"/kept"_s);
    FakeWatchClock clock;
    FamilySettings chosen;
    chosen.dailyMinutes = 30;
    chosen.bedtime = Bedtime::parse(u"21:00-06:30"_s);
    chosen.approvedCategories = QStringList{};
    chosen.search = false;
    chosen.movieStoreMB = 300;
    {
        LocalStore store(path);
        FamilyControls family(store, clock, {});
        // With no policy and nothing chosen the controls are off, and the cap is the default in
        // megabytes shifted left by 20, which multiplies it by 1048576 to give bytes.
        QVERIFY(!family.isOn());
        QCOMPARE(family.movieStoreBytes(), qint64(FamilySettings::DefaultMovieStoreMB) << 20);
        QSignalSpy changed(&family, &FamilyControls::changed);
        family.setParents(chosen);
        QCOMPARE(changed.size(), 1);
        // Setting an equal choice again emits no second changed.
        family.setParents(chosen);
        QCOMPARE(changed.size(), 1);
        // A set but empty approved list approves no category.
        QVERIFY(!family.isApproved(u"中文儿歌"_s));
    }
    LocalStore store(path);
    FamilySettings policy;
    policy.dailyMinutes = 10;
    policy.approvedCategories = QStringList{u"童谣"_s};
    policy.movieStoreMB = 100;
    FamilyControls family(store, clock, policy);
    // inForceSoFar equals the policy alone, although the store holds the parents' choice and
    // parents() reads it back.
    QCOMPARE(family.inForceSoFar(), policy);
    QCOMPARE(family.parents(), chosen);
    // Each field the policy sets wins (10 minutes, 童谣, 100 MB); fields it leaves unset come from
    // the parents, such as the bedtime and search off.
    const FamilySettings inForce = family.inForce();
    QCOMPARE(inForce.dailyMinutes, 10);
    QCOMPARE(inForce.bedtime, chosen.bedtime);
    QCOMPARE(inForce.approvedCategories, QStringList{u"童谣"_s});
    QVERIFY(!family.searchAllowed());
    QCOMPARE(family.movieStoreBytes(), qint64(100) << 20);
    // The parents lift what they set; the policy's controls stay.
    QSignalSpy changed(&family, &FamilyControls::changed);
    family.setParents({});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(family.inForce(), policy);
    QVERIFY(family.isOn());
    // A choice read after the window was built is announced.
    FamilyControls late(store, clock, {});
    QCOMPARE(late.inForceSoFar(), FamilySettings{});
    // Writing the key straight into the store bypasses setParents, so only reload sees it and
    // emits changed.
    store.setSetting(u"family/dailyMinutes"_s, 5);
    QSignalSpy lateChanged(&late, &FamilyControls::changed);
    late.reload();
    QCOMPARE(lateChanged.size(), 1);
    QCOMPARE(late.inForce().dailyMinutes, 5);
    // Rows that do not read back are unset, never a crash.
    store.setSetting(u"family/dailyMinutes"_s, u"many"_s);
    store.setSetting(u"family/bedtime"_s, u"late"_s);
    store.setSetting(u"family/search"_s, 7);
    late.reload();
    QCOMPARE(late.inForce(), FamilySettings{});
}

// Only time the player counts is taken from the day's allowance: paused and minimised
// minutes are free; a restart the same day starts where the day is.
void TestFamilyControls::dailyTimeCountsRealWatching()
{
    QDir().mkpath(m_dir.path() + u"/daily"_s);
    const QString path = LocalStore::pathIn(m_dir.path() + u"/daily"_s);
    FakeWatchClock clock;
    FamilySettings policy;
    // Two minutes make an allowance of 120 seconds, spent step by step below.
    policy.dailyMinutes = 2;
    {
        LocalStore store(path);
        FamilyControls family(store, clock, policy);
        WatchTime watch(store, clock);
        watch.setVisible(true);
        watch.start(u"两只老虎"_s, false);
        watch.setPlaying(true);
        // 50 seconds played while visible, once flushed, leave 120 - 50 = 70.
        clock.wait(50'000);
        watch.flush();
        QCOMPARE(family.secondsLeftToday(), 70);
        QCOMPARE(family.verdict(), FamilyControls::Verdict::Play);
        // Ten paused minutes and then ten minimised minutes of playing cost nothing, so 70 seconds
        // remain.
        watch.setPlaying(false);
        clock.wait(600'000);
        watch.setPlaying(true);
        watch.setVisible(false);
        clock.wait(600'000);
        watch.flush();
        QCOMPARE(family.secondsLeftToday(), 70);
        watch.setVisible(true);
        // 15 more counted seconds leave 55, inside the last minute.
        clock.wait(15'000);
        watch.flush();
        QCOMPARE(family.verdict(), FamilyControls::Verdict::LastMinute);
        // 55 further seconds use up the allowance exactly; stop records them without a separate
        // flush.
        clock.wait(55'000);
        watch.stop();
        QCOMPARE(family.verdict(), FamilyControls::Verdict::TimeUp);
        QCOMPARE(family.secondsLeftToday(), 0);
    }
    LocalStore store(path);
    FamilyControls family(store, clock, policy);
    // New controls on a reopened store read the day's watched seconds back and stay at TimeUp.
    QCOMPARE(family.verdict(), FamilyControls::Verdict::TimeUp);
    // The next day brings a fresh allowance of the full 120 seconds.
    clock.nextDay();
    QCOMPARE(family.verdict(), FamilyControls::Verdict::Play);
    QCOMPARE(family.secondsLeftToday(), 120);
    // Bedtime comes before the daily time, across midnight too.
    policy.bedtime = Bedtime::parse(u"20:30-07:00"_s);
    FamilyControls night(store, clock, policy);
    clock.setTimeOfDay(QTime(23, 59));
    // Bedtime wins while the day's time is untouched, both before and after midnight; at 07:00 the
    // range has already ended.
    QCOMPARE(night.verdict(), FamilyControls::Verdict::Bedtime);
    clock.setTimeOfDay(QTime(0, 30));
    QCOMPARE(night.verdict(), FamilyControls::Verdict::Bedtime);
    clock.setTimeOfDay(QTime(7, 0));
    QCOMPARE(night.verdict(), FamilyControls::Verdict::Play);
}

void TestFamilyControls::addedMinutesLapseAtMidnight()
{
    QDir().mkpath(m_dir.path() + u"/added"_s);
    LocalStore store(LocalStore::pathIn(m_dir.path() + u"/added"_s));
    FakeWatchClock clock;
    FamilySettings policy;
    policy.dailyMinutes = 1;
    FamilyControls family(store, clock, policy);
    // 75 watched seconds exceed the one-minute allowance.
    store.addWatchedSeconds(u"拔萝卜"_s, clock.today(), 75);
    QCOMPARE(family.verdict(), FamilyControls::Verdict::TimeUp);
    QSignalSpy changed(&family, &FamilyControls::changed);
    family.addMinutesToday(10);
    family.addMinutesToday(5);
    // Each grant emits changed and they add up: 60 + 600 + 300 = 960 seconds, minus 75 watched,
    // leaves 885.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(family.secondsLeftToday(), 16 * 60 - 75);
    QCOMPARE(family.verdict(), FamilyControls::Verdict::Play);
    clock.nextDay();
    // The next day the grants are gone: 60 - 30 = 30 seconds remain, inside the last minute.
    store.addWatchedSeconds(u"拔萝卜"_s, clock.today(), 30);
    QCOMPARE(family.secondsLeftToday(), 30);
    QCOMPARE(family.verdict(), FamilyControls::Verdict::LastMinute);
}

QTEST_GUILESS_MAIN(TestFamilyControls)
#include "tst_familycontrols.moc"
