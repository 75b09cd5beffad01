#include "core/localstore.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A statement that failed, with the driver's error, before it becomes an Error for the family.
struct SqlFault
{
    QSqlError error;

    // SQLite's SQLITE_CORRUPT and SQLITE_NOTADB: the file's bytes are wrong, not its access.
    bool damaged() const
    {
        const QString code = error.nativeErrorCode();
        return code == "11"_L1 || code == "26"_L1;
    }
};

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw SqlFault{query.lastError()};
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw SqlFault{query.lastError()};
    return query;
}

QVariant single(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = run(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// One function per schema version: step n takes a store of version n - 1 to version n.
void createFirstTables(const QSqlDatabase &db)
{
    run(db, u"CREATE TABLE settings (key TEXT PRIMARY KEY, value)"_s);
    run(db, u"CREATE TABLE positions (title TEXT PRIMARY KEY, frame INTEGER NOT NULL, updated INTEGER NOT NULL)"_s);
    run(db, u"CREATE INDEX positions_by_update ON positions (updated)"_s);
    run(db, u"CREATE TABLE watched (title TEXT NOT NULL, day TEXT NOT NULL, seconds INTEGER NOT NULL, "
            "PRIMARY KEY (title, day))"_s);
}

// The catalogue's answers, kept for when it cannot be reached. A NULL column of a title was
// never asked; a class's titles are one row, since a class can hold 100,000 of them.
void keepCatalogueAnswers(const QSqlDatabase &db)
{
    run(db, u"CREATE TABLE answer_titles (title TEXT PRIMARY KEY, flashurl TEXT, classname TEXT)"_s);
    run(db, u"CREATE TABLE answer_links (id TEXT PRIMARY KEY, flashurl TEXT NOT NULL, title TEXT NOT NULL)"_s);
    run(db, u"CREATE TABLE answer_classes (classname TEXT PRIMARY KEY, count INTEGER NOT NULL, "
            "hash INTEGER NOT NULL, titles BLOB NOT NULL)"_s);
}

// The movies kept on this machine, one row per address; files are named by hash, so two
// addresses may share one. Kept titles may be marked before any movie of theirs is stored.
void createStoredMovies(const QSqlDatabase &db)
{
    run(db, u"CREATE TABLE movies (address TEXT PRIMARY KEY, hash TEXT NOT NULL, size INTEGER NOT NULL, "
            "title TEXT NOT NULL DEFAULT '', played INTEGER NOT NULL, etag TEXT NOT NULL DEFAULT '', "
            "lastModified TEXT NOT NULL DEFAULT '')"_s);
    run(db, u"CREATE INDEX movies_by_played ON movies (played)"_s);
    run(db, u"CREATE TABLE keptTitles (title TEXT PRIMARY KEY)"_s);
}

using Step = void (*)(const QSqlDatabase &);
const Step steps[] = {createFirstTables, keepCatalogueAnswers, createStoredMovies};

// Runs f in one transaction, committed only when every statement succeeded.
template<class F>
void inTransaction(QSqlDatabase &db, F f)
{
    if (!db.transaction())
        throw SqlFault{db.lastError()};
    try {
        f();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        throw SqlFault{error};
    }
}

// Brings the store to the newest version; a store written by a newer program is used as it is,
// since later steps only add.
void migrate(QSqlDatabase &db)
{
    const int version = single(db, u"PRAGMA user_version"_s).toInt();
    for (int step = version; step < int(std::size(steps)); ++step) {
        inTransaction(db, [&] {
            steps[step](db);
            run(db, u"PRAGMA user_version = %1"_s.arg(step + 1));
        });
    }
}

// Said when the store on disk fails for the rest of the run.
QString keptUntilClosed()
{
    return QCoreApplication::translate("LocalStore",
                                       "从现在起改动的音量、连续播放和播放位置只到程序关闭为止,关闭后不会记住。");
}

// A class's titles in one value, and their fingerprint: the count and a hash, compared before
// 100,000 titles are written again. A hash that changes with Qt's version costs one write.
QByteArray titlesBlob(const QStringList &titles)
{
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << titles;
    return blob;
}

QStringList titlesFromBlob(const QByteArray &blob)
{
    QStringList titles;
    QDataStream stream(blob);
    stream.setVersion(QDataStream::Qt_6_0);
    stream >> titles;
    return titles;
}

qint64 titlesHash(const QStringList &titles)
{
    return qint64(qHashRange(titles.cbegin(), titles.cend(), size_t(0x5a17b9e3)));
}

Error writeError(const SqlFault &fault)
{
    return Error(QCoreApplication::translate("LocalStore", "设置和播放位置没能保存。") + u'\n' + fault.error.text());
}

Error readError(const SqlFault &fault)
{
    return Error(QCoreApplication::translate("LocalStore", "设置和播放位置读不出来。") + u'\n' + fault.error.text());
}

} // namespace

QString LocalStore::pathIn(const QString &folder)
{
    return QDir(folder).filePath(u"zirrabee.sqlite"_s);
}

LocalStore::Checkup LocalStore::check(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {Health::Sound, {}};
    static std::atomic<int> checks;
    const QString connection = u"zirrabee-localstore-check-%1"_s.arg(++checks);
    Checkup checkup;
    {
        // Without a log or a journal the file is the whole store: read as immutable, it takes no
        // lock and leaves no -wal or -shm behind. A log must be read along, through the index
        // beside it; readonly_shm makes a missing index fail the open instead of creating one.
        const bool alone = !QFileInfo::exists(path + u"-wal"_s) && !QFileInfo::exists(path + u"-journal"_s);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"_s);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                           + (alone ? u"?mode=ro&immutable=1"_s : u"?mode=ro&readonly_shm=1"_s));
        try {
            if (!db.open())
                throw SqlFault{db.lastError()};
            const QString found = single(db, u"PRAGMA quick_check"_s).toString();
            if (found != "ok"_L1)
                checkup = {Health::Damaged, found};
            else
                checkup.health = Health::Sound;
        } catch (const SqlFault &fault) {
            checkup = {fault.damaged() ? Health::Damaged : Health::Unknown, fault.error.text()};
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return checkup;
}

LocalStore::LocalStore(QString path)
    : m_path(std::move(path))
{
    static std::atomic<int> stores;
    m_connection = u"zirrabee-localstore-%1"_s.arg(++stores);
}

void LocalStore::open()
{
    openOnce();
}

void LocalStore::open(const Checkup &checkup)
{
    openOnce(checkup);
}

void LocalStore::openOnce() const
{
    openOnce(Checkup());
}

void LocalStore::openOnce(const Checkup &checkup) const
{
    if (m_opened)
        return;
    m_opened = true;

    QString reason = checkup.reason;
    QString aside;
    Opened opened = checkup.health == Health::Damaged ? Opened::Damaged
                                                      : openFile(reason, checkup.health == Health::Sound);
    if (opened == Opened::Damaged) {
        aside = moveAside();
        opened = aside.isEmpty() ? Opened::Unusable : openFile(reason);
    }
    if (!aside.isEmpty())
        m_notice = QCoreApplication::translate("LocalStore", "记录设置和播放位置的文件坏了,已经改名为“%1”留在原处。"
                                                             "以前记下的音量、连续播放和播放位置没有了。")
                       .arg(QFileInfo(aside).fileName());
    if (opened == Opened::Ok)
        return;
    if (!m_notice.isEmpty())
        m_notice += u"\n"_s;
    m_notice += QCoreApplication::translate("LocalStore", "记录设置和播放位置的文件“%1”打不开,"
                                                          "这次改动的音量、连续播放和播放位置关闭后不会记住。\n%2")
                    .arg(QDir::toNativeSeparators(m_path), reason);
    const QString failed = openInMemory();
    if (!failed.isEmpty())
        m_notice += u"\n"_s + failed;
}

LocalStore::~LocalStore()
{
    close();
}

// Runs the quick check unless check() found the file sound before.
LocalStore::Opened LocalStore::openFile(QString &reason, bool checked) const
{
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    m_db.setDatabaseName(m_path);
    if (!m_db.open()) {
        reason = m_db.lastError().text();
        close();
        return Opened::Unusable;
    }
    try {
        const QString mode = single(m_db, u"PRAGMA journal_mode = WAL"_s).toString();
        if (mode != "wal"_L1) {
            reason = u"journal mode %1"_s.arg(mode);
            close();
            return Opened::Unusable;
        }
        // NORMAL syncs at checkpoints only: a commit survives the process being killed, and a
        // power cut can lose the last commits but not damage the file. FULL would add an fsync
        // to every volume change on the window's thread.
        run(m_db, u"PRAGMA synchronous = NORMAL"_s);
        if (!checked) {
            const QString check = single(m_db, u"PRAGMA quick_check"_s).toString();
            if (check != "ok"_L1) {
                reason = check;
                close();
                return Opened::Damaged;
            }
        }
        migrate(m_db);
    } catch (const SqlFault &fault) {
        reason = fault.error.text();
        close();
        return fault.damaged() ? Opened::Damaged : Opened::Unusable;
    }
    m_onDisk = true;
    return Opened::Ok;
}

// Empty when the store in memory opened, else why not.
QString LocalStore::openInMemory() const
{
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    m_db.setDatabaseName(u":memory:"_s);
    try {
        if (!m_db.open())
            throw SqlFault{m_db.lastError()};
        migrate(m_db);
    } catch (const SqlFault &fault) {
        return fault.error.text();
    }
    return {};
}

// Leaves the failing store on disk for the rest of the run; gives the Error that tells the
// family what failed, that from now on changes last until the program closes, and why.
Error LocalStore::moveToMemory(const QString &failed, const QString &reason) const
{
    close();
    QString message = failed.arg(QDir::toNativeSeparators(m_path)) + keptUntilClosed() + u"\n"_s + reason;
    const QString memoryFailed = openInMemory();
    if (!memoryFailed.isEmpty())
        message += u"\n"_s + memoryFailed;
    return Error(message);
}

// Runs read on the open store; the first failure on disk moves the run to memory.
template<class Read>
auto LocalStore::read(Read read) const
{
    openOnce();
    try {
        return read();
    } catch (const SqlFault &fault) {
        if (!m_onDisk)
            throw readError(fault);
        throw moveToMemory(QCoreApplication::translate("LocalStore", "设置和播放位置没能从“%1”读出来。"),
                           fault.error.text());
    }
}

// Runs write in one transaction on the open store; the first failure on disk moves the run to
// memory and applies write there before it is told.
template<class Write>
void LocalStore::write(Write write)
{
    openOnce();
    try {
        inTransaction(m_db, write);
    } catch (const SqlFault &fault) {
        if (!m_onDisk)
            throw writeError(fault);
        const Error error = moveToMemory(QCoreApplication::translate("LocalStore", "设置和播放位置没能保存到“%1”。"),
                                         fault.error.text());
        try {
            inTransaction(m_db, write);
        } catch (const SqlFault &again) {
            throw Error(error.message() + u"\n"_s + again.error.text());
        }
        throw error;
    }
}

void LocalStore::close() const
{
    m_onDisk = false;
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// The damaged file and its log under one new name, so that they still belong together; empty
// when they could not be moved.
QString LocalStore::moveAside() const
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = u"%1.damaged-%2"_s.arg(m_path, stamp);
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = u"%1.damaged-%2-%3"_s.arg(m_path, stamp).arg(n);
    if (!QFile::rename(m_path, aside))
        return {};
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(m_path + suffix) && !QFile::rename(m_path + suffix, aside + suffix))
            return {};
    }
    return aside;
}

QString LocalStore::takeNotice()
{
    openOnce();
    return std::exchange(m_notice, QString());
}

bool LocalStore::isOnDisk() const
{
    openOnce();
    return m_onDisk;
}

QVariant LocalStore::setting(const QString &key, const QVariant &fallback) const
{
    return read([&] {
        QSqlQuery query = run(m_db, u"SELECT value FROM settings WHERE key = ?"_s, {key});
        return query.next() ? query.value(0) : fallback;
    });
}

void LocalStore::setSetting(const QString &key, const QVariant &value)
{
    write([&] { run(m_db, u"INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"_s, {key, value}); });
}

void LocalStore::removeSetting(const QString &key)
{
    write([&] { run(m_db, u"DELETE FROM settings WHERE key = ?"_s, {key}); });
}

std::optional<int> LocalStore::position(const QString &title) const
{
    return read([&]() -> std::optional<int> {
        QSqlQuery query = run(m_db, u"SELECT frame FROM positions WHERE title = ?"_s, {title});
        if (!query.next())
            return std::nullopt;
        return query.value(0).toInt();
    });
}

void LocalStore::keepPosition(const QString &title, int frame)
{
    write([&] {
        // A replaced row gets a new rowid, which orders positions kept in the same millisecond.
        run(m_db, u"INSERT OR REPLACE INTO positions (title, frame, updated) VALUES (?, ?, ?)"_s,
            {title, frame, QDateTime::currentMSecsSinceEpoch()});
        run(m_db, u"DELETE FROM positions WHERE title IN (SELECT title FROM positions "
                  "ORDER BY updated DESC, rowid DESC LIMIT -1 OFFSET ?)"_s, {MaxPositions});
    });
}

void LocalStore::forgetPosition(const QString &title)
{
    write([&] { run(m_db, u"DELETE FROM positions WHERE title = ?"_s, {title}); });
}

int LocalStore::watchedSeconds(const QString &title, QDate day) const
{
    return read([&] {
        return single(m_db, u"SELECT seconds FROM watched WHERE title = ? AND day = ?"_s,
                      {title, day.toString(Qt::ISODate)}).toInt();
    });
}

void LocalStore::addWatchedSeconds(const QString &title, QDate day, int seconds)
{
    write([&] {
        run(m_db, u"INSERT INTO watched (title, day, seconds) VALUES (?, ?, ?) "
                  "ON CONFLICT (title, day) DO UPDATE SET seconds = seconds + excluded.seconds"_s,
            {title, day.toString(Qt::ISODate), seconds});
    });
}

int LocalStore::watchedSecondsOn(QDate day) const
{
    return read([&] {
        return single(m_db, u"SELECT TOTAL(seconds) FROM watched WHERE day = ?"_s,
                      {day.toString(Qt::ISODate)}).toInt();
    });
}

QList<LocalStore::TitleSeconds> LocalStore::mostWatched(QDate from, QDate to, int count) const
{
    return read([&] {
        QSqlQuery query = run(m_db, u"SELECT title, SUM(seconds) AS total FROM watched "
                                    "WHERE day BETWEEN ? AND ? GROUP BY title "
                                    "ORDER BY total DESC, title LIMIT ?"_s,
                              {from.toString(Qt::ISODate), to.toString(Qt::ISODate), count});
        QList<TitleSeconds> titles;
        while (query.next())
            titles.append({query.value(0).toString(), query.value(1).toInt()});
        return titles;
    });
}

std::optional<QString> LocalStore::keptMovie(const QString &title) const
{
    return read([&]() -> std::optional<QString> {
        const QVariant flashurl = single(m_db, u"SELECT flashurl FROM answer_titles WHERE title = ?"_s, {title});
        return flashurl.isNull() ? std::nullopt : std::optional(flashurl.toString());
    });
}

void LocalStore::keepMovie(const QString &title, const QString &flashurl)
{
    // A NULL would read as never asked; an answer that is already kept writes nothing.
    write([&] {
        run(m_db, u"INSERT INTO answer_titles (title, flashurl) VALUES (?, ?) ON CONFLICT (title) "
                  "DO UPDATE SET flashurl = excluded.flashurl WHERE flashurl IS NOT excluded.flashurl"_s,
            {title, flashurl.isNull() ? u""_s : flashurl});
    });
}

std::optional<QString> LocalStore::keptCategory(const QString &title) const
{
    return read([&]() -> std::optional<QString> {
        const QVariant classname = single(m_db, u"SELECT classname FROM answer_titles WHERE title = ?"_s, {title});
        return classname.isNull() ? std::nullopt : std::optional(classname.toString());
    });
}

void LocalStore::keepCategory(const QString &title, const QString &classname)
{
    write([&] {
        run(m_db, u"INSERT INTO answer_titles (title, classname) VALUES (?, ?) ON CONFLICT (title) "
                  "DO UPDATE SET classname = excluded.classname WHERE classname IS NOT excluded.classname"_s,
            {title, classname.isNull() ? u""_s : classname});
    });
}

std::optional<LocalStore::KeptLink> LocalStore::keptLink(const QString &id) const
{
    return read([&]() -> std::optional<KeptLink> {
        QSqlQuery query = run(m_db, u"SELECT flashurl, title FROM answer_links WHERE id = ?"_s, {id});
        if (!query.next())
            return std::nullopt;
        return KeptLink{query.value(0).toString(), query.value(1).toString()};
    });
}

void LocalStore::keepLink(const QString &id, const KeptLink &movie)
{
    write([&] {
        run(m_db, u"INSERT INTO answer_links (id, flashurl, title) VALUES (?, ?, ?) ON CONFLICT (id) "
                  "DO UPDATE SET flashurl = excluded.flashurl, title = excluded.title "
                  "WHERE flashurl IS NOT excluded.flashurl OR title IS NOT excluded.title"_s,
            {id, movie.flashurl.isNull() ? u""_s : movie.flashurl, movie.title.isNull() ? u""_s : movie.title});
    });
}

std::optional<QStringList> LocalStore::keptClassTitles(const QString &classname) const
{
    return read([&]() -> std::optional<QStringList> {
        const QVariant blob = single(m_db, u"SELECT titles FROM answer_classes WHERE classname = ?"_s, {classname});
        return blob.isNull() ? std::nullopt : std::optional(titlesFromBlob(blob.toByteArray()));
    });
}

bool LocalStore::keepClassTitles(const QString &classname, const QStringList &titles)
{
    const qint64 hash = titlesHash(titles);
    bool written = false;
    write([&] {
        QSqlQuery kept = run(m_db, u"SELECT count, hash FROM answer_classes WHERE classname = ?"_s, {classname});
        written = !kept.next() || kept.value(0).toLongLong() != titles.size() || kept.value(1).toLongLong() != hash;
        kept.finish();
        if (written)
            run(m_db, u"INSERT OR REPLACE INTO answer_classes (classname, count, hash, titles) VALUES (?, ?, ?, ?)"_s,
                {classname, qint64(titles.size()), hash, titlesBlob(titles)});
    });
    return written;
}

namespace {

const QString movieColumns = u"address, hash, size, title, played, etag, lastModified"_s;

// A null QString binds as NULL; the movie's text columns hold '' for none.
QString text(const QString &value)
{
    return value.isNull() ? u""_s : value;
}

LocalStore::StoredMovie storedMovieAt(const QSqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
            query.value(3).toString(), query.value(4).toLongLong(), query.value(5).toString(),
            query.value(6).toString()};
}

} // namespace

std::optional<LocalStore::StoredMovie> LocalStore::storedMovie(const QString &address) const
{
    return read([&]() -> std::optional<StoredMovie> {
        QSqlQuery query = run(m_db, u"SELECT %1 FROM movies WHERE address = ?"_s.arg(movieColumns), {address});
        if (!query.next())
            return std::nullopt;
        return storedMovieAt(query);
    });
}

QList<LocalStore::StoredMovie> LocalStore::storedMovies() const
{
    return read([&] {
        QSqlQuery query = run(m_db, u"SELECT %1 FROM movies ORDER BY played, rowid"_s.arg(movieColumns));
        QList<StoredMovie> movies;
        while (query.next())
            movies.append(storedMovieAt(query));
        return movies;
    });
}

void LocalStore::keepStoredMovie(const StoredMovie &movie)
{
    write([&] {
        run(m_db, u"INSERT OR REPLACE INTO movies (%1) VALUES (?, ?, ?, ?, ?, ?, ?)"_s.arg(movieColumns),
            {movie.address, movie.hash, movie.size, text(movie.title), movie.played, text(movie.etag),
             text(movie.lastModified)});
    });
}

void LocalStore::setStoredMoviePlayed(const QString &address, const QString &title, qint64 played)
{
    write([&] {
        run(m_db, u"UPDATE movies SET played = ?, title = CASE WHEN ? = '' THEN title ELSE ? END WHERE address = ?"_s,
            {played, text(title), text(title), address});
    });
}

void LocalStore::forgetStoredMovies(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return;
    write([&] {
        for (const QString &address : addresses)
            run(m_db, u"DELETE FROM movies WHERE address = ?"_s, {address});
    });
}

QStringList LocalStore::keptTitles() const
{
    return read([&] {
        QSqlQuery query = run(m_db, u"SELECT title FROM keptTitles ORDER BY title"_s);
        QStringList titles;
        while (query.next())
            titles.append(query.value(0).toString());
        return titles;
    });
}

void LocalStore::setTitleKept(const QString &title, bool kept)
{
    write([&] {
        if (kept)
            run(m_db, u"INSERT OR IGNORE INTO keptTitles (title) VALUES (?)"_s, {title});
        else
            run(m_db, u"DELETE FROM keptTitles WHERE title = ?"_s, {title});
    });
}
