// The client on a three-node Galera cluster through its list of servers (tests/mariadb/galera):
// the node in use stops in the middle of a run, and the client carries on on another node.
#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
QString clusterFile(const QString &name)
{
    return QDir(qEnvironmentVariable("ZIRRABEE_GALERA_DIR")).filePath(name);
}

QHash<QString, QString> clusterEnv()
{
    return TestDatabase::readEnvFile(clusterFile(u"cluster.env"_s), "no cluster is running (the \"galera\" fixture writes this file)");
}

void stopNode(int node)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ZIRRABEE_GALERA_SCRIPT), {u"stop-node"_s, qEnvironmentVariable("ZIRRABEE_GALERA_DIR"), QString::number(node)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("galera stop-node %d failed: %s", node, process.readAll().constData());
}

struct Action
{
    const Statement &statement;
    QString value;
    QStringList columns;
};

// A family's clicks: a tree node, a title's page, a play, a play link, a search.
const QList<Action> clicks{
    {Statements::ClassIdByName, u"中文儿歌"_s, {u"classid"_s}},
    {Statements::TitlesByClass, u"11"_s, {u"title"_s}},
    {Statements::DetailByTitle, u"两只老虎"_s, {u"id"_s, u"flashurl"_s, u"classid"_s}},
    {Statements::ClassNameById, u"60"_s, {u"classname"_s}},
    {Statements::FlashUrlByTitle, u"小老鼠上灯台"_s, {u"flashurl"_s}},
    {Statements::MovieById, u"1234"_s, {u"flashurl"_s, u"title"_s}},
    {Statements::TitlesLike, u"%小%"_s, {u"title"_s}},
};

QStringList run(UniQuery &query, const Action &action)
{
    CatalogueQuery::open(query, action.statement, action.value);
    QStringList cells;
    for (int n = 1; n <= query.RecordCount(); ++n) {
        query.setRecNo(n);
        for (const QString &column : action.columns)
            cells.append(query.FindField(column).AsString());
    }
    query.Close();
    return cells;
}
}

class TestCatalogueCluster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodeStopsMidRun();
};

// Each stop costs the run at most one message, the action after it succeeds on the next node
// in the list, and every action gives the rows it gave before.
void TestCatalogueCluster::nodeStopsMidRun()
{
    const QHash<QString, QString> env = clusterEnv();
    CatalogueSettings settings;
    settings.host = env.value(u"hosts"_s);
    settings.database = env.value(u"database"_s);
    settings.user = env.value(u"user"_s);
    settings.password = env.value(u"password"_s);
    settings.connectTimeoutSeconds = 2;
    settings.readTimeoutSeconds = 5;
    const QList<CatalogueServer> nodes = parseCatalogueServers(settings.host, settings.port);
    QCOMPARE(nodes.size(), 3);

    UniConnection connection(settings);
    UniQuery query(connection);
    QList<QStringList> expected;
    for (const Action &action : clicks) {
        QStringList rows;
        QVERIFY_SQL(rows = run(query, action));
        QVERIFY2(!rows.isEmpty(), action.statement.name);
        expected.append(rows);
    }
    QVERIFY(connection.server() == nodes.at(0));

    for (int stopped = 1; stopped <= 2; ++stopped) {
        stopNode(stopped);
        QStringList messages;
        // Two rounds of the clicks: the first action after the stop onwards.
        for (int i = 0; i < 2 * clicks.size(); ++i) {
            const Action &action = clicks.at(i % clicks.size());
            try {
                QCOMPARE(run(query, action), expected.at(i % clicks.size()));
            } catch (const CatalogueError &error) {
                qInfo("after node %d stopped, %s: %s (%d)", stopped, action.statement.name, qPrintable(error.message()), error.nativeCode());
                messages.append(error.message());
                QVERIFY2(i == 0, "only the first action after the stop may fail");
            }
        }
        qInfo("node %d stopped: %lld message(s), now on %s", stopped, qsizetype(messages.size()), qPrintable(connection.server().toString()));
        QVERIFY(connection.server() == nodes.at(stopped));
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile skip(clusterFile(u"skip"_s));
    if (skip.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::printf("SKIP: no Galera cluster: %s\n", skip.readAll().trimmed().constData());
        return 77;
    }
    TestCatalogueCluster test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cataloguecluster.moc"
