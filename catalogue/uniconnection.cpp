#include "catalogue/uniconnection.h"

#include "catalogue/catalogueerror.h"

#include <QAtomicInt>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {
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
    const QList<CatalogueServer> servers = parseCatalogueServers(m_settings.host, m_settings.port);
    db.setDatabaseName(m_settings.database);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setConnectOptions(u"MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2"_s
                             .arg(m_settings.connectTimeoutSeconds)
                             .arg(m_settings.readTimeoutSeconds));
    QStringList failures;
    int nativeCode = 0;
    for (const CatalogueServer &server : servers) {
        db.setHostName(server.host);
        db.setPort(server.port);
        if (db.open()) {
            m_server = server;
            return;
        }
        const CatalogueError error = CatalogueError::fromSqlError(db.lastError());
        db.close();
        if (servers.size() == 1)
            throw error;
        failures.append(u"%1: %2"_s.arg(server.toString(), error.message()));
        nativeCode = error.nativeCode();
    }
    throw CatalogueError(u"No catalogue server answered.\n"_s + failures.join(u'\n'), nativeCode);
}

void UniConnection::Disconnect()
{
    database().close();
}
