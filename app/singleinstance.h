#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running copy per user and history file: the first copy listens on a local socket, a
// later one asks it to show its window and leaves, so no close drops another copy's entries.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);

    // The socket's name for this user and the history file at historyPath: copies that keep
    // different history files do not stand in each other's way.
    static QString serverNameFor(const QString &historyPath);

    // True when no other copy answers; this one then listens (a socket left by a killed copy
    // is removed first). False when a running copy answered and was asked to show itself.
    bool claim();

Q_SIGNALS:
    // Another start asked this copy to show its window.
    void showRequested();

private:
    void accept();

    QString m_serverName;
    QLocalServer m_server;
};
