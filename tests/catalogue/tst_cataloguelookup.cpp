// The window's title lookups against the seed catalogue (tests/mariadb/seed.sql) on a real
// server: what each sends, in which order, and what it answers.
#include "catalogue/cataloguelookup.h"
#include "catalogue/statements.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCatalogueLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data();
    void sequences();
    void windowStepsShareOneConnection();
    void disconnectThenLookUpAgain();

private:
    // The statement as the server's general log shows it, the bound value written in.
    static QString sent(const Statement &statement, const QString &value)
    {
        // The expected log text is fixedText, then the value, then afterValue, with nothing added.
        // For example, sent(TitlesByClass, "11") must equal the text that sentText in the query
        // tests finds logged for that statement.
        return statement.fixedText + value + statement.afterValue;
    }
    // Runs the named lookup and gives its answer as one line, fields and rows split by "|".
    static QString answer(CatalogueLookup &lookup, const QString &call, const QString &value)
    {
        // Each call name maps to one CatalogueLookup method. Lists are joined with '|', so an
        // empty list answers the empty string. Two-field results become "a|b", so a missing row
        // answers "|". An unknown name stops the run with qFatal, so a misspelled row fails loudly
        // instead of comparing empty answers.
        if (call == u"titlesOfClass")
            return lookup.titlesOfClass(value).join(u'|');
        if (call == u"detailOf") {
            const TitleDetail detail = lookup.detailOf(value);
            // Only id and classid are compared from the detail, because these are the fields the
            // window's next step uses.
            return detail.id + u'|' + detail.classid;
        }
        if (call == u"classNameOf")
            return lookup.classNameOf(value);
        if (call == u"movieOf")
            return lookup.movieOf(value);
        if (call == u"movieById") {
            const LinkedMovie movie = lookup.movieById(value);
            return movie.flashurl + u'|' + movie.title;
        }
        if (call == u"titlesLike")
            return lookup.titlesLike(value).join(u'|');
        if (call == u"categoryOf")
            return lookup.categoryOf(value);
        qFatal("no lookup %s", qPrintable(call));
    }
    // Returns the statement texts logged after the counter snapshot. This relies on
    // executedStatements() counting the same entries that executedStatementTexts() lists.
    static QStringList sentSince(int before) { return TestDatabase::executedStatementTexts().mid(before); }
};

void TestCatalogueLookup::sequences_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("answer");
    // These are the exact statements expected, in order, with each value written in as the server
    // logs it.
    QTest::addColumn<QStringList>("statements");

    using namespace Statements;
    // The "11" in the second statement is the class id returned by the first, so the lookup chains
    // its two statements. The answer keeps the server's row order, including repeats.
    QTest::newRow("namelist: class id, then its titles")
        << u"titlesOfClass"_s << u"中文儿歌"_s << u"两只老虎|小星星|两只老虎|童谣|🐼熊猫宝宝|找朋友|拔萝卜"_s
        << QStringList{sent(ClassIdByName, u"中文儿歌"_s), sent(TitlesByClass, u"11"_s)};
    // A class that exists but has no titles still sends both statements and answers the empty
    // string.
    QTest::newRow("namelist: a class without titles")
        << u"titlesOfClass"_s << u"外文儿歌"_s << QString()
        << QStringList{sent(ClassIdByName, u"外文儿歌"_s), sent(TitlesByClass, u"14"_s)};
    // When the class id comes back empty, TitlesByClass is never sent, so only one statement
    // appears.
    QTest::newRow("namelist: an unknown class stops after its id")
        << u"titlesOfClass"_s << u"没有这类"_s << QString() << QStringList{sent(ClassIdByName, u"没有这类"_s)};
    // This title has two rows (ids 101 and 2345 in the query tests), and detailOf takes the first.
    QTest::newRow("getshow, first step: the first row decides")
        << u"detailOf"_s << u"两只老虎"_s << u"101|11"_s << QStringList{sent(DetailByTitle, u"两只老虎"_s)};
    QTest::newRow("getshow, first step: no row")
        << u"detailOf"_s << u"没有这首歌"_s << u"|"_s << QStringList{sent(DetailByTitle, u"没有这首歌"_s)};
    QTest::newRow("getshow, second step: the class name")
        << u"classNameOf"_s << u"13"_s << u"童谣"_s << QStringList{sent(ClassNameById, u"13"_s)};
    QTest::newRow("getplay: the stored address")
        << u"movieOf"_s << u"小星星"_s << u"d/file/tingerge/zhongwenerge/102.swf"_s
        << QStringList{sent(FlashUrlByTitle, u"小星星"_s)};
    QTest::newRow("play link: address and title")
        << u"movieById"_s << u"1234"_s << u"d/file/donghuapian/1234.swf|喜羊羊与灰太狼"_s
        << QStringList{sent(MovieById, u"1234"_s)};
    QTest::newRow("play link: no row")
        << u"movieById"_s << u"999999"_s << u"|"_s << QStringList{sent(MovieById, u"999999"_s)};
    // This title sits in three classes, and only the first row's class name is returned.
    QTest::newRow("approved categories: the class of the first row")
        << u"categoryOf"_s << u"小星星"_s << u"中文儿歌"_s << QStringList{sent(ClassNameByTitle, u"小星星"_s)};
    QTest::newRow("approved categories: no row")
        << u"categoryOf"_s << u"没有这首歌"_s << QString() << QStringList{sent(ClassNameByTitle, u"没有这首歌"_s)};
    // The search text goes unchanged into LIKE, so "_" matches any one character and the
    // hyphenated title is found too.
    QTest::newRow("search: the text is the pattern")
        << u"titlesLike"_s << u"下划线_歌"_s << u"下划线_歌|下划线-歌"_s << QStringList{sent(TitlesLike, u"下划线_歌"_s)};
}

void TestCatalogueLookup::sequences()
{
    QFETCH(QString, call);
    QFETCH(QString, value);
    QFETCH(QString, answer);
    QFETCH(QStringList, statements);
    // The lookup is built before the counter is read, so only statements sent by the lookup call
    // itself are compared.
    CatalogueLookup lookup(TestDatabase::settings());
    const int before = TestDatabase::executedStatements();
    QString given;
    // given is declared outside the macro so that the assigned answer is still available for the
    // comparison after it.
    QVERIFY_SQL(given = TestCatalogueLookup::answer(lookup, call, value));
    QCOMPARE(given, answer);
    QCOMPARE(sentSince(before), statements);
}

// getshow's two steps and a movie lookup with its close, as the window runs them: one statement
// each, in order, over the one connection, and close() sends nothing.
void TestCatalogueLookup::windowStepsShareOneConnection()
{
    CatalogueLookup lookup(TestDatabase::settings());
    // The connection count is also taken as a difference, so connections opened by earlier tests
    // or rows do not matter.
    const int connections = TestDatabase::connectionsMade();
    const int before = TestDatabase::executedStatements();
    // The classid "13" returned here is what the next step passes to classNameOf, as the window
    // chains getshow.
    QVERIFY_SQL(QCOMPARE(lookup.detailOf(u"小老鼠上灯台"_s).classid, u"13"_s));
    QVERIFY_SQL(QCOMPARE(lookup.classNameOf(u"13"_s), u"童谣"_s));
    QVERIFY_SQL(QCOMPARE(lookup.movieOf(u"小老鼠上灯台"_s), u"d/file/tingerge/tongyao/567.swf"_s));
    // close() sends no statement, since only four texts are expected. It also keeps the
    // connection, since movieById afterwards adds no second connection.
    lookup.close();
    QVERIFY_SQL(QCOMPARE(lookup.movieById(u"567"_s).title, u"小老鼠上灯台"_s));
    using namespace Statements;
    QCOMPARE(sentSince(before), (QStringList{sent(DetailByTitle, u"小老鼠上灯台"_s), sent(ClassNameById, u"13"_s),
                                             sent(FlashUrlByTitle, u"小老鼠上灯台"_s), sent(MovieById, u"567"_s)}));
    // Four statements around a close() still make exactly one connection.
    QCOMPARE(TestDatabase::connectionsMade() - connections, 1);
}

void TestCatalogueLookup::disconnectThenLookUpAgain()
{
    CatalogueLookup lookup(TestDatabase::settings());
    // A disconnect before any lookup has nothing to drop and must not count as a connection.
    lookup.disconnect();
    const int connections = TestDatabase::connectionsMade();
    // The first lookup after a disconnect opens a connection: one of the two counted.
    QVERIFY_SQL(lookup.movieOf(u"拔萝卜"_s));
    lookup.disconnect();
    // A second disconnect in a row has no effect, and the next lookup reconnects once: the second
    // counted connection.
    lookup.disconnect();
    // Without a wildcard, titlesLike returns every row whose title is equal, repeats included.
    QVERIFY_SQL(QCOMPARE(lookup.titlesLike(u"小星星"_s), (QStringList{u"小星星"_s, u"小星星"_s, u"小星星"_s})));
    QCOMPARE(TestDatabase::connectionsMade() - connections, 2);
}

QTEST_GUILESS_MAIN(TestCatalogueLookup)
#include "tst_cataloguelookup.moc"
