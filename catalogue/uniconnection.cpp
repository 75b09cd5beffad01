#include "catalogue/uniconnection.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/serverknock.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// How long a knock waits for an answer before the next server's starts too: a server that is up
// answers a TCP connect well within it.
constexpr int KnockDelayMs = 250;
// The driver's CR_CONNECTION_ERROR, its code for a server it cannot reach.
constexpr int CannotConnect = 2002;

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return u"zirrabee-catalogue-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}
}

UniConnection::UniConnection(CatalogueSettings settings)
    : m_settings(std::move(settings)), m_name(uniqueConnectionName())
{
}

UniConnection::~UniConnection()
{
    Disconnect();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase UniConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool UniConnection::Connected() const
{
    return database().isOpen();
}

void UniConnection::Connect()
{
    // Loading the driver takes a noticeable part of start-up, and a run may never need it.
    if (!QSqlDatabase::contains(m_name))
        QSqlDatabase::addDatabase(u"QMYSQL"_s, m_name);
    QSqlDatabase db = database();
    if (db.isOpen())
        return;
    const QList<CatalogueServer> listed = parseCatalogueServers(m_settings.host, m_settings.port);
    db.setDatabaseName(m_settings.database);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setConnectOptions(u"MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2"_s
                             .arg(m_settings.connectTimeoutSeconds)
                             .arg(m_settings.readTimeoutSeconds));
    QList<CatalogueServer> remaining = listed;
    if (const qsizetype last = remaining.indexOf(m_server); last > 0)
        remaining.move(last, 0);
    const int timeoutMs = m_settings.connectTimeoutSeconds * 1000;
    QStringList failures;
    std::optional<CatalogueError> lastError;
    const auto failed = [&](const CatalogueServer &server, const CatalogueError &error) {
        failures.append(u"%1: %2"_s.arg(server.toString(), error.message()));
        lastError = error;
    };
    // Each round knocks on the servers not yet found down and lets the driver in at the first to
    // answer; one that answers and still fails (it refuses the account, or never greets) is
    // dropped from the next round.
    while (!remaining.isEmpty()) {
        const int staggerMs = std::min(KnockDelayMs, timeoutMs / (2 * int(remaining.size())));
        const ServerKnock knock = knockOnServers(remaining, timeoutMs, staggerMs);
        QList<CatalogueServer> untried;
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            if (!knock.failures.at(i).isEmpty())
                failed(remaining.at(i), CatalogueError(knock.failures.at(i), CannotConnect));
            else if (i != knock.answered)
                untried.append(remaining.at(i));
        }
        if (knock.answered < 0)
            break;
        const CatalogueServer server = remaining.at(knock.answered);
        db.setHostName(knock.address);
        db.setPort(server.port);
        if (db.open()) {
            m_server = server;
            return;
        }
        failed(server, CatalogueError::fromSqlError(db.lastError()));
        db.close();
        remaining = untried;
    }
    if (listed.size() == 1)
        throw *lastError;
    throw CatalogueError(QCoreApplication::translate("UniConnection", "No catalogue server answered.") + u'\n'
                             + failures.join(u'\n'),
                         lastError->nativeCode());
}

void UniConnection::Disconnect()
{
    database().close();
}
