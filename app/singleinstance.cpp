#include "singleinstance.h"

#include "core/error.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcInstance, "zirrabee.instance", QtWarningMsg)

namespace {

constexpr char ShowRequest[] = "show\n";
constexpr char Shown[] = "shown\n";
// Between tries while the first copy is starting to listen or closing.
constexpr int RetryMs = 100;

} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &name, QObject *parent)
    : QObject(parent)
    , m_socketPath(folder.isEmpty() ? QString() : QDir(folder).filePath(name + QStringLiteral(".socket")))
    , m_lock(folder.isEmpty() ? QString() : QDir(folder).filePath(name + QStringLiteral(".lock")))
{
    // A lock is stale only when its copy is gone, however long that copy has been running.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::nameFor(const QString &historyPath)
{
    const QByteArray hash = QCryptographicHash::hash(historyPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("zirrabee-") + QLatin1String(hash);
}

QString SingleInstance::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool SingleInstance::claim(std::chrono::milliseconds patience)
{
    // Without a safe place this copy still runs, as it did before there was a lock.
    if (m_socketPath.isEmpty()) {
        qCWarning(lcInstance, "No runtime folder: this copy does not look for a running one");
        return true;
    }
    const QDeadlineTimer deadline(patience);
    for (int attempt = 0;; ++attempt) {
        if (m_lock.tryLock(attempt == 0 ? 0 : RetryMs)) {
            // Holding the lock, any socket file there is a dead copy's.
            QLocalServer::removeServer(m_socketPath);
            if (!m_server.listen(m_socketPath))
                qCWarning(lcInstance, "Cannot listen on %s: %s", qPrintable(m_socketPath), qPrintable(m_server.errorString()));
            return true;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance, "Cannot take the lock %s: this copy does not look for a running one", qPrintable(m_lock.fileName()));
            return true;
        }
        if (handOver(deadline))
            return false;
        if (deadline.hasExpired())
            throw Error(tr("Zirrabee儿歌大全已经打开了,可是没有回应。请关掉它以后再打开。"));
    }
}

// The first copy answers once its window is up; it drops the connection when it is closing, and
// before it listens there is nobody to connect to. Only an answer counts.
bool SingleInstance::handOver(const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(RetryMs))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(RetryMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == Shown;
}

void SingleInstance::setShowHandler(std::function<bool()> show)
{
    m_show = std::move(show);
    answer();
}

void SingleInstance::release()
{
    m_show = nullptr;
    m_requests.clear();
    m_server.close();
    // Later starts waiting for an answer take the lock instead.
    for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>())
        socket->abort();
    m_lock.unlock();
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == ShowRequest)
                    m_requests.append(socket);
            }
            answer();
        });
    }
}

// A window that is gone answers nothing: the later start takes the lock once this copy lets go.
void SingleInstance::answer()
{
    if (!m_show) {
        if (!m_requests.isEmpty())
            qCInfo(lcInstance, "show request: waiting for the window");
        return;
    }
    while (!m_requests.isEmpty()) {
        QLocalSocket *socket = m_requests.takeFirst();
        if (!socket)
            continue;
        const bool shown = m_show();
        qCInfo(lcInstance, "show request: %s", shown ? "window shown" : "no window");
        if (shown) {
            socket->write(Shown);
            socket->disconnectFromServer();
        } else {
            socket->abort();
        }
    }
}
