#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace {

constexpr char ShowRequest[] = "show\n";
// A running copy accepts at once; the wait only bounds a copy that hangs.
constexpr int HandOverMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::serverNameFor(const QString &historyPath)
{
    // The home folder stands for the user: a shared portable copy gives each user a copy of their own.
    const QString key = QDir::homePath() + QLatin1Char('\n') + historyPath;
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("zirrabee-") + QLatin1String(hash);
}

bool SingleInstance::claim()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (socket.waitForConnected(HandOverMs)) {
        socket.write(ShowRequest);
        socket.waitForBytesWritten(HandOverMs);
        socket.disconnectFromServer();
        return false;
    }
    // Nobody answers, so any socket file left there belongs to a copy that was killed.
    QLocalServer::removeServer(m_serverName);
    // Without the socket this copy still runs, as it did before there was one.
    if (!m_server.listen(m_serverName))
        qWarning("Cannot listen on %s: %s", qPrintable(m_serverName), qPrintable(m_server.errorString()));
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == ShowRequest)
                    Q_EMIT showRequested();
            }
        });
    }
}
