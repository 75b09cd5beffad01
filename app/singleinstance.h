#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QDeadlineTimer;
class QLocalSocket;

// One running copy per user and history file. A lock file decides which copy is first; the first
// listens on a local socket beside it, and a later start asks it to show its window and leaves
// once it has. A copy that is closing lets go of both first, so a start meanwhile becomes the
// first copy itself instead of handing over to a window that is going away.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The lock file and the socket go into folder, which only this user may enter (the runtime
    // folder), named after name.
    SingleInstance(const QString &folder, const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name for the history file at historyPath: copies that keep different history files do
    // not stand in each other's way.
    static QString nameFor(const QString &historyPath);

    // The user's runtime folder, which Qt creates and keeps to the user alone; empty when it is
    // not safe to use.
    static QString runtimeFolder();

    // True when this copy is the first: it holds the lock and listens (a lock and a socket left by
    // a copy that died are taken over). False when the first copy has shown its window for this
    // start. Throws Error when the first copy holds the lock but gives no answer within patience.
    bool claim(std::chrono::milliseconds patience = std::chrono::seconds(30));

    // What a later start asks for: shows the window and returns true, or returns false when there
    // is no window to show any more. Requests wait until it is set.
    void setShowHandler(std::function<bool()> show);

    // Stops listening and lets go of the lock: a start from now on becomes the first copy.
    void release();

private:
    bool handOver(const QDeadlineTimer &deadline);
    void accept();
    void answer();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
    std::function<bool()> m_show;
    // Later starts that asked for the window, in order, until there is one to show.
    QList<QPointer<QLocalSocket>> m_requests;
};
