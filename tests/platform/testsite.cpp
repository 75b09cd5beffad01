/*
 * Runs a Python web server as a child process over a temporary folder; its first printed line is
 * its port, and each later line is a request it answered. WarningLog captures Qt warnings while it
 * lives, and makeSwf returns the file a Python generator wrote.
 */
#include "testsite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TestSite::TestSite(const QString &rufflePath) : m_rufflePath(rufflePath)
{
    // Port 0 lets the server choose a free port, which launch reads back.
    launch(0);
}

TestSite::~TestSite()
{
    stop();
}

void TestSite::launch(int port)
{
    QStringList arguments{QString::fromUtf8(ZIRRABEE_TESTSITE), m_root.path(), u"--port"_s, QString::number(port)};
    if (!m_rufflePath.isEmpty())
        arguments << u"--ruffle"_s << m_rufflePath;
    m_server.start(u"python3"_s, arguments);
    // The port line may arrive in pieces; a piece left behind would read as a request.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(10000)) {
    }
    // When a 10 s wait passes with no full line, or the line is no number, m_port stays 0, which
    // start() and isRunning() read as no server.
    m_port = m_server.canReadLine() ? m_server.readLine().trimmed().toInt() : 0;
}

void TestSite::stop()
{
    // Draining first keeps the request lines printed before the kill.
    requests();
    m_server.kill();
    m_server.waitForFinished();
}

bool TestSite::start()
{
    if (m_port == 0)
        return false;
    const int port = m_port;
    launch(port);
    // False when the relaunched server reports no port or another one.
    return m_port == port;
}

QString TestSite::url(const QString &path, const QString &host) const
{
    return u"http://%1:%2/%3"_s.arg(host).arg(m_port).arg(path);
}

void TestSite::addFile(const QString &path, const QByteArray &content)
{
    const QString fileName = m_root.filePath(path);
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QStringList TestSite::requests()
{
    while (m_server.canReadLine())
        m_requests << QString::fromUtf8(m_server.readLine().trimmed());
    // The list keeps growing across calls and is never cleared.
    return m_requests;
}

WarningLog::WarningLog()
{
    s_warnings.clear();
    // The warnings are static: every live WarningLog shares them, and each new one clears them.
    s_previous = qInstallMessageHandler(handle);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(s_previous);
}

bool WarningLog::contains(const QString &text) const
{
    return std::any_of(s_warnings.cbegin(), s_warnings.cend(), [&](const QString &w) { return w.contains(text); });
}

void WarningLog::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        s_warnings << message;
    s_previous(type, context, message);
}

QByteArray makeSwf(const QStringList &arguments)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(u"movie.swf"_s);
    QProcess generator;
    generator.start(u"python3"_s, QStringList{QString::fromUtf8(ZIRRABEE_MAKESWF), output} + arguments);
    generator.waitForFinished();
    QFile file(output);
    // Empty bytes when the generator wrote no file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
