#include "support/filesizelimit.h"
#include "support/readonly.h"

#include "core/error.h"
#include "core/localstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

// One call on a store, for the tables of cases.
using Call = std::function<void(LocalStore &)>;
Q_DECLARE_METATYPE(Call)

char *toString(LocalStore::Health health)
{
    const char *names[] = {"Sound", "Damaged", "Unknown"};
    return qstrdup(names[int(health)]);
}

namespace {

// A plain connection to a store's file, to build fixtures and look at what LocalStore left.
class RawDb
{
public:
    explicit RawDb(const QString &path)
    {
        static int connections;
        m_name = u"raw-%1"_s.arg(++connections);
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(m_db.lastError().text()));
    }

    ~RawDb()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    // The first column of the first row, or the driver's error text in brackets.
    QString value(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            return u"[%1]"_s.arg(query.lastError().text());
        return query.next() ? query.value(0).toString() : QString();
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The schema's steps: the first tables, the stored movies.
constexpr int NewestVersion = 3;

// A store as the first version of the program leaves it, written without LocalStore so that a
// change to the first step that old files would not match shows here.
void writeVersion1(const QString &path)
{
    RawDb db(path);
    for (const char *sql : {
             "PRAGMA journal_mode = WAL",
             "CREATE TABLE settings (key TEXT PRIMARY KEY, value)",
             "CREATE TABLE positions (title TEXT PRIMARY KEY, frame INTEGER NOT NULL, updated INTEGER NOT NULL)",
             "CREATE INDEX positions_by_update ON positions (updated)",
             "CREATE TABLE watched (title TEXT NOT NULL, day TEXT NOT NULL, seconds INTEGER NOT NULL, "
             "PRIMARY KEY (title, day))",
             "INSERT INTO settings VALUES ('volume', 35)",
             "INSERT INTO positions VALUES ('小兔子乖乖', 120, 1765000000000)",
             "INSERT INTO watched VALUES ('小兔子乖乖', '2026-12-01', 300)",
             "PRAGMA user_version = 1",
         }) {
        const QString error = db.value(QString::fromUtf8(sql));
        QVERIFY2(!error.startsWith(u'['), qPrintable(error));
    }
}

// A real store of several pages: a cut anywhere past its first page loses tables' contents.
void writeFullStore(const QString &path)
{
    LocalStore store(path);
    for (int i = 0; i < LocalStore::MaxPositions; ++i)
        store.keepPosition(u"一首很长很长的儿歌的名字%1"_s.arg(i), i);
}

// Overwrites a page in the middle of a store of several pages, leaving its first pages whole.
void wipePage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY2(file.size() > 16 * 4096, qPrintable(QString::number(file.size())));
    QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
    file.write(QByteArray(4096, '\xff'));
}

// Leaves a commit in the store's log only, with the log's index, as a run killed before its
// checkpoint does.
void leaveLog(const QString &path)
{
    const QStringList suffixes = {u""_s, u"-wal"_s, u"-shm"_s};
    {
        RawDb db(path);
        db.value(u"PRAGMA wal_autocheckpoint = 0"_s);
        QCOMPARE(db.value(u"INSERT INTO settings VALUES ('muted', 1)"_s), QString());
        for (const QString &suffix : suffixes)
            QVERIFY(QFile::copy(path + suffix, path + u".killed"_s + suffix));
    }
    for (const QString &suffix : suffixes) {
        QFile::remove(path + suffix);
        QVERIFY(QFile::rename(path + u".killed"_s + suffix, path + suffix));
    }
}

// The store a test starts from, by name: "none", "empty" (a file of no bytes), "version 1" and
// "version 1000" (a first-version store, marked as a version no program has reached), "store" (one LocalStore wrote),
// "full store" (one of many pages), "garbage" and "garbage with a log" (bytes of no database),
// "truncated" and "wiped" (a full store cut in half or with a page overwritten), the last with
// " with a log" (a full store, wiped or not, with a log and its index as a killed run leaves
// them), "folder" (a folder in the store's place).
void makeFixture(const QString &path, const QString &fixture)
{
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage += "not a db";
    if (fixture == "empty"_L1)
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    if (fixture.startsWith("version"_L1))
        writeVersion1(path);
    if (fixture == "version 1000"_L1)
        QCOMPARE(RawDb(path).value(u"PRAGMA user_version = 1000"_s), QString());
    if (fixture == "store"_L1) {
        LocalStore store(path);
        store.setSetting(u"volume"_s, 35);
    }
    if (fixture.startsWith("garbage"_L1)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    if (fixture == "garbage with a log"_L1) {
        QFile log(path + u"-wal"_s);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(garbage.left(100));
    }
    if (fixture.startsWith("full store"_L1) || fixture == "truncated"_L1 || fixture.startsWith("wiped"_L1))
        writeFullStore(path);
    if (fixture == "full store with a log"_L1 || fixture == "wiped with a log"_L1)
        leaveLog(path);
    if (fixture == "truncated"_L1) {
        QFile file(path);
        QVERIFY(file.resize(file.size() / 2));
    }
    if (fixture.startsWith("wiped"_L1))
        wipePage(path);
    if (fixture == "folder"_L1)
        QVERIFY(QDir().mkdir(path));
}

// Every file in folder with its bytes, but SQLite's shared index, which any reader writes to.
QMap<QString, QByteArray> files(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : entries(folder))
        files.insert(name, name.endsWith(u"-shm"_s) ? QByteArray() : readAll(QDir(folder).filePath(name)));
    return files;
}

const QString FailTitle = u"两只老虎"_s;
const QDate FailDay(2026, 12, 13);

// The values the failure tests look at, in one line.
QString state(LocalStore &store)
{
    const std::optional<int> frame = store.position(FailTitle);
    return u"volume %1, frame %2, %3 s"_s.arg(store.setting(u"volume"_s, u"none"_s).toString(),
                                              frame ? QString::number(*frame) : u"none"_s)
        .arg(store.watchedSeconds(FailTitle, FailDay));
}

// A store on disk holding volume 35, frame 300 and 30 seconds.
void writeFailFixture(const QString &path)
{
    LocalStore store(path);
    store.setSetting(u"volume"_s, 35);
    store.keepPosition(FailTitle, 300);
    store.addWatchedSeconds(FailTitle, FailDay, 30);
}

// The message of the Error call throws; empty when it throws none.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

} // namespace

class tst_LocalStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void migrate_data();
    void migrate();
    void keepsValues();
    void positionsBounded();
    void keepsCatalogueAnswers();
    void classTitlesWrittenWhenChanged();
    void opensLate_data();
    void opensLate();
    void damaged_data();
    void damaged();
    void failingWrite_data();
    void failingWrite();
    void failingRead();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void killedWriter();
    void openCost();
    void check_data();
    void check();
    void openChecked_data();
    void openChecked();
    void checkWhileOpen();
};

void tst_LocalStore::migrate_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("version");

    QTest::newRow("no file") << u"none"_s << NewestVersion;
    QTest::newRow("empty file") << u"empty"_s << NewestVersion;
    QTest::newRow("version 1") << u"version 1"_s << NewestVersion;
    QTest::newRow("newer version") << u"version 1000"_s << 1000;
}

// Any starting point ends on the newest schema in write-ahead-log mode, keeping what was there.
void tst_LocalStore::migrate()
{
    QFETCH(QString, fixture);
    QFETCH(int, version);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    makeFixture(path, fixture);
    const bool filled = fixture.startsWith("version"_L1);

    {
        LocalStore store(path);
        QCOMPARE(store.takeNotice(), QString());
        QVERIFY(store.isOnDisk());
        QCOMPARE(store.setting(u"volume"_s, 100).toInt(), filled ? 35 : 100);
        QCOMPARE(store.position(u"小兔子乖乖"_s), filled ? std::optional<int>(120) : std::nullopt);
        QCOMPARE(store.watchedSeconds(u"小兔子乖乖"_s, QDate(2026, 12, 1)), filled ? 300 : 0);
        store.setSetting(u"muted"_s, true);
    }

    RawDb db(path);
    QCOMPARE(db.value(u"PRAGMA user_version"_s).toInt(), version);
    QCOMPARE(db.value(u"PRAGMA journal_mode"_s), u"wal"_s);
    QCOMPARE(db.value(u"SELECT value FROM settings WHERE key = 'muted'"_s), u"1"_s);
}

// Each kind of value comes back after the store is closed and opened again.
void tst_LocalStore::keepsValues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    const QDate today(2026, 12, 13);
    {
        LocalStore store(path);
        store.setSetting(u"volume"_s, 40);
        store.setSetting(u"volume"_s, 55);
        store.setSetting(u"continuous"_s, false);
        store.setSetting(u"skin"_s, u"neon'night\\%_"_s);
        store.keepPosition(u"两只老虎"_s, 300);
        store.keepPosition(u"两只老虎"_s, 420);
        store.keepPosition(u"拔萝卜"_s, 9);
        store.forgetPosition(u"拔萝卜"_s);
        store.addWatchedSeconds(u"两只老虎"_s, today, 30);
        store.addWatchedSeconds(u"两只老虎"_s, today, 12);
        store.addWatchedSeconds(u"两只老虎"_s, today.addDays(-1), 5);
        store.addWatchedSeconds(u"拔萝卜"_s, today, 7);
    }
    LocalStore store(path);
    QCOMPARE(store.takeNotice(), QString());
    QCOMPARE(store.setting(u"volume"_s).toInt(), 55);
    QCOMPARE(store.setting(u"continuous"_s, true).toBool(), false);
    QCOMPARE(store.setting(u"skin"_s).toString(), u"neon'night\\%_"_s);
    QCOMPARE(store.setting(u"missing"_s, u"fallback"_s).toString(), u"fallback"_s);
    QCOMPARE(store.position(u"两只老虎"_s), std::optional<int>(420));
    QCOMPARE(store.position(u"拔萝卜"_s), std::nullopt);
    QCOMPARE(store.watchedSeconds(u"两只老虎"_s, today), 42);
    QCOMPARE(store.watchedSeconds(u"两只老虎"_s, today.addDays(-1)), 5);
    QCOMPARE(store.watchedSeconds(u"拔萝卜"_s, today), 7);
    QCOMPARE(store.watchedSeconds(u"拔萝卜"_s, today.addDays(1)), 0);
}

// The catalogue's answers come back after a restart, an empty answer as one, and a title's movie
// and class each as it was kept; what was never answered is none.
void tst_LocalStore::keepsCatalogueAnswers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    const QStringList titles{u"两只老虎"_s, QString(), u"Old MacDonald's Farm"_s, u"🐼熊猫\n宝宝"_s, u"a\nb"_s};
    {
        LocalStore store(path);
        store.keepMovie(u"两只老虎"_s, u"old.swf"_s);
        store.keepMovie(u"两只老虎"_s, u"d/file/101.swf"_s);
        store.keepCategory(u"两只老虎"_s, u"中文儿歌"_s);
        store.keepMovie(u"找朋友"_s, QString());
        store.keepCategory(u"小星星"_s, u"中文儿歌"_s);
        store.keepLink(u"567"_s, {u"d/file/567.swf"_s, u"小老鼠上灯台"_s});
        store.keepLink(u"9"_s, {});
        QVERIFY(store.keepClassTitles(u"中文儿歌"_s, titles));
        QVERIFY(store.keepClassTitles(u"外文儿歌"_s, {}));
    }
    LocalStore store(path);
    QCOMPARE(store.keptMovie(u"两只老虎"_s), std::optional<QString>(u"d/file/101.swf"_s));
    QCOMPARE(store.keptCategory(u"两只老虎"_s), std::optional<QString>(u"中文儿歌"_s));
    QCOMPARE(store.keptMovie(u"找朋友"_s), std::optional<QString>(u""_s));
    QCOMPARE(store.keptCategory(u"找朋友"_s), std::nullopt);
    QCOMPARE(store.keptMovie(u"小星星"_s), std::nullopt);
    QCOMPARE(store.keptMovie(u"拔萝卜"_s), std::nullopt);
    const std::optional<LocalStore::KeptLink> link = store.keptLink(u"567"_s);
    QVERIFY(link);
    QCOMPARE(link->flashurl, u"d/file/567.swf"_s);
    QCOMPARE(link->title, u"小老鼠上灯台"_s);
    QVERIFY(store.keptLink(u"9"_s));
    QCOMPARE(store.keptLink(u"1234"_s), std::nullopt);
    QCOMPARE(store.keptClassTitles(u"中文儿歌"_s), std::optional<QStringList>(titles));
    QCOMPARE(store.keptClassTitles(u"外文儿歌"_s), std::optional<QStringList>(QStringList()));
    QCOMPARE(store.keptClassTitles(u"童谣"_s), std::nullopt);
}

// A class's titles that are kept already are not written again; any change in them, their order
// or their number is.
void tst_LocalStore::classTitlesWrittenWhenChanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalStore store(LocalStore::pathIn(dir.path()));
    QStringList titles;
    for (int i = 0; i < 100000; ++i)
        titles.append(u"一首儿歌%1"_s.arg(i));
    store.open();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(store.keepClassTitles(u"外文儿歌"_s, titles));
    const qint64 written = timer.restart();
    QVERIFY(!store.keepClassTitles(u"外文儿歌"_s, QStringList(titles)));
    qInfo("100,000 titles: written in %lld ms, found unchanged in %lld ms", written, timer.elapsed());

    const QList<std::function<void(QStringList &)>> changes{
        [](QStringList &t) { t[500] = u"换了一首"_s; },
        [](QStringList &t) { t.swapItemsAt(1, 2); },
        [](QStringList &t) { t.removeLast(); },
        [](QStringList &t) { t.append(QString()); },
    };
    for (const auto &change : changes) {
        change(titles);
        QVERIFY(store.keepClassTitles(u"外文儿歌"_s, titles));
        QCOMPARE(store.keptClassTitles(u"外文儿歌"_s), std::optional<QStringList>(titles));
        QVERIFY(!store.keepClassTitles(u"外文儿歌"_s, titles));
    }
}

// The positions of the titles kept most recently stay, a title kept again counting as recent.
void tst_LocalStore::positionsBounded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    {
        LocalStore store(path);
        for (int i = 0; i < LocalStore::MaxPositions; ++i)
            store.keepPosition(u"t%1"_s.arg(i), i);
        store.keepPosition(u"t0"_s, 5000);
        for (int i = LocalStore::MaxPositions; i < LocalStore::MaxPositions + 3; ++i)
            store.keepPosition(u"t%1"_s.arg(i), i);
    }
    LocalStore store(path);
    QCOMPARE(store.position(u"t0"_s), std::optional<int>(5000));
    for (const int gone : {1, 2, 3})
        QCOMPARE(store.position(u"t%1"_s.arg(gone)), std::nullopt);
    for (const int kept : {4, LocalStore::MaxPositions - 1, LocalStore::MaxPositions + 2})
        QCOMPARE(store.position(u"t%1"_s.arg(kept)), std::optional<int>(kept));
    QCOMPARE(RawDb(path).value(u"SELECT count(*) FROM positions"_s).toInt(), LocalStore::MaxPositions);
}

void tst_LocalStore::opensLate_data()
{
    QTest::addColumn<Call>("call");

    const QDate day(2026, 12, 13);
    QTest::newRow("open") << Call([](LocalStore &store) { store.open(); });
    QTest::newRow("takeNotice") << Call([](LocalStore &store) { store.takeNotice(); });
    QTest::newRow("isOnDisk") << Call([](LocalStore &store) { store.isOnDisk(); });
    QTest::newRow("setting") << Call([](LocalStore &store) { store.setting(u"volume"_s); });
    QTest::newRow("setSetting") << Call([](LocalStore &store) { store.setSetting(u"volume"_s, 10); });
    QTest::newRow("position") << Call([](LocalStore &store) { store.position(u"拔萝卜"_s); });
    QTest::newRow("keepPosition") << Call([](LocalStore &store) { store.keepPosition(u"拔萝卜"_s, 9); });
    QTest::newRow("forgetPosition") << Call([](LocalStore &store) { store.forgetPosition(u"拔萝卜"_s); });
    QTest::newRow("watchedSeconds") << Call([day](LocalStore &store) { store.watchedSeconds(u"拔萝卜"_s, day); });
    QTest::newRow("addWatchedSeconds") << Call([day](LocalStore &store) { store.addWatchedSeconds(u"拔萝卜"_s, day, 3); });
    QTest::newRow("keptMovie") << Call([](LocalStore &store) { store.keptMovie(u"拔萝卜"_s); });
    QTest::newRow("keepMovie") << Call([](LocalStore &store) { store.keepMovie(u"拔萝卜"_s, u"a.swf"_s); });
    QTest::newRow("keptClassTitles") << Call([](LocalStore &store) { store.keptClassTitles(u"童谣"_s); });
    QTest::newRow("keepClassTitles") << Call([](LocalStore &store) { store.keepClassTitles(u"童谣"_s, {u"拔萝卜"_s}); });
}

// Making a store touches no file; open() or any first call opens it, and from there it works as
// a store opened at once.
void tst_LocalStore::opensLate()
{
    QFETCH(Call, call);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    {
        LocalStore store(path);
        QCOMPARE(entries(dir.path()), QStringList());
        call(store);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(store.isOnDisk());
        QCOMPARE(store.takeNotice(), QString());
        store.open();
        store.keepPosition(u"两只老虎"_s, 300);
    }
    LocalStore store(path);
    QCOMPARE(store.position(u"两只老虎"_s), std::optional<int>(300));
    QCOMPARE(RawDb(path).value(u"PRAGMA user_version"_s).toInt(), NewestVersion);
}

void tst_LocalStore::damaged_data()
{
    QTest::addColumn<QString>("fixture");

    QTest::newRow("garbage") << u"garbage"_s;
    QTest::newRow("garbage with a log") << u"garbage with a log"_s;
    QTest::newRow("truncated database") << u"truncated"_s;
    QTest::newRow("database with a page wiped") << u"wiped"_s;
}

// A damaged store is moved aside as it was and the run starts on a fresh one; the family is
// told once.
void tst_LocalStore::damaged()
{
    QFETCH(QString, fixture);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    makeFixture(path, fixture);
    const QByteArray before = readAll(path);
    const QStringList files = entries(dir.path());

    {
        LocalStore store(path);
        QCOMPARE(entries(dir.path()), files);
        const QString notice = store.takeNotice();
        QVERIFY2(!notice.isEmpty(), "no notice");
        QCOMPARE(store.takeNotice(), QString());
        QVERIFY(store.isOnDisk());
        QCOMPARE(store.position(u"一首很长很长的儿歌的名字3"_s), std::nullopt);
        store.setSetting(u"volume"_s, 20);

        // SQLite drops a log it cannot read when it closes the damaged file; one it could
        // read would be folded into the file or moved with it.
        const QStringList aside = entries(dir.path()).filter(u".damaged-"_s);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(aside.first().startsWith(u"zirrabee.sqlite.damaged-20"_s), qPrintable(aside.first()));
        QVERIFY2(notice.contains(aside.first()), qPrintable(notice));
        QCOMPARE(readAll(dir.filePath(aside.first())), before);
    }
    LocalStore store(path);
    QCOMPARE(store.takeNotice(), QString());
    QCOMPARE(store.setting(u"volume"_s).toInt(), 20);
}

void tst_LocalStore::failingWrite_data()
{
    QTest::addColumn<Call>("change");
    QTest::addColumn<QString>("afterwards");

    QTest::newRow("setting") << Call([](LocalStore &store) { store.setSetting(u"volume"_s, 70); })
                             << u"volume 70, frame none, 0 s"_s;
    QTest::newRow("position kept") << Call([](LocalStore &store) { store.keepPosition(FailTitle, 420); })
                                   << u"volume none, frame 420, 0 s"_s;
    QTest::newRow("position forgotten") << Call([](LocalStore &store) { store.forgetPosition(FailTitle); })
                                        << u"volume none, frame none, 0 s"_s;
    QTest::newRow("watched seconds") << Call([](LocalStore &store) { store.addWatchedSeconds(FailTitle, FailDay, 12); })
                                     << u"volume none, frame none, 12 s"_s;
}

// A write that fails on a full disk is told once and holds for the rest of the run in memory,
// where later writes go quietly; the file keeps what it had before.
void tst_LocalStore::failingWrite()
{
    QFETCH(Call, change);
    QFETCH(QString, afterwards);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    writeFailFixture(path);
    const QString saved = u"volume 35, frame 300, 30 s"_s;

    {
        LocalStore store(path);
        QCOMPARE(state(store), saved);
        // The log takes every commit: no byte more may be written to it.
        FileSizeLimit full(QFileInfo(path + u"-wal"_s).size());

        const QString error = errorOf([&] { change(store); });
        QCOMPARE(state(store), afterwards);
        QVERIFY(!store.isOnDisk());
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(u"关闭后不会记住"_s), qPrintable(error));
        QCOMPARE(errorOf([&] { change(store); }), QString());
        QCOMPARE(errorOf([&] { store.setSetting(u"muted"_s, true); }), QString());
        QCOMPARE(store.setting(u"muted"_s).toBool(), true);
        QCOMPARE(store.takeNotice(), QString());
    }
    LocalStore store(path);
    QCOMPARE(store.takeNotice(), QString());
    QVERIFY(store.isOnDisk());
    QCOMPARE(state(store), saved);
    QCOMPARE(store.setting(u"muted"_s), QVariant());
}

// A read that fails, here on a page gone bad under the running store, is told once; the run
// goes on with a store in memory.
void tst_LocalStore::failingRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    writeFailFixture(path);

    LocalStore store(path);
    QCOMPARE(store.setting(u"volume"_s).toInt(), 35);
    {
        // Another connection's commit makes the store read its pages again, the bad ones included.
        RawDb other(path);
        QCOMPARE(other.value(u"INSERT INTO settings VALUES ('other', 1)"_s), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4096));
        file.write(QByteArray(file.size() - 4096, '\xff'));
    }

    const QString error = errorOf([&] { store.position(FailTitle); });
    QVERIFY(!store.isOnDisk());
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(u"关闭后不会记住"_s), qPrintable(error));
    QCOMPARE(state(store), u"volume none, frame none, 0 s"_s);
    QCOMPARE(errorOf([&] { store.keepPosition(FailTitle, 420); }), QString());
    QCOMPARE(store.position(FailTitle), std::optional<int>(420));
    QCOMPARE(store.takeNotice(), QString());
}

void tst_LocalStore::readOnlyFolder_data()
{
    QTest::addColumn<QString>("fixture");

    QTest::newRow("no store yet") << u"none"_s;
    QTest::newRow("a store there") << u"store"_s;
    QTest::newRow("a damaged store there") << u"garbage"_s;
}

// A folder that takes no writes loses nothing: the store there stays as it is, the run keeps its
// values in memory, and the family hears once that they will not be remembered.
void tst_LocalStore::readOnlyFolder()
{
    QFETCH(QString, fixture);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    makeFixture(path, fixture);
    const QStringList before = entries(dir.path());
    const QByteArray bytes = readAll(path);

    {
        ReadOnly readOnly(dir.path());
        const QString writable = readOnly.stillWritable();
        if (!writable.isEmpty())
            QSKIP(qPrintable(writable));

        LocalStore store(path);
        const QString notice = store.takeNotice();
        QVERIFY2(notice.contains(QDir::toNativeSeparators(path)), qPrintable(notice));
        QCOMPARE(store.takeNotice(), QString());
        QVERIFY(!store.isOnDisk());
        store.setSetting(u"volume"_s, 70);
        store.keepPosition(u"两只老虎"_s, 300);
        QCOMPARE(store.setting(u"volume"_s).toInt(), 70);
        QCOMPARE(store.position(u"两只老虎"_s), std::optional<int>(300));
    }
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(readAll(path), bytes);
}

// A writer killed at random moments, 50 times: each time the store passes SQLite's full
// integrity check and holds every value the writer had reported committed, or the one after.
void tst_LocalStore::killedWriter()
{
    constexpr int Kills = 50;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    const QString watchedTitle = u"动画"_s;
    const QDate day(2026, 12, 13);

    int counter = 0;
    int watched = 0;
    int rounds = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess writer;
        writer.start(QStringLiteral(LOCALSTORE_WRITER), {path});
        QVERIFY2(writer.waitForReadyRead(60'000), qPrintable(writer.errorString() + u' ' + writer.readAllStandardError()));
        // A random moment among the writer's first few hundred commits.
        QTest::qSleep(int(QRandomGenerator::global()->bounded(40)));
        writer.kill();
        QVERIFY(writer.waitForFinished(60'000));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());

        std::optional<int> lastCounter;
        std::optional<std::pair<int, QString>> lastPosition;
        int watchedNow = 0;
        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (words[0] == "s")
                lastCounter = words[1].toInt();
            else if (words[0] == "p")
                lastPosition = {words[1].toInt(), QString::fromUtf8(words[2])};
            else if (words[0] == "w")
                ++watchedNow;
        }

        QCOMPARE(RawDb(path).value(u"PRAGMA integrity_check"_s), u"ok"_s);
        LocalStore store(path);
        QCOMPARE(store.takeNotice(), QString());
        const int stored = store.setting(u"counter"_s, 0).toInt();
        const int reported = lastCounter.value_or(counter);
        QVERIFY2(stored == reported || stored == reported + 1,
                 qPrintable(u"kill %1: counter %2 reported, %3 stored"_s.arg(kill).arg(reported).arg(stored)));
        if (lastPosition) {
            const std::optional<int> frame = store.position(lastPosition->second);
            QVERIFY2(frame == lastPosition->first,
                     qPrintable(u"kill %1: %2 kept at %3, %4 stored"_s.arg(kill).arg(lastPosition->second)
                                    .arg(lastPosition->first).arg(frame.value_or(-1))));
        }
        const int storedWatched = store.watchedSeconds(watchedTitle, day);
        QVERIFY2(storedWatched == watched + watchedNow || storedWatched == watched + watchedNow + 1,
                 qPrintable(u"kill %1: %2 seconds reported, %3 stored"_s.arg(kill).arg(watched + watchedNow).arg(storedWatched)));
        rounds += stored - counter;
        counter = stored;
        watched = storedWatched;
    }
    qInfo("%d kills, %d rounds of writes committed in all", Kills, rounds);
}

// Opening an existing store on the window's thread must be cheap.
void tst_LocalStore::openCost()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    writeFullStore(path);

    QList<qint64> times;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        LocalStore store(path);
        store.open();
        times.append(timer.nsecsElapsed());
        QCOMPARE(store.position(u"一首很长很长的儿歌的名字0"_s), std::optional<int>(0));
    }
    std::sort(times.begin(), times.end());
    qInfo("open with %d positions: median %.3f ms, fastest %.3f ms, slowest %.3f ms (%lld KiB)", LocalStore::MaxPositions,
          times[times.size() / 2] / 1e6, times.first() / 1e6, times.last() / 1e6, qlonglong(QFileInfo(path).size() / 1024));
}

void tst_LocalStore::check_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<LocalStore::Health>("health");
    // The store's folder inside the temporary one; the check reaches the file by a URI.
    QTest::addColumn<QString>("folder");

    QTest::newRow("no file") << u"none"_s << LocalStore::Health::Sound << QString();
    QTest::newRow("empty file") << u"empty"_s << LocalStore::Health::Sound << QString();
    QTest::newRow("store") << u"full store"_s << LocalStore::Health::Sound << QString();
    QTest::newRow("store in a folder of a family's naming") << u"full store"_s << LocalStore::Health::Sound
                                                            << u"儿歌 50% #1?&mode=rw"_s;
    QTest::newRow("store with a killed run's log") << u"full store with a log"_s << LocalStore::Health::Sound << QString();
    QTest::newRow("garbage") << u"garbage"_s << LocalStore::Health::Damaged << QString();
    QTest::newRow("truncated database") << u"truncated"_s << LocalStore::Health::Damaged << QString();
    QTest::newRow("database with a page wiped") << u"wiped"_s << LocalStore::Health::Damaged << QString();
    QTest::newRow("page wiped, with a killed run's log") << u"wiped with a log"_s << LocalStore::Health::Damaged << QString();
    // A log without its index is left to open(), which may recover it.
    QTest::newRow("garbage with a log") << u"garbage with a log"_s << LocalStore::Health::Unknown << QString();
    QTest::newRow("folder in its place") << u"folder"_s << LocalStore::Health::Unknown << QString();
}

// check() on a thread of its own finds what open() would, and changes no file: it creates no log
// or index and writes to none but SQLite's shared index.
void tst_LocalStore::check()
{
    QFETCH(QString, fixture);
    QFETCH(LocalStore::Health, health);
    QFETCH(QString, folder);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QDir dir(temporary.filePath(folder));
    QVERIFY(dir.mkpath(u"."_s));
    const QString path = LocalStore::pathIn(dir.path());
    makeFixture(path, fixture);
    const QMap<QString, QByteArray> before = files(dir.path());

    // Qt warns of a connection used or removed on the wrong thread.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    LocalStore::Checkup checkup;
    std::thread worker([&] { checkup = LocalStore::check(path); });
    worker.join();
    QCOMPARE(checkup.health, health);
    QCOMPARE(checkup.reason.isEmpty(), health == LocalStore::Health::Sound);
    QCOMPARE(files(dir.path()), before);
}

void tst_LocalStore::openChecked_data()
{
    QTest::addColumn<QString>("fixture");
    // open() is given what check() found, else an unknown finding.
    QTest::addColumn<bool>("checked");
    // A page of the store goes bad between the check and open().
    QTest::addColumn<bool>("wipedAfterCheck");
    // The files moved aside, by their suffix after the store's name; none when the store stays.
    QTest::addColumn<QStringList>("aside");

    QTest::newRow("sound") << u"full store"_s << true << false << QStringList();
    QTest::newRow("damaged") << u"wiped"_s << true << false << QStringList{u""_s};
    QTest::newRow("damaged, with a log") << u"wiped with a log"_s << true << false
                                         << QStringList{u""_s, u"-wal"_s, u"-shm"_s};
    QTest::newRow("damaged after a sound check") << u"full store"_s << true << true << QStringList();
    QTest::newRow("damaged, unknown") << u"wiped"_s << false << false << QStringList{u""_s};
}

// open(checkup) trusts check(): a sound store opens without a quick check of its own, so a page
// gone bad after the check stays unnoticed; a damaged one is moved aside at once, with its log,
// and told as open() tells it; an unknown finding leaves the quick check to open().
void tst_LocalStore::openChecked()
{
    QFETCH(QString, fixture);
    QFETCH(bool, checked);
    QFETCH(bool, wipedAfterCheck);
    QFETCH(QStringList, aside);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    makeFixture(path, fixture);
    const LocalStore::Checkup checkup = checked ? LocalStore::check(path) : LocalStore::Checkup();
    if (wipedAfterCheck)
        wipePage(path);
    const QMap<QString, QByteArray> before = files(dir.path());

    LocalStore store(path);
    store.open(checkup);
    const QString notice = store.takeNotice();
    QVERIFY(store.isOnDisk());
    const QStringList moved = entries(dir.path()).filter(u".damaged-"_s);
    if (aside.isEmpty()) {
        QCOMPARE(notice, QString());
        QCOMPARE(moved, QStringList());
        QCOMPARE(readAll(path), before.value(QFileInfo(path).fileName()));
        return;
    }
    QCOMPARE(moved.size(), aside.size());
    const QString name = moved.first();
    QVERIFY2(notice.contains(name), qPrintable(notice));
    for (const QString &suffix : aside) {
        const QString file = dir.filePath(name + suffix);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        if (suffix != "-shm"_L1)
            QCOMPARE(readAll(file), before.value(QFileInfo(path).fileName() + suffix));
    }
    store.setSetting(u"volume"_s, 20);
    QCOMPARE(store.setting(u"volume"_s).toInt(), 20);
}

// A player that needs the store before the check is done opens it with its own check and writes
// to it; the check beside it disturbs none of that, and its finding, whatever it is, changes
// nothing afterwards.
void tst_LocalStore::checkWhileOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LocalStore::pathIn(dir.path());
    writeFullStore(path);

    LocalStore store(path);
    LocalStore::Checkup checkup;
    std::thread worker([&] { checkup = LocalStore::check(path); });
    for (int i = 0; i < 200; ++i)
        store.keepPosition(FailTitle, i);
    worker.join();
    store.open(checkup);
    store.open(LocalStore::Checkup{LocalStore::Health::Damaged, u"stale"_s});
    QCOMPARE(store.takeNotice(), QString());
    QVERIFY(store.isOnDisk());
    QCOMPARE(entries(dir.path()).filter(u".damaged-"_s), QStringList());
    QCOMPARE(store.position(FailTitle), std::optional<int>(199));
}

QTEST_GUILESS_MAIN(tst_LocalStore)
#include "tst_localstore.moc"
