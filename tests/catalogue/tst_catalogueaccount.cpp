// The client's account exactly as docs/DEPLOYMENT.md creates it: the eight statements run
// through the catalogue classes, and everything else is refused by the server.
#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets a pointer to a const Statement travel in a QTest data column, so that statementsRun can
// fetch it with QFETCH and pass it on to CatalogueQuery::open.
Q_DECLARE_METATYPE(const Statement *)

namespace {
// The fixture's own catalogue account may read the whole database; this one is made beside it.
const QString accountName = u"kelvoro_deployed"_s;
// Put in place of the document's placeholder. accountSettings then uses it for every connection
// made as this account.
const QString password = u"qzmwpxkrtvb"_s;

// The document's statements that create the account, renamed so the fixture's own stays.
QStringList accountStatements()
{
    // The document is found through ZIRRABEE_SOURCE_DIR. If the file is missing or unreadable,
    // qFatal ends the whole run instead of failing a single test.
    QFile file(QDir(qEnvironmentVariable("ZIRRABEE_SOURCE_DIR")).filePath(u"docs/DEPLOYMENT.md"_s));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("%s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    // The match is non-greedy, and with DotMatchesEverything it spans lines. It takes the first
    // sql fence whose body starts with CREATE USER, up to the next closing fence, and skips any
    // sql block that starts otherwise.
    static const QRegularExpression block(u"```sql\\n(CREATE USER.*?)```"_s, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = block.match(QString::fromUtf8(file.readAll()));
    if (!match.hasMatch())
        qFatal("%s has no sql block that creates the account", qPrintable(file.fileName()));
    QString sql = match.captured(1);
    // Only the quoted account name is renamed, so the fixture's own account keeps its grants. The
    // placeholder gets this test's password.
    sql.replace(u"'kelvororoot'"_s, u'\'' + accountName + u'\'').replace(u"<password>"_s, password);
    QStringList statements;
    // The text is split on every semicolon and the empty pieces are dropped. For example,
    // "A;\nB;\n" yields "A" and "B".
    for (const QString &statement : sql.split(u';'))
        if (!statement.trimmed().isEmpty())
            statements.append(statement.trimmed());
    return statements;
}

CatalogueSettings accountSettings()
{
    // Same host, port and database as the fixture. Only the credentials differ.
    CatalogueSettings settings = TestDatabase::settings();
    settings.user = accountName;
    settings.password = password;
    return settings;
}

// Every listed column of every row, row after row.
QStringList allRows(UniQuery &query, const QStringList &columns)
{
    QStringList cells;
    // Records are numbered from 1, and setRecNo moves to each one in turn, so cells come row after
    // row. Two rows with columns id and title give id1, title1, id2, title2.
    for (int n = 1; n <= query.RecordCount(); ++n) {
        query.setRecNo(n);
        for (const QString &column : columns)
            cells.append(query.FindField(column).AsString());
    }
    return cells;
}
}

class TestCatalogueAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void statementsRun_data();
    void statementsRun();
    void limits();
    void refused_data();
    void refused();

private:
    QSqlDatabase m_plain;
};

void TestCatalogueAccount::initTestCase()
{
    // Dropping the account first means that one left behind by an interrupted run cannot keep
    // grants that differ from the document's.
    TestDatabase::runAsAdmin(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(accountName));
    // Another table in the catalogue's database, as the site has many.
    TestDatabase::runAsAdmin(u"CREATE TABLE IF NOT EXISTS kelvoro.morrowick_enewsuser (userid INT PRIMARY KEY, password VARCHAR(32))"_s);
    const QStringList statements = accountStatements();
    // The block must yield exactly three statements. Any other count stops the test before a
    // single statement runs, so the account is never half made.
    QCOMPARE(statements.size(), 3);
    for (const QString &statement : statements)
        TestDatabase::runAsAdmin(statement);

    const CatalogueSettings settings = accountSettings();
    // A plain QMYSQL connection named "plain", outside the catalogue classes. It lets limits and
    // refused send any SQL as the new account.
    m_plain = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"plain"_s);
    m_plain.setHostName(settings.host);
    m_plain.setPort(settings.port);
    m_plain.setDatabaseName(settings.database);
    m_plain.setUserName(settings.user);
    m_plain.setPassword(settings.password);
    QVERIFY2(m_plain.open(), qPrintable(m_plain.lastError().text()));
}

void TestCatalogueAccount::cleanupTestCase()
{
    // The handle is closed and then reset before removeDatabase, so no QSqlDatabase still refers
    // to "plain" when it is removed.
    m_plain.close();
    m_plain = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"plain"_s);
    TestDatabase::runAsAdmin(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(accountName));
}

void TestCatalogueAccount::statementsRun_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("columns");

    // Each value is one whose statement returns rows in the test data. The columns are those
    // compared between the two accounts.
    QTest::newRow("ClassIdByName") << &Statements::ClassIdByName << u"中文儿歌"_s << QStringList{u"classid"_s};
    QTest::newRow("TitlesByClass") << &Statements::TitlesByClass << u"11"_s << QStringList{u"title"_s};
    QTest::newRow("TitlesLike") << &Statements::TitlesLike << u"%小%"_s << QStringList{u"title"_s};
    QTest::newRow("FlashUrlByTitle") << &Statements::FlashUrlByTitle << u"小老鼠上灯台"_s << QStringList{u"flashurl"_s};
    QTest::newRow("DetailByTitle") << &Statements::DetailByTitle << u"两只老虎"_s << QStringList{u"id"_s, u"flashurl"_s, u"classid"_s};
    QTest::newRow("ClassNameById") << &Statements::ClassNameById << u"60"_s << QStringList{u"classname"_s};
    QTest::newRow("MovieById") << &Statements::MovieById << u"1234"_s << QStringList{u"flashurl"_s, u"title"_s};
    QTest::newRow("ClassNameByTitle") << &Statements::ClassNameByTitle << u"小星星"_s << QStringList{u"classname"_s};
}

// The same rows as for an account that may read the whole database.
void TestCatalogueAccount::statementsRun()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);
    QFETCH(QStringList, columns);

    // The fixture's account supplies the expected cells. An empty result would make the later
    // comparison prove nothing, so it must have rows.
    UniConnection full(TestDatabase::settings());
    UniQuery fullQuery(full);
    QVERIFY_SQL(CatalogueQuery::open(fullQuery, *statement, value));
    const QStringList expected = allRows(fullQuery, columns);
    QVERIFY(!expected.isEmpty());

    UniConnection connection(accountSettings());
    UniQuery query(connection);
    QVERIFY_SQL(CatalogueQuery::open(query, *statement, value));
    QCOMPARE(allRows(query, columns), expected);
}

// The account's limits reach its sessions.
void TestCatalogueAccount::limits()
{
    QSqlQuery query(m_plain);
    // Both values are read on the account's own session, so they show what the server applied to
    // it rather than what was declared.
    QVERIFY2(query.exec(u"SELECT @@max_statement_time, @@max_user_connections"_s), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toDouble(), 5.0);
    QCOMPARE(query.value(1).toInt(), 2100);
}

void TestCatalogueAccount::refused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("nativeCode");

    // Each row gives the native code the server must return for that statement as this account.
    QTest::newRow("another column") << u"SELECT `smalltext` FROM `morrowick_ecms_game`"_s << 1143;
    QTest::newRow("every column") << u"SELECT * FROM `morrowick_ecms_game`"_s << 1142;
    QTest::newRow("another column of the classes") << u"SELECT `classpath` FROM `morrowick_enewsclass`"_s << 1143;
    QTest::newRow("another column in the condition") << u"SELECT `title` FROM `morrowick_ecms_game` WHERE `onclick` > 0"_s << 1143;
    QTest::newRow("another table") << u"SELECT `userid` FROM `morrowick_enewsuser`"_s << 1142;
    QTest::newRow("the server's accounts") << u"SELECT `User` FROM `mysql`.`user`"_s << 1142;
    QTest::newRow("update") << u"UPDATE `morrowick_ecms_game` SET `title` = 'x' WHERE `id` = 1234"_s << 1142;
    QTest::newRow("insert") << u"INSERT INTO `morrowick_enewsclass` (`classname`) VALUES ('x')"_s << 1142;
    QTest::newRow("delete") << u"DELETE FROM `morrowick_ecms_game`"_s << 1142;
    QTest::newRow("create table") << u"CREATE TABLE `t` (`a` INT)"_s << 1142;
    QTest::newRow("drop table") << u"DROP TABLE `morrowick_ecms_game`"_s << 1142;
    // Code 0 marks a statement that is expected to run. refused then checks only that every first
    // value it returns is null.
    QTest::newRow("read a file") << u"SELECT LOAD_FILE('/etc/passwd') FROM `morrowick_enewsclass`"_s << 0;
    QTest::newRow("write a file") << u"SELECT `title` FROM `morrowick_ecms_game` INTO OUTFILE '/tmp/zirrabee-titles'"_s << 1227;
}

// A code of 0: the statement runs, but the server gives nothing away.
void TestCatalogueAccount::refused()
{
    QFETCH(QString, sql);
    QFETCH(int, nativeCode);

    QSqlQuery query(m_plain);
    const bool ran = query.exec(sql);
    if (nativeCode == 0) {
        QVERIFY2(ran, qPrintable(query.lastError().text()));
        // A result with no rows passes as well, since the loop body never runs.
        while (query.next())
            QVERIFY(query.value(0).isNull());
        return;
    }
    QVERIFY(!ran);
    // The server's own text is logged, so that a mismatched code shows what the server actually
    // said.
    qInfo("%s", qPrintable(query.lastError().databaseText()));
    // The driver gives the native code as a string. toInt turns a non-numeric one into 0, which no
    // refusing row expects.
    QCOMPARE(query.lastError().nativeErrorCode().toInt(), nativeCode);
}

QTEST_GUILESS_MAIN(TestCatalogueAccount)
#include "tst_catalogueaccount.moc"
