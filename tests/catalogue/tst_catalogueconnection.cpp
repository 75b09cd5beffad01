// Connecting, failing to connect and coming back after the server went away.
#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Starts the server again when a test ends while it is stopped, so later tests find it running.
class ServerStop
{
public:
    ServerStop() { TestDatabase::stopServer(); }
    ~ServerStop()
    {
        if (m_stopped)
            TestDatabase::startServer();
    }
    ServerStop(const ServerStop &) = delete;
    ServerStop &operator=(const ServerStop &) = delete;

    void restart()
    {
        TestDatabase::startServer();
        m_stopped = false;
    }

private:
    bool m_stopped = true;
};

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
}

using SettingsChange = std::function<void(CatalogueSettings &, QTcpServer &)>;
Q_DECLARE_METATYPE(SettingsChange)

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
    void serverListAllDown();
    void lostConnectionStartsFromFirst();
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
    QTest::addColumn<bool>("firstGreets");
    QTest::addColumn<bool>("firstListens");
    QTest::addColumn<int>("minimumMs");

    QTest::newRow("first answers") << true << true << 0;
    QTest::newRow("first port closed") << false << false << 0;
    // One connect timeout (1 s here), then the next server.
    QTest::newRow("first never greets") << false << true << 1000;
}

// The servers are tried in their order and the first that answers is kept.
void TestCatalogueConnection::serverList()
{
    QFETCH(bool, firstGreets);
    QFETCH(bool, firstListens);
    QFETCH(int, minimumMs);

    CatalogueSettings settings = TestDatabase::settings();
    const CatalogueServer real{settings.host, settings.port};
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const CatalogueServer other{u"127.0.0.1"_s, server.serverPort()};
    if (!firstListens)
        server.close();
    const CatalogueServer first = firstGreets ? real : other;
    settings.host = u"%1, %2"_s.arg(first.toString(), firstGreets ? other.toString() : real.toString());
    settings.connectTimeoutSeconds = 1;
    UniConnection connection(settings);
    UniQuery query(connection);

    QElapsedTimer timer;
    timer.start();
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    const qint64 ms = timer.elapsed();
    QCOMPARE(CatalogueQuery::firstValue(query, u"classid"_s), u"11"_s);
    QVERIFY(connection.server() == real);
    QVERIFY2(ms >= minimumMs - 100 && ms < minimumMs + 900, qPrintable(u"connected after %1 ms"_s.arg(ms)));
}

// One error naming each server and what it said, and the next Open tries the list again.
void TestCatalogueConnection::serverListAllDown()
{
    CatalogueSettings settings = TestDatabase::settings();
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString closedServer = u"127.0.0.1:%1"_s.arg(closed.serverPort());
    closed.close();
    const QString silentServer = u"127.0.0.1:%1"_s.arg(silent.serverPort());
    settings.host = closedServer + u',' + silentServer;
    settings.connectTimeoutSeconds = 1;
    UniConnection connection(settings);
    UniQuery query(connection);

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s);
            QFAIL("connected");
        } catch (const CatalogueError &error) {
            qInfo("%s", qPrintable(error.message()));
            const QStringList lines = error.message().split(u'\n');
            QCOMPARE(lines.size(), 3);
            QVERIFY2(lines.at(1).startsWith(closedServer + u": "_s) && lines.at(1).size() > closedServer.size() + 2, qPrintable(lines.at(1)));
            QVERIFY2(lines.at(2).startsWith(silentServer + u": "_s) && lines.at(2).size() > silentServer.size() + 2, qPrintable(lines.at(2)));
            QCOMPARE(error.nativeCode(), 2013);
        }
        QVERIFY(!connection.Connected());
    }
}

// After the server drops a kept connection, the next Open goes through the list from the
// first server again, not from the one that answered last: here the first never greets, so
// each pass through the list costs one connect timeout and one connection to it.
void TestCatalogueConnection::lostConnectionStartsFromFirst()
{
    CatalogueSettings settings = TestDatabase::settings();
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    settings.host = u"127.0.0.1:%1,%2:%3"_s.arg(silent.serverPort()).arg(settings.host).arg(settings.port);
    settings.connectTimeoutSeconds = 1;
    UniConnection connection(settings);
    UniQuery query(connection);
    const auto attemptsOnFirst = [&] {
        int count = 0;
        while (silent.waitForNewConnection(0) && silent.hasPendingConnections()) {
            while (silent.hasPendingConnections()) {
                delete silent.nextPendingConnection();
                ++count;
            }
        }
        return count;
    };

    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    QCOMPARE(attemptsOnFirst(), 1);
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::TitlesByClass, u"11"_s));
    QCOMPARE(attemptsOnFirst(), 0);

    ServerStop stop;
    stop.restart();
    QElapsedTimer timer;
    timer.start();
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    QVERIFY2(timer.elapsed() >= 900, qPrintable(u"reconnected after %1 ms"_s.arg(timer.elapsed())));
    QCOMPARE(CatalogueQuery::firstValue(query, u"classid"_s), u"11"_s);
    QCOMPARE(attemptsOnFirst(), 1);
}

QTEST_GUILESS_MAIN(TestCatalogueConnection)
#include "tst_catalogueconnection.moc"
