#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A local web site for the tests of the real controls: serves a temporary
// folder over HTTP on 127.0.0.1 and records the requests it answers.
class TestSite
{
public:
    // rufflePath, when given, is also served under /ruffle/. With etags, files
    // carry an ETag, If-None-Match gets a 304, and requests() ends each
    // request with the status sent ("GET /path 304").
    explicit TestSite(const QString &rufflePath = QString(), bool etags = false);
    ~TestSite();

    bool isRunning() const { return m_port != 0 && m_server.state() == QProcess::Running; }
    // Stops the server: its port refuses connections until start().
    void stop();
    // Serves again on the same port; false when it could not.
    bool start();
    // The absolute address of path on the site, e.g. url(u"a.html").
    QString url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    void addFile(const QString &path, const QByteArray &content);
    // The requests answered so far, as "GET /path".
    QStringList requests();

private:
    bool launch(int port);

    QTemporaryDir m_root;
    QString m_rufflePath;
    bool m_etags = false;
    QProcess m_server;
    int m_port = 0;
    QStringList m_requests;
};

// The warnings logged while it lives; they still reach the previous handler.
class WarningLog
{
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    bool contains(const QString &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

// A movie from tests/swf/makeswf.py; arguments as on its command line.
QByteArray makeSwf(const QStringList &arguments);
