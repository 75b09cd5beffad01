#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// The program's own SQLite database, zirrabee.sqlite beside listview.dat: settings, the frame
// each title was left at, and the seconds watched per title and day. Opening never fails: a
// store that is no database or fails its quick check is moved aside as
// "<name>.damaged-<yyyyMMdd-HHmmss>" (with its -wal and -shm) and a fresh one takes its place; a
// store that cannot be opened or written at all is left as it is and this run keeps its values
// in memory. Either way takeNotice() says so once. Use it on the thread that made it. Every
// write is one transaction, committed in write-ahead-log mode with synchronous=NORMAL: a killed
// process loses nothing committed, a power cut at most the last commits, neither damages the
// file. Reads and writes that fail after the store opened throw Error.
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

    // Opens the store now if it is not open yet.
    void open() {}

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
    Opened openFile(QString &reason);
    void openInMemory();
    void close();
    QString moveAside();

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    QString m_notice;
    bool m_onDisk = false;
};
