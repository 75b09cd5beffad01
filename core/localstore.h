#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Error;

// The program's own SQLite database, zirrabee.sqlite beside listview.dat: settings, the frame
// each title was left at, the seconds watched per title and day, and the catalogue's answers the
// title lists play from while it cannot be reached. Making one opens nothing:
// open(), or the first call that needs the store, opens it, so that a program can leave the
// cost of loading the driver to an idle moment. Opening never fails: a store that is no
// database or fails its quick check is moved aside as "<name>.damaged-<yyyyMMdd-HHmmss>" (with
// its -wal and -shm) and a fresh one takes its place; a store that cannot be opened or written
// at all is left as it is and this run keeps its values in memory. Either way takeNotice() says
// so once. The quick check reads the whole file: check() runs it on another thread beforehand,
// so that open(checkup) costs only the rest. Use a store on one thread. Every write is one
// transaction, committed in write-ahead-log mode with synchronous=NORMAL: a killed process loses
// nothing committed, a power cut at most the last commits, neither damages the file. The first read or write that fails after the store
// opened throws one Error and moves this run to a store in memory, which the failed write is
// applied to first; from then on reads and writes go there quietly, isOnDisk() is false, and
// the values on disk are no longer seen. A failure of the store in memory throws Error.
class LocalStore
{
public:
    // The titles whose positions are kept; the least recently kept go first.
    static constexpr int MaxPositions = 1000;

    // The store's file in the history's folder.
    static QString pathIn(const QString &folder);

    // What check() found.
    enum class Health { Sound, Damaged, Unknown };
    struct Checkup
    {
        Health health = Health::Unknown;
        // What SQLite said when the store is not sound.
        QString reason;
    };

    // Runs SQLite's quick check on the store at path, on any thread, through a connection of its
    // own. A missing file is sound; one that cannot be read, or a log a killed run left without
    // its index, is unknown. Never throws; writes and moves neither the store nor its log, and
    // creates no file: only the index of a log, SQLite's shared memory, takes a reader's marks.
    // Meant for before the store opens: a store written to during the check may be found
    // damaged, and open(checkup) on an open store ignores the finding anyway.
    static Checkup check(const QString &path);

    explicit LocalStore(QString path);
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // Opens the store now if it is not open yet; every other call opens it first too.
    void open();
    // The same with what check() found: a sound store opens without its own quick check, a
    // damaged one is moved aside at once, an unknown one is checked as by open().
    void open(const Checkup &checkup);

    // What the family should be told about opening the store, once: empty when all went well,
    // and after the first call.
    QString takeNotice();

    // False when this run keeps its values in memory only.
    bool isOnDisk() const;

    QVariant setting(const QString &key, const QVariant &fallback = {}) const;
    void setSetting(const QString &key, const QVariant &value);

    // The frame title was left at, none when it has no kept position.
    std::optional<int> position(const QString &title) const;
    void keepPosition(const QString &title, int frame);
    void forgetPosition(const QString &title);

    int watchedSeconds(const QString &title, QDate day) const;
    void addWatchedSeconds(const QString &title, QDate day, int seconds);
    // Every title's seconds on that day.
    int watchedSecondsOn(QDate day) const;
    struct TitleSeconds
    {
        QString title;
        int seconds = 0;
    };
    // The titles watched most from `from` to `to`, both included, most first, at most count.
    QList<TitleSeconds> mostWatched(QDate from, QDate to, int count) const;
    // Removes a setting; nothing when there is none.
    void removeSetting(const QString &key);

    // The catalogue's answers, kept for when it cannot be reached; none for a question never
    // answered. An empty answer (no such row) is kept as one. Keeping the answer that is kept
    // already writes nothing.
    std::optional<QString> keptMovie(const QString &title) const;
    void keepMovie(const QString &title, const QString &flashurl);
    std::optional<QString> keptCategory(const QString &title) const;
    void keepCategory(const QString &title, const QString &classname);
    // The movie of a play link's item id.
    struct KeptLink
    {
        QString flashurl;
        QString title;
    };
    std::optional<KeptLink> keptLink(const QString &id) const;
    void keepLink(const QString &id, const KeptLink &movie);
    // A class's titles in catalogue order, kept as one row. Keeping compares their count and
    // hash with the kept row's first, and writes (and returns true) only when they differ.
    std::optional<QStringList> keptClassTitles(const QString &classname) const;
    bool keepClassTitles(const QString &classname, const QStringList &titles);
    // A movie kept on this machine, by the address it was fetched from (see MovieStore).
    struct StoredMovie
    {
        QString address;
        // SHA-256 of the file, in hex: the file's name.
        QString hash;
        qint64 size = 0;
        // The title it was last played as; empty until one is known.
        QString title;
        // Milliseconds since the epoch.
        qint64 played = 0;
        // The site's validators, empty when it sent none.
        QString etag;
        QString lastModified;
    };
    std::optional<StoredMovie> storedMovie(const QString &address) const;
    // Every stored movie, the least recently played first.
    QList<StoredMovie> storedMovies() const;
    // Adds the movie or replaces the one at its address.
    void keepStoredMovie(const StoredMovie &movie);
    // Sets the last-played time, and the title unless it is empty; nothing when the address has
    // no movie.
    void setStoredMoviePlayed(const QString &address, const QString &title, qint64 played);
    // Removes the movies at these addresses, in one transaction.
    void forgetStoredMovies(const QStringList &addresses);
    // The titles whose movies are never evicted; a title may be marked before its movie is stored.
    QStringList keptTitles() const;
    void setTitleKept(const QString &title, bool kept);

private:
    enum class Opened { Ok, Damaged, Unusable };
    // Opening and the move to memory change where the const readers read from: they work on
    // the mutable members below.
    void openOnce() const;
    void openOnce(const Checkup &checkup) const;
    Opened openFile(QString &reason, bool checked = false) const;
    QString openInMemory() const;
    void close() const;
    QString moveAside() const;
    Error moveToMemory(const QString &failed, const QString &reason) const;
    template<class Read>
    auto read(Read read) const;
    template<class Write>
    void write(Write write);

    QString m_path;
    QString m_connection;
    mutable QSqlDatabase m_db;
    mutable QString m_notice;
    mutable bool m_opened = false;
    mutable bool m_onDisk = false;
};
