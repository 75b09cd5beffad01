// Reading the list of catalogue servers that the build names.
#include "catalogue/catalogueerror.h"
#include "catalogue/cataloguesettings.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Two data-driven checks of parseCatalogueServers with 3306 as the default port: parse compares
// each row's servers in their text form, and parseFails expects a CatalogueError whose message
// quotes the bad entry.
class TestCatalogueServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseFails_data();
    void parseFails();
};

void TestCatalogueServers::parse_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("servers");

    QTest::newRow("one host") << u"db.example.org"_s << QStringList{u"db.example.org:3306"_s};
    QTest::newRow("one address with port") << u"127.0.0.1:3307"_s << QStringList{u"127.0.0.1:3307"_s};
    QTest::newRow("several, in order") << u"db2,db1,db3"_s << QStringList{u"db2:3306"_s, u"db1:3306"_s, u"db3:3306"_s};
    QTest::newRow("own port on some") << u"db1:3307,db2"_s << QStringList{u"db1:3307"_s, u"db2:3306"_s};
    QTest::newRow("blanks around entries") << u" db1 ,\tdb2:3307 "_s << QStringList{u"db1:3306"_s, u"db2:3307"_s};
    QTest::newRow("empty entries") << u",db1,,db2,"_s << QStringList{u"db1:3306"_s, u"db2:3306"_s};
    QTest::newRow("IPv6 in brackets") << u"[::1]:3307, [fe80::1]"_s << QStringList{u"[::1]:3307"_s, u"[fe80::1]:3306"_s};
    // These rows expect a bare address with several colons to keep the default port and print back
    // in brackets; the failing rows below show which bare forms are refused.
    QTest::newRow("bare IPv6 takes the default port") << u"::1"_s << QStringList{u"[::1]:3306"_s};
    QTest::newRow("bare IPv6, several groups") << u"2001:db8::5,::ffff:127.0.0.1"_s << QStringList{u"[2001:db8::5]:3306"_s, u"[::ffff:127.0.0.1]:3306"_s};
    // The driver's own default: the local server.
    QTest::newRow("empty") << QString() << QStringList{u":3306"_s};
    // Blank and empty entries are dropped, so a list of only commas and blanks gives the same
    // single entry as an empty list.
    QTest::newRow("only commas and blanks") << u" , ,"_s << QStringList{u":3306"_s};
}

void TestCatalogueServers::parse()
{
    QFETCH(QString, list);
    QFETCH(QStringList, servers);

    QStringList parsed;
    // Servers are compared through toString, so host and port are checked as the rows spell them:
    // "db1" with the default becomes "db1:3306".
    for (const CatalogueServer &server : parseCatalogueServers(list, 3306))
        parsed.append(server.toString());
    QCOMPARE(parsed, servers);
}

void TestCatalogueServers::parseFails_data()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("port not a number") << u"db1,db2:mysql"_s;
    QTest::newRow("port missing after colon") << u"db1:"_s;
    QTest::newRow("port 0") << u"db1:0"_s;
    QTest::newRow("port too large") << u"db1:65536"_s;
    QTest::newRow("port with sign") << u"db1:+3306"_s;
    QTest::newRow("bracket not closed") << u"[::1:3306"_s;
    QTest::newRow("text after bracket") << u"[::1]3306"_s;
    QTest::newRow("port after a doubled colon") << u"db1::3307"_s;
    QTest::newRow("text after the port") << u"db1:3306:x"_s;
    // Reads as a host and a port as well as an address: brackets say which.
    QTest::newRow("one group either side of ::") << u"db2,fe80::1"_s;
    QTest::newRow("not an IPv6 address") << u"db1:2:3"_s;
}

// The message names the entry, so whoever built the program sees which one is wrong.
void TestCatalogueServers::parseFails()
{
    QFETCH(QString, list);

    // In every failing row the faulty entry is the last one, so the last comma-separated piece is
    // the text the message must quote: for "db1,db2:mysql" that is "db2:mysql".
    const QString bad = list.split(u',').last();
    try {
        parseCatalogueServers(list, 3306);
        // QFAIL ends the row, so a list that parses without throwing fails the test instead of
        // passing silently.
        QFAIL("no error");
    } catch (const CatalogueError &error) {
        // The entry must appear inside double quotes; the full message is printed when it does
        // not.
        QVERIFY2(error.message().contains(u'"' + bad + u'"'), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestCatalogueServers)
#include "tst_catalogueservers.moc"
