#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A local web site for the tests of the real controls: serves a temporary
// folder over HTTP on 127.0.0.1 and records the requests it answers.
class TestSite
{
public:
    // rufflePath, when given, is also served under /ruffle/.
    explicit TestSite(const QString &rufflePath = QString());
    ~TestSite();

    bool isRunning() const { return m_port != 0 && m_server.state() == QProcess::Running; }
    // Stops answering: connections to the port are refused until start().
    void stop();
    // Serves again on the same port; returns whether it does.
    bool start();
    // The absolute address of path on the site, e.g. url(u"a.html").
    QString url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    void addFile(const QString &path, const QByteArray &content);
    // The requests answered so far, as "GET /path".
    QStringList requests();

private:
    void launch(int port);

    QTemporaryDir m_root;
    QString m_rufflePath;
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
