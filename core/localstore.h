#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class Error;

// The program's own SQLite database, zirrabee.sqlite beside listview.dat: settings, the frame
// each title was left at, and the seconds watched per title and day. Making one opens nothing:
// open(), or the first call that needs the store, opens it, so that a program can leave the
// cost of loading the driver to an idle moment. Opening never fails: a store that is no
// database or fails its quick check is moved aside as "<name>.damaged-<yyyyMMdd-HHmmss>" (with
// its -wal and -shm) and a fresh one takes its place; a store that cannot be opened or written
// at all is left as it is and this run keeps its values in memory. Either way takeNotice() says
// so once. Use it on one thread. Every write is one transaction, committed in write-ahead-log
// mode with synchronous=NORMAL: a killed process loses nothing committed, a power cut at most the
// last commits, neither damages the file. The first read or write that fails after the store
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

    explicit LocalStore(QString path);
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // Opens the store now if it is not open yet; every other call opens it first too.
    void open();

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

private:
    enum class Opened { Ok, Damaged, Unusable };
    // Opening and the move to memory change where the const readers read from: they work on
    // the mutable members below.
    void openOnce() const;
    Opened openFile(QString &reason) const;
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
