#include "doubles/fakewatchclock.h"

#include "core/error.h"
#include "core/localstore.h"
#include "core/parentpin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestParentPin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wellFormed_data();
    void wellFormed();
    void keptOnlyAsSlowSaltedHash();
    void wrongTriesLockAndTheLockDoubles();
    void aRestartLiftsNoLock();
};

void TestParentPin::wellFormed_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("good");
    QTest::newRow("four") << u"2468"_s << true;
    QTest::newRow("eight") << u"24681357"_s << true;
    QTest::newRow("three") << u"246"_s << false;
    QTest::newRow("nine") << u"246813579"_s << false;
    QTest::newRow("letters") << u"24a8"_s << false;
    QTest::newRow("space") << u"2468 "_s << false;
    QTest::newRow("full-width digits") << u"２４６８"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestParentPin::wellFormed()
{
    QFETCH(QString, pin);
    QFETCH(bool, good);
    QCOMPARE(ParentPin::isWellFormed(pin), good);
}

// No file of the store holds the PIN; the row is a PBKDF2 hash of enough rounds with a salt of
// its own, so two stores with the same PIN differ. A new run checks against it.
void TestParentPin::keptOnlyAsSlowSaltedHash()
{
    QTemporaryDir dir;
    const QString path = LocalStore::pathIn(dir.path());
    FakeWatchClock clock;
    const QString pin = u"97531864"_s;
    QString first;
    {
        LocalStore store(path);
        ParentPin parents(store, clock);
        QVERIFY(!parents.isSet());
        QVERIFY_THROWS_EXCEPTION(Error, parents.set(u"12"_s));
        QVERIFY(!parents.isSet());
        parents.set(pin);
        QVERIFY(parents.isSet());
        first = store.setting(u"parents/pin"_s).toString();
        parents.set(pin);
        const QString second = store.setting(u"parents/pin"_s).toString();
        QVERIFY(first != second);
    }
    const QStringList parts = first.split(u'$');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0], u"pbkdf2-sha256"_s);
    QVERIFY(parts[1].toInt() >= 100'000);
    QCOMPARE(parts[2].size(), 32);
    QCOMPARE(parts[3].size(), 64);
    QDirIterator files(dir.path(), QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(pin.toLatin1()), qPrintable(file.fileName()));
        QVERIFY2(!bytes.contains(pin.toUtf8().toHex()), qPrintable(file.fileName()));
    }
    LocalStore store(path);
    ParentPin parents(store, clock);
    QCOMPARE(parents.check(pin), ParentPin::Check::Right);
    QCOMPARE(parents.check(u"97531865"_s), ParentPin::Check::Wrong);
    // A row that is no hash is no PIN: the parents set a new one.
    store.setSetting(u"parents/pin"_s, pin);
    QVERIFY(!parents.isSet());
    QCOMPARE(parents.check(pin), ParentPin::Check::Wrong);
}

// Malformed tries count as wrong without deriving a hash, which keeps this test quick.
void TestParentPin::wrongTriesLockAndTheLockDoubles()
{
    QTemporaryDir dir;
    LocalStore store(LocalStore::pathIn(dir.path()));
    FakeWatchClock clock;
    ParentPin parents(store, clock);
    parents.set(u"2468"_s);
    const auto wrongSeries = [&] {
        QCOMPARE(parents.check(u"1"_s), ParentPin::Check::Wrong);
        QCOMPARE(parents.check(u"2"_s), ParentPin::Check::Wrong);
        QCOMPARE(parents.check(u"3"_s), ParentPin::Check::Locked);
    };
    wrongSeries();
    QCOMPARE(parents.lockedForMs(), 30'000);
    // Even the right PIN is refused while locked.
    QCOMPARE(parents.check(u"2468"_s), ParentPin::Check::Locked);
    clock.wait(29'999);
    QCOMPARE(parents.lockedForMs(), 1);
    QCOMPARE(parents.check(u"2468"_s), ParentPin::Check::Locked);
    clock.wait(1);
    QCOMPARE(parents.lockedForMs(), 0);
    wrongSeries();
    QCOMPARE(parents.lockedForMs(), 60'000);
    clock.wait(60'000);
    wrongSeries();
    QCOMPARE(parents.lockedForMs(), 120'000);
    clock.wait(120'000);
    // The right PIN ends the series: the next lock is 30 s again.
    QCOMPARE(parents.check(u"2468"_s), ParentPin::Check::Right);
    wrongSeries();
    QCOMPARE(parents.lockedForMs(), 30'000);
    // However many locks, the wait stays bounded.
    for (int i = 0; i < 40; ++i) {
        clock.wait(parents.lockedForMs());
        wrongSeries();
    }
    QVERIFY(parents.lockedForMs() <= 30'000LL * 1024);
}

// Closing the program between tries neither lifts a lock nor starts the series again.
void TestParentPin::aRestartLiftsNoLock()
{
    QTemporaryDir dir;
    const QString path = LocalStore::pathIn(dir.path());
    FakeWatchClock clock;
    {
        LocalStore store(path);
        ParentPin parents(store, clock);
        parents.set(u"2468"_s);
        QCOMPARE(parents.check(u"1"_s), ParentPin::Check::Wrong);
        QCOMPARE(parents.check(u"2"_s), ParentPin::Check::Wrong);
    }
    {
        LocalStore store(path);
        ParentPin parents(store, clock);
        QCOMPARE(parents.lockedForMs(), 0);
        QCOMPARE(parents.check(u"3"_s), ParentPin::Check::Locked);
        clock.wait(10'000);
    }
    {
        // A new run's clock starts anew: the lock holds whole again.
        LocalStore store(path);
        ParentPin parents(store, clock);
        QCOMPARE(parents.lockedForMs(), 30'000);
        QCOMPARE(parents.check(u"2468"_s), ParentPin::Check::Locked);
        clock.wait(30'000);
        QCOMPARE(parents.check(u"1"_s), ParentPin::Check::Wrong);
        QCOMPARE(parents.check(u"2"_s), ParentPin::Check::Wrong);
        QCOMPARE(parents.check(u"3"_s), ParentPin::Check::Locked);
        QCOMPARE(parents.lockedForMs(), 60'000);
        clock.wait(60'000);
        QCOMPARE(parents.check(u"2468"_s), ParentPin::Check::Right);
    }
    LocalStore store(path);
    ParentPin parents(store, clock);
    QCOMPARE(parents.lockedForMs(), 0);
    QVERIFY(!store.setting(u"parents/pinTries"_s).isValid());
}

QTEST_GUILESS_MAIN(TestParentPin)
#include "tst_parentpin.moc"
