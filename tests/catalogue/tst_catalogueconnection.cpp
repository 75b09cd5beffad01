// Connecting, failing to connect and coming back after the server went away.
#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"
#include "support/blackhole.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
int openError(UniQuery &query, const Statement &statement = Statements::ClassIdByName, const QString &value = u"中文儿歌"_s)
{
    try {
        CatalogueQuery::open(query, statement, value);
    } catch (const CatalogueError &error) {
        qInfo("%s (%d)", qPrintable(error.message()), error.nativeCode());
        return error.message().isEmpty() ? -1 : error.nativeCode();
    }
    return 0;
}

// A copy of the catalogue in which every statement on the items table pauses before it returns:
// views over the real tables, with an uncorrelated subquery that the server runs once per
// statement, when it executes (preparing runs nothing).
CatalogueSettings slowCatalogue(int pauseSeconds)
{
    const QString database = u"kelvoro_slow"_s;
    TestDatabase::runAsAdmin(u"CREATE DATABASE IF NOT EXISTS %1"_s.arg(database));
    TestDatabase::runAsAdmin(u"CREATE OR REPLACE VIEW %1.morrowick_enewsclass AS SELECT * FROM kelvoro.morrowick_enewsclass"_s.arg(database));
    TestDatabase::runAsAdmin(u"CREATE OR REPLACE VIEW %1.morrowick_ecms_game AS SELECT * FROM kelvoro.morrowick_ecms_game "
                             "WHERE (SELECT SLEEP(%2)) = 0"_s.arg(database).arg(pauseSeconds));
    CatalogueSettings settings = TestDatabase::settings();
    TestDatabase::runAsAdmin(u"GRANT SELECT ON %1.* TO '%2'@'%'"_s.arg(database, settings.user));
    settings.database = database;
    return settings;
}

// How a server in a list is down.
enum class Down { PortClosed, NeverGreets, BlackHoled };

// Servers that are down, each in its own way, for as long as the object lives.
class DownServers
{
public:
    // The server's entry for a list; empty when it could not be set up.
    QString add(Down kind)
    {
        if (kind == Down::BlackHoled) {
            m_holes.push_back(std::make_unique<BlackHole>());
            if (!m_holes.back()->isReady()) {
                qWarning("%s", qPrintable(m_holes.back()->error()));
                return QString();
            }
            return m_holes.back()->entry();
        }
        auto &listener = m_listeners.emplace_back(std::make_unique<QTcpServer>());
        if (!listener->listen(QHostAddress::LocalHost))
            return QString();
        const QString entry = u"127.0.0.1:%1"_s.arg(listener->serverPort());
        if (kind == Down::PortClosed)
            listener->close();
        return entry;
    }

    // Connections made so far to the servers that never greet; each is taken off their queue.
    int attemptsOnSilent()
    {
        int count = 0;
        for (const auto &listener : m_listeners) {
            while (listener->isListening() && listener->waitForNewConnection(0) && listener->hasPendingConnections()) {
                while (listener->hasPendingConnections()) {
                    delete listener->nextPendingConnection();
                    ++count;
                }
            }
        }
        return count;
    }

private:
    std::vector<std::unique_ptr<QTcpServer>> m_listeners;
    std::vector<std::unique_ptr<BlackHole>> m_holes;
};

// A list of the down servers, then the fixture's real one when `real` is given.
QString listOf(DownServers &down, const QList<Down> &kinds, const CatalogueServer *real = nullptr)
{
    QStringList entries;
    for (Down kind : kinds)
        entries.append(down.add(kind));
    if (real)
        entries.append(real->toString());
    return entries.contains(QString()) ? QString() : entries.join(u", "_s);
}

// Whether the time taken is that of `timeouts` connect timeouts: not less, and less than one more.
bool tookTimeouts(qint64 ms, int timeouts, const CatalogueSettings &settings)
{
    const qint64 timeoutMs = settings.connectTimeoutSeconds * 1000;
    return ms >= timeouts * timeoutMs - 100 && ms < (timeouts + 1) * timeoutMs;
}
}

using SettingsChange = std::function<void(CatalogueSettings &, QTcpServer &)>;
Q_DECLARE_METATYPE(SettingsChange)
Q_DECLARE_METATYPE(Down)

class TestCatalogueConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void driverLoadsOnFirstUse();
    void connectFails_data();
    void connectFails();
    void statementRejected();
    void serverAway_data();
    void serverAway();
    void slowStatement();
    void serverList_data();
    void serverList();
    void serverListAllDown_data();
    void serverListAllDown();
    void reconnectStartsWithLastServer_data();
    void reconnectStartsWithLastServer();
};

// Start-up builds the connection without using it: that must cost nothing and leave nothing
// behind, and the first statement still finds the driver.
void TestCatalogueConnection::driverLoadsOnFirstUse()
{
    const QStringList before = QSqlDatabase::connectionNames();
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        UniConnection connection(TestDatabase::settings());
        UniQuery query(connection);
        QCOMPARE(QSqlDatabase::connectionNames(), before);
        QVERIFY(!connection.Connected());
        connection.Disconnect();
    }
    QCOMPARE(QSqlDatabase::connectionNames(), before);

    UniConnection connection(TestDatabase::settings());
    UniQuery query(connection);
    QCOMPARE(openError(query), 0);
    QVERIFY(connection.Connected());
    QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() + 1);
}

void TestCatalogueConnection::connectFails_data()
{
    QTest::addColumn<SettingsChange>("change");
    QTest::addColumn<int>("nativeCode");

    QTest::newRow("wrong password") << SettingsChange([](CatalogueSettings &s, QTcpServer &) { s.password = u"wrongpasswd"_s; }) << 1045;
    QTest::newRow("database not granted") << SettingsChange([](CatalogueSettings &s, QTcpServer &) { s.database = u"mysql"_s; }) << 1044;
    QTest::newRow("nothing listening") << SettingsChange([](CatalogueSettings &s, QTcpServer &server) {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        s.port = server.serverPort();
        server.close();
    }) << 2002;
    // The kernel completes the handshake for a listening socket; nothing ever greets.
    QTest::newRow("server never greets") << SettingsChange([](CatalogueSettings &s, QTcpServer &server) {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        s.port = server.serverPort();
        s.connectTimeoutSeconds = 1;
    }) << 2013;
}

// The driver's message and code come out, the connection stays unconnected, and each Open
// tries again.
void TestCatalogueConnection::connectFails()
{
    QFETCH(SettingsChange, change);
    QFETCH(int, nativeCode);

    CatalogueSettings settings = TestDatabase::settings();
    QTcpServer server;
    change(settings, server);
    UniConnection connection(settings);
    UniQuery query(connection);

    QCOMPARE(openError(query), nativeCode);
    QVERIFY(!connection.Connected());
    QVERIFY(!query.Active());
    QCOMPARE(openError(query), nativeCode);
    QVERIFY(!connection.Connected());
}

// The server's own message; the connection survives a rejected statement.
void TestCatalogueConnection::statementRejected()
{
    CatalogueSettings settings = TestDatabase::settings();
    settings.database.clear();
    UniConnection connection(settings);
    UniQuery query(connection);

    QCOMPARE(openError(query), 1046);
    QVERIFY(connection.Connected());
    QVERIFY(!query.Active());
}

void TestCatalogueConnection::serverAway_data()
{
    QTest::addColumn<bool>("connectBefore");
    QTest::addColumn<bool>("openWhileDown");

    QTest::newRow("down before the first statement") << false << true;
    QTest::newRow("down after a statement") << true << true;
    QTest::newRow("restarted between two statements") << true << false;
}

// Once the server is back, the next Open succeeds on the same objects, also when the
// connection it had was cut by the restart.
void TestCatalogueConnection::serverAway()
{
    QFETCH(bool, connectBefore);
    QFETCH(bool, openWhileDown);

    UniConnection connection(TestDatabase::settings());
    UniQuery query(connection);
    if (connectBefore) {
        QVERIFY_SQL(CatalogueQuery::open(query, Statements::TitlesByClass, u"11"_s));
        query.Close();
    }

    ServerStop stop;
    if (openWhileDown) {
        QCOMPARE(openError(query), 2002);
        QVERIFY(!connection.Connected());
    }
    stop.restart();

    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    QCOMPARE(CatalogueQuery::firstValue(query, u"classid"_s), u"11"_s);
    QVERIFY(connection.Connected());
}

// A statement slower than the read timeout on a kept connection: one error after one read
// timeout, the statement sent once (a retry after the timeout froze the window twice as long
// and ran the statement twice), and the next statement runs on a fresh connection.
void TestCatalogueConnection::slowStatement()
{
    CatalogueSettings settings = slowCatalogue(8);
    settings.readTimeoutSeconds = 2;
    UniConnection connection(settings);
    UniQuery query(connection);
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    query.Close();

    const int before = TestDatabase::executedStatements();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(openError(query, Statements::TitlesByClass, u"11"_s), 2013);
    const qint64 ms = timer.elapsed();
    qInfo("failed after %lld ms", ms);
    QCOMPARE(TestDatabase::executedStatements() - before, 1);
    const qint64 timeoutMs = settings.readTimeoutSeconds * 1000;
    QVERIFY2(ms >= timeoutMs - 100 && ms < 2 * timeoutMs, qPrintable(u"failed after %1 ms"_s.arg(ms)));
    QVERIFY(!query.Active());

    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    QCOMPARE(CatalogueQuery::firstValue(query, u"classid"_s), u"11"_s);
}

void TestCatalogueConnection::serverList_data()
{
    QTest::addColumn<QList<Down>>("before");
    QTest::addColumn<int>("timeouts");

    QTest::newRow("first answers") << QList<Down>{} << 0;
    QTest::newRow("first port closed") << QList<Down>{Down::PortClosed} << 0;
    QTest::newRow("first never greets") << QList<Down>{Down::NeverGreets} << 1;
    // No refusal comes: the next server is tried without waiting for one.
    QTest::newRow("first black-holed") << QList<Down>{Down::BlackHoled} << 0;
    QTest::newRow("two black-holed first") << QList<Down>{Down::BlackHoled, Down::BlackHoled} << 0;
    QTest::newRow("black-holed, then one that never greets") << QList<Down>{Down::BlackHoled, Down::NeverGreets} << 1;
}

// The servers are tried in their order and the first that lets the client in is kept; each one
// before it costs what it must (a server that accepts and never greets, one connect timeout) and
// no more.
void TestCatalogueConnection::serverList()
{
    QFETCH(QList<Down>, before);
    QFETCH(int, timeouts);

    CatalogueSettings settings = TestDatabase::settings();
    const CatalogueServer real{settings.host, settings.port};
    DownServers down;
    settings.host = listOf(down, before, &real);
    QVERIFY(!settings.host.isEmpty());
    settings.connectTimeoutSeconds = 3;
    UniConnection connection(settings);
    UniQuery query(connection);

    QElapsedTimer timer;
    timer.start();
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    const qint64 ms = timer.elapsed();
    qInfo("connected after %lld ms", ms);
    QCOMPARE(CatalogueQuery::firstValue(query, u"classid"_s), u"11"_s);
    QVERIFY(connection.server() == real);
    QVERIFY2(tookTimeouts(ms, timeouts, settings), qPrintable(u"connected after %1 ms"_s.arg(ms)));
}

void TestCatalogueConnection::serverListAllDown_data()
{
    QTest::addColumn<QList<Down>>("servers");
    QTest::addColumn<int>("timeouts");
    QTest::addColumn<int>("nativeCode");

    QTest::newRow("port closed, never greets") << QList<Down>{Down::PortClosed, Down::NeverGreets} << 1 << 2013;
    // Waited for together, not one after the other.
    QTest::newRow("all black-holed") << QList<Down>{Down::BlackHoled, Down::BlackHoled, Down::BlackHoled} << 1 << 2002;
}

// One error naming each server and what it said, and the next Open tries the list again.
void TestCatalogueConnection::serverListAllDown()
{
    QFETCH(QList<Down>, servers);
    QFETCH(int, timeouts);
    QFETCH(int, nativeCode);

    CatalogueSettings settings = TestDatabase::settings();
    DownServers down;
    settings.host = listOf(down, servers);
    QVERIFY(!settings.host.isEmpty());
    const QStringList entries = settings.host.split(u", "_s);
    settings.connectTimeoutSeconds = 2;
    UniConnection connection(settings);
    UniQuery query(connection);

    for (int attempt = 0; attempt < 2; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        try {
            CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s);
            QFAIL("connected");
        } catch (const CatalogueError &error) {
            const qint64 ms = timer.elapsed();
            qInfo("after %lld ms: %s", ms, qPrintable(error.message()));
            QVERIFY2(tookTimeouts(ms, timeouts, settings), qPrintable(u"failed after %1 ms"_s.arg(ms)));
            const QStringList lines = error.message().split(u'\n');
            QCOMPARE(lines.size(), entries.size() + 1);
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QString &line = lines.at(i + 1);
                QVERIFY2(line.startsWith(entries.at(i) + u": "_s) && line.size() > entries.at(i).size() + 2, qPrintable(line));
            }
            QCOMPARE(error.nativeCode(), nativeCode);
        }
        QVERIFY(!connection.Connected());
    }
}

void TestCatalogueConnection::reconnectStartsWithLastServer_data()
{
    QTest::addColumn<Down>("first");
    QTest::addColumn<int>("timeouts");

    QTest::newRow("first never greets") << Down::NeverGreets << 1;
    QTest::newRow("first black-holed") << Down::BlackHoled << 0;
}

// After the server drops a kept connection, the next Open goes straight back to the server that
// answered last, and the one before it in the list that cost the first connect its time is not
// tried again: the reconnect costs no timeout.
void TestCatalogueConnection::reconnectStartsWithLastServer()
{
    QFETCH(Down, first);
    QFETCH(int, timeouts);

    CatalogueSettings settings = TestDatabase::settings();
    const CatalogueServer real{settings.host, settings.port};
    DownServers down;
    settings.host = listOf(down, {first}, &real);
    QVERIFY(!settings.host.isEmpty());
    settings.connectTimeoutSeconds = 3;
    UniConnection connection(settings);
    UniQuery query(connection);

    QElapsedTimer timer;
    timer.start();
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    qInfo("connected after %lld ms", timer.elapsed());
    QVERIFY2(tookTimeouts(timer.elapsed(), timeouts, settings), qPrintable(u"connected after %1 ms"_s.arg(timer.elapsed())));
    QVERIFY(down.attemptsOnSilent() >= timeouts);
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::TitlesByClass, u"11"_s));

    ServerStop stop;
    stop.restart();
    timer.start();
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    qInfo("reconnected after %lld ms", timer.elapsed());
    QVERIFY2(tookTimeouts(timer.elapsed(), 0, settings), qPrintable(u"reconnected after %1 ms"_s.arg(timer.elapsed())));
    QCOMPARE(CatalogueQuery::firstValue(query, u"classid"_s), u"11"_s);
    QVERIFY(connection.server() == real);
    QCOMPARE(down.attemptsOnSilent(), 0);
}

QTEST_GUILESS_MAIN(TestCatalogueConnection)
#include "tst_catalogueconnection.moc"
