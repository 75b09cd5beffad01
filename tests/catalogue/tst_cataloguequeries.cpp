// The eight statements against the seed catalogue (tests/mariadb/seed.sql) on a real server.
#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"
#include "support/testdatabase.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Statement pointers must be a registered metatype so that addColumn and QFETCH can carry them.
// Each row points at a Statements constant that outlives the test.
Q_DECLARE_METATYPE(const Statement *)

class TestCatalogueQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void sentText_data();
    void sentText();
    void rows_data();
    void rows();
    void firstRowDecides_data();
    void firstRowDecides();
    void noRows_data();
    void noRows();
    void hostileText_data();
    void hostileText();
    void notANumber_data();
    void notANumber();
    void reassigningDiscardsOpenResult();
    void openWhenOpenRunsNothing();
    void currentRow();
    void closeAndDisconnectWhenNothingOpened();
    void connectsOnce();

private:
    // Every data-driven test below shares this one connection and query, so each row sees the
    // state the previous row left.
    std::unique_ptr<UniConnection> m_connection;
    // The query is built on *m_connection, so it must not outlive it.
    std::unique_ptr<UniQuery> m_query;
};

void TestCatalogueQueries::initTestCase()
{
    m_connection = std::make_unique<UniConnection>(TestDatabase::settings());
    // The query takes the connection by reference, so the connection is created first.
    m_query = std::make_unique<UniQuery>(*m_connection);
}

void TestCatalogueQueries::cleanupTestCase()
{
    // The query is released before the connection it refers to, the reverse of creation order.
    m_query.reset();
    m_connection.reset();
}

void TestCatalogueQueries::sentText_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // The expected texts keep the statements' own spacing and backticks exactly, such as the two
    // blanks before FROM. Any change to a Statement's text breaks these rows.
    QTest::newRow("ClassIdByName") << &Statements::ClassIdByName << u"中文儿歌"_s
                                   << u"SELECT `classid`  FROM`morrowick_enewsclass` where classname='中文儿歌'"_s;
    QTest::newRow("TitlesByClass") << &Statements::TitlesByClass << u"11"_s
                                   << u"SELECT `title` FROM`morrowick_ecms_game` WHERE classid= 11"_s;
    QTest::newRow("TitlesLike") << &Statements::TitlesLike << u"小%"_s
                                << u"SELECT `title` FROM`morrowick_ecms_game` where    title  like '小%'"_s;
    QTest::newRow("FlashUrlByTitle") << &Statements::FlashUrlByTitle << u"小星星"_s
                                     << u"SELECT `flashurl`  FROM`morrowick_ecms_game` WHERE title='小星星'"_s;
    QTest::newRow("DetailByTitle") << &Statements::DetailByTitle << u"两只老虎"_s
                                   << u"SELECT `id`,`flashurl`,`classid`  FROM`morrowick_ecms_game` WHERE title='两只老虎'"_s;
    QTest::newRow("ClassNameById") << &Statements::ClassNameById << u"13"_s
                                   << u"SELECT `classname` FROM`morrowick_enewsclass` where classid=13"_s;
    QTest::newRow("MovieById") << &Statements::MovieById << u"1234"_s
                               << u"SELECT`flashurl`,`title` FROM`morrowick_ecms_game` WHERE id= 1234"_s;
    QTest::newRow("ClassNameByTitle") << &Statements::ClassNameByTitle << u"小星星"_s
        << u"SELECT `classname` FROM `morrowick_ecms_game` LEFT JOIN `morrowick_enewsclass` USING (`classid`) WHERE `title`='小星星' LIMIT 1"_s;
}

// The server logs a bound statement with its value written in: for a plain value that is the
// site's own text with the value spliced in, blanks and backticks exactly. One statement per Open.
void TestCatalogueQueries::sentText()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // The counter snapshot must equal the log's length for the size check below to hold.
    const int before = TestDatabase::executedStatements();
    QVERIFY_SQL(CatalogueQuery::open(*m_query, *statement, value));
    const QStringList texts = TestDatabase::executedStatementTexts();

    // Exactly one new logged statement per open, so opening sends no extra setup statement here.
    QCOMPARE(texts.size(), before + 1);
    QCOMPARE(texts.last(), expected);
    // This ties the Statement's pieces to the logged text, which the lookup test's sent() depends
    // on.
    QCOMPARE(statement->fixedText + value + statement->afterValue, expected);
}

void TestCatalogueQueries::rows_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("class id by Chinese name") << &Statements::ClassIdByName << u"中文儿歌"_s << u"classid"_s << QStringList{u"11"_s};
    // A value containing a quote is matched as plain text.
    QTest::newRow("class name with a quote") << &Statements::ClassIdByName << u"Kids' Corner"_s << u"classid"_s << QStringList{u"71"_s};
    QTest::newRow("titles of a class in server order, repeats and 4-byte characters included")
        << &Statements::TitlesByClass << u"11"_s << u"title"_s
        << QStringList{u"两只老虎"_s, u"小星星"_s, u"两只老虎"_s, u"童谣"_s, u"🐼熊猫宝宝"_s, u"找朋友"_s, u"拔萝卜"_s};
    QTest::newRow("class without titles") << &Statements::TitlesByClass << u"14"_s << u"title"_s << QStringList();
    // A "%" typed into the search acts as a LIKE wildcard, since the value becomes the whole
    // pattern.
    QTest::newRow("like: typed percent is a wildcard") << &Statements::TitlesLike << u"小%"_s << u"title"_s
        << QStringList{u"小星星"_s, u"小老鼠上灯台"_s, u"小星星"_s, u"小星星"_s, u"小马过河"_s, u"小红帽"_s, u"小猫拼图"_s, u"小天鹅舞"_s};
    QTest::newRow("like: no wildcard finds the equal title only") << &Statements::TitlesLike << u"童谣"_s << u"title"_s << QStringList{u"童谣"_s};
    QTest::newRow("like: percent inside a title") << &Statements::TitlesLike << u"100% 快乐"_s << u"title"_s << QStringList{u"100% 快乐"_s, u"1000 快乐"_s};
    // A backslash before "%" makes it literal, so the "1000" title no longer matches.
    QTest::newRow("like: escaped percent") << &Statements::TitlesLike << u"100\\% 快乐"_s << u"title"_s << QStringList{u"100% 快乐"_s};
    QTest::newRow("like: underscore is a wildcard") << &Statements::TitlesLike << u"下划线_歌"_s << u"title"_s << QStringList{u"下划线_歌"_s, u"下划线-歌"_s};
    // A single backslash escapes the next character, so the pattern asks for the title without the
    // backslash, and none exists.
    QTest::newRow("like: one backslash escapes") << &Statements::TitlesLike << u"反斜杠\\童谣"_s << u"title"_s << QStringList();
    // Two backslashes in the pattern match the one backslash stored in the title.
    QTest::newRow("like: two backslashes match one") << &Statements::TitlesLike << u"反斜杠\\\\童谣"_s << u"title"_s << QStringList{u"反斜杠\\童谣"_s};
    QTest::newRow("relative flashurl") << &Statements::FlashUrlByTitle << u"喜羊羊与灰太狼"_s << u"flashurl"_s << QStringList{u"d/file/donghuapian/1234.swf"_s};
    QTest::newRow("absolute flashurl") << &Statements::FlashUrlByTitle << u"Twinkle Twinkle Little Star"_s << u"flashurl"_s
                                       << QStringList{u"http://media.example.com/swf/twinkle.swf"_s};
    // A NULL column and an empty column both read as an empty QString, so callers cannot tell them
    // apart.
    QTest::newRow("NULL flashurl") << &Statements::FlashUrlByTitle << u"找朋友"_s << u"flashurl"_s << QStringList{QString()};
    QTest::newRow("empty flashurl") << &Statements::FlashUrlByTitle << u"拔萝卜"_s << u"flashurl"_s << QStringList{QString()};
    QTest::newRow("title with a quote") << &Statements::FlashUrlByTitle << u"Old MacDonald's Farm"_s << u"flashurl"_s
                                        << QStringList{u"d/file/tingerge/yingwenerge/1203.swf"_s};
    QTest::newRow("title with a backslash") << &Statements::FlashUrlByTitle << u"反斜杠\\童谣"_s << u"flashurl"_s
                                            << QStringList{u"d/file/tingerge/tongyao/570.swf"_s};
    QTest::newRow("title with a comment marker") << &Statements::FlashUrlByTitle << u"It's -- not; a comment"_s << u"flashurl"_s
                                                 << QStringList{u"d/file/kids/7101.swf"_s};
    QTest::newRow("title with a 4-byte character") << &Statements::FlashUrlByTitle << u"🐼熊猫宝宝"_s << u"flashurl"_s
                                                   << QStringList{u"d/file/tingerge/zhongwenerge/2347.swf"_s};
    // A repeated title yields one row per copy, in server order.
    QTest::newRow("repeated title") << &Statements::DetailByTitle << u"两只老虎"_s << u"id"_s << QStringList{u"101"_s, u"2345"_s};
    QTest::newRow("class of a title") << &Statements::DetailByTitle << u"喜羊羊与灰太狼"_s << u"classid"_s << QStringList{u"60"_s};
    QTest::newRow("class name by id") << &Statements::ClassNameById << u"60"_s << u"classname"_s << QStringList{u"动画片"_s};
    QTest::newRow("movie by 3-digit id") << &Statements::MovieById << u"567"_s << u"title"_s << QStringList{u"小老鼠上灯台"_s};
    QTest::newRow("movie by 6-digit id") << &Statements::MovieById << u"123456"_s << u"title"_s << QStringList{u"桃园三结义"_s};
    QTest::newRow("movie with a flashurl from the root") << &Statements::MovieById << u"1202"_s << u"flashurl"_s
                                                         << QStringList{u"/d/file/tingerge/yingwenerge/1202.swf"_s};
    QTest::newRow("class name of a title in three classes: its first row's")
        << &Statements::ClassNameByTitle << u"小星星"_s << u"classname"_s << QStringList{u"中文儿歌"_s};
    QTest::newRow("class name of a cartoon") << &Statements::ClassNameByTitle << u"喜羊羊与灰太狼"_s << u"classname"_s
                                             << QStringList{u"动画片"_s};
    QTest::newRow("class name of a title with a quote") << &Statements::ClassNameByTitle << u"It's -- not; a comment"_s
                                                        << u"classname"_s << QStringList{u"Kids' Corner"_s};
}

void TestCatalogueQueries::rows()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);

    QVERIFY_SQL(CatalogueQuery::open(*m_query, *statement, value));
    // RecordCount is checked before walking the column, so a short walk cannot hide a wrong row
    // count.
    QCOMPARE(m_query->RecordCount(), expected.size());
    QStringList values;
    QVERIFY_SQL(values = CatalogueQuery::allValues(*m_query, column));
    QCOMPARE(values, expected);
    // The result is closed so that the next row starts from an inactive query.
    m_query->Close();
}

void TestCatalogueQueries::firstRowDecides_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    // Each row here has more than one matching row, which firstRowDecides asserts before
    // comparing.
    QTest::newRow("repeated within a class") << &Statements::DetailByTitle << u"两只老虎"_s << u"id"_s << u"101"_s;
    QTest::newRow("repeated across classes: id") << &Statements::DetailByTitle << u"小星星"_s << u"id"_s << u"102"_s;
    QTest::newRow("repeated across classes: class") << &Statements::DetailByTitle << u"小星星"_s << u"classid"_s << u"11"_s;
    QTest::newRow("repeated across classes: flashurl") << &Statements::FlashUrlByTitle << u"小星星"_s << u"flashurl"_s
                                                       << u"d/file/tingerge/zhongwenerge/102.swf"_s;
}

// First returns to the first row also after a walk has moved on.
void TestCatalogueQueries::firstRowDecides()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);
    QFETCH(QString, column);
    QFETCH(QString, expected);

    QVERIFY_SQL(CatalogueQuery::open(*m_query, *statement, value));
    QVERIFY(m_query->RecordCount() > 1);
    // Right after open, the current row is the first one.
    QCOMPARE(m_query->FindField(column).AsString(), expected);
    // RecNo is 1-based, so RecordCount() is the last row. There the column differs from the first
    // row's value.
    m_query->setRecNo(m_query->RecordCount());
    QVERIFY(m_query->FindField(column).AsString() != expected);
    // firstValue answers from the first row whatever the current position is.
    QCOMPARE(CatalogueQuery::firstValue(*m_query, column), expected);
}

void TestCatalogueQueries::noRows_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("column");

    QTest::newRow("ClassIdByName") << &Statements::ClassIdByName << u"没有这个分类"_s << u"classid"_s;
    // A title given as a class name matches nothing, since the two tables are searched separately.
    QTest::newRow("ClassIdByName with a title") << &Statements::ClassIdByName << u"两只老虎"_s << u"classid"_s;
    QTest::newRow("TitlesByClass") << &Statements::TitlesByClass << u"999"_s << u"title"_s;
    QTest::newRow("TitlesLike") << &Statements::TitlesLike << u"没有%"_s << u"title"_s;
    QTest::newRow("FlashUrlByTitle") << &Statements::FlashUrlByTitle << u"没有这个节目"_s << u"flashurl"_s;
    QTest::newRow("DetailByTitle") << &Statements::DetailByTitle << u"没有这个节目"_s << u"id"_s;
    QTest::newRow("ClassNameById") << &Statements::ClassNameById << u"9999"_s << u"classname"_s;
    QTest::newRow("MovieById") << &Statements::MovieById << u"99999999"_s << u"flashurl"_s;
    QTest::newRow("ClassNameByTitle") << &Statements::ClassNameByTitle << u"没有这个节目"_s << u"classname"_s;
    // A class name given as a title matches nothing either.
    QTest::newRow("ClassNameByTitle with a class name") << &Statements::ClassNameByTitle << u"中文儿歌"_s << u"classname"_s;
    // "-1" passes the number check that notANumber's values fail, and simply finds no row.
    QTest::newRow("negative number") << &Statements::MovieById << u"-1"_s << u"flashurl"_s;
}

void TestCatalogueQueries::noRows()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);
    QFETCH(QString, column);

    QVERIFY_SQL(CatalogueQuery::open(*m_query, *statement, value));
    // An empty result still leaves the query active, with RecNo 0 meaning no current row.
    QVERIFY(m_query->Active());
    QCOMPARE(m_query->RecordCount(), 0);
    QCOMPARE(m_query->RecNo(), 0);
    // With no row, firstValue and allValues answer empty instead of throwing.
    QCOMPARE(CatalogueQuery::firstValue(*m_query, column), QString());
    QCOMPARE(CatalogueQuery::allValues(*m_query, column), QStringList());
}

void TestCatalogueQueries::hostileText_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");

    // The _s literal carries its full length, so the embedded NUL in the last value is part of the
    // string.
    const QList<std::pair<const char *, QString>> values{
        {"quote", u"'"_s},
        {"always true", u"' OR '1'='1"_s},
        {"comment", u"' OR 1=1 -- "_s},
        {"hash comment", u"' OR 1=1 #"_s},
        {"second statement", u"x'; DROP TABLE morrowick_ecms_game; --"_s},
        {"backslash", u"\\"_s},
        {"escaped quote", u"\\' OR 1=1 -- "_s},
        {"like injection", u"%' OR title LIKE '%"_s},
        {"10000 characters", QString(10000, u'字')},
        {"control characters", u"\0\n\r\x1a"_s},
    };
    // Only the statements taking text are used, because numeric values are covered by notANumber.
    // Ten values times five statements give fifty rows, named "statement: value".
    const QList<const Statement *> statements{&Statements::ClassIdByName, &Statements::TitlesLike,
                                              &Statements::FlashUrlByTitle, &Statements::DetailByTitle,
                                              &Statements::ClassNameByTitle};
    for (const auto &[name, value] : values) {
        for (const Statement *statement : statements)
            QTest::addRow("%s: %s", statement->name, name) << statement << value;
    }
}

// A value is only ever a value: nothing matches, nothing fails, the tables are intact.
void TestCatalogueQueries::hostileText()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);

    // Each hostile value must open without error and match no row.
    QVERIFY_SQL(CatalogueQuery::open(*m_query, *statement, value));
    QCOMPARE(m_query->RecordCount(), 0);

    // Reopening on the same query, class 11 must still give its seven titles, as in the rows test,
    // showing the table is unchanged.
    QVERIFY_SQL(CatalogueQuery::open(*m_query, Statements::TitlesByClass, u"11"_s));
    QCOMPARE(m_query->RecordCount(), 7);
}

void TestCatalogueQueries::notANumber_data()
{
    QTest::addColumn<const Statement *>("statement");
    QTest::addColumn<QString>("value");

    // These values are refused before any statement is sent, unlike "-1", which the noRows test
    // accepts.
    QTest::newRow("empty") << &Statements::TitlesByClass << QString();
    QTest::newRow("always true") << &Statements::TitlesByClass << u"11 OR 1=1"_s;
    QTest::newRow("second statement") << &Statements::ClassNameById << u"13; DROP TABLE morrowick_enewsclass"_s;
    QTest::newRow("blank around") << &Statements::MovieById << u" 1234"_s;
    QTest::newRow("hexadecimal") << &Statements::MovieById << u"0x4D2"_s;
    QTest::newRow("other digits") << &Statements::MovieById << u"١٢٣٤"_s;
    QTest::newRow("beyond 64 bits") << &Statements::MovieById << u"99999999999999999999"_s;
}

// Refused before anything reaches the server, and the query holds no statement afterwards.
void TestCatalogueQueries::notANumber()
{
    QFETCH(const Statement *, statement);
    QFETCH(QString, value);

    // The query is first left open, so the checks below show that a refused value also drops an
    // earlier result.
    QVERIFY_SQL(CatalogueQuery::open(*m_query, Statements::TitlesByClass, u"11"_s));
    const int before = TestDatabase::executedStatements();

    // setSQL throws on the value itself, and the query ends inactive.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_query->setSQL(*statement, value));
    QVERIFY(!m_query->Active());
    // Open then throws too, because the refused value left no statement to run, and the counter
    // proves nothing was sent.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_query->Open());
    QCOMPARE(TestDatabase::executedStatements(), before);
}

void TestCatalogueQueries::reassigningDiscardsOpenResult()
{
    QVERIFY_SQL(CatalogueQuery::open(*m_query, Statements::TitlesByClass, u"11"_s));
    m_query->setRecNo(3);

    // Assigning a new statement discards the open result without a Close.
    m_query->setSQL(Statements::ClassNameById, u"13"_s);
    QVERIFY(!m_query->Active());
    QCOMPARE(m_query->RecordCount(), 0);
    QCOMPARE(m_query->RecNo(), 0);
    // With no result, an old column name reads as empty instead of throwing.
    QCOMPARE(m_query->FindField(u"title"_s).AsString(), QString());

    QVERIFY_SQL(m_query->Open());
    // Open puts the cursor on the first row, RecNo 1.
    QCOMPARE(m_query->RecNo(), 1);
    QCOMPARE(m_query->FindField(u"classname"_s).AsString(), u"童谣"_s);
}

void TestCatalogueQueries::openWhenOpenRunsNothing()
{
    QVERIFY_SQL(CatalogueQuery::open(*m_query, Statements::TitlesByClass, u"11"_s));
    m_query->setRecNo(2);
    const int before = TestDatabase::executedStatements();

    // Open on an already active query sends nothing and keeps the current row.
    QVERIFY_SQL(m_query->Open());
    QCOMPARE(TestDatabase::executedStatements(), before);
    QCOMPARE(m_query->RecNo(), 2);
}

void TestCatalogueQueries::currentRow()
{
    QVERIFY_SQL(CatalogueQuery::open(*m_query, Statements::DetailByTitle, u"小星星"_s));
    // This title has three rows, and the cursor starts on the first.
    QCOMPARE(m_query->RecordCount(), 3);
    QCOMPARE(m_query->RecNo(), 1);

    m_query->setRecNo(2);
    QCOMPARE(m_query->FindField(u"id"_s).AsString(), u"1202"_s);
    // Field names are matched without regard to case.
    QCOMPARE(m_query->FindField(u"FlashUrl"_s).AsString(), u"/d/file/tingerge/yingwenerge/1202.swf"_s);
    // Out-of-range positions, 0 and one past RecordCount, are ignored, so the cursor stays on row
    // 2.
    m_query->setRecNo(0);
    m_query->setRecNo(4);
    QCOMPARE(m_query->RecNo(), 2);
    // While a result is open, a column the statement did not select throws.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_query->FindField(u"title"_s));

    // A whole column, named in any case, leaves the current row where it was.
    QCOMPARE(m_query->columnValues(u"ClassID"_s), (QStringList{u"11"_s, u"12"_s, u"60"_s}));
    QCOMPARE(m_query->RecNo(), 2);
    // Asking for an unselected column throws here as it does for FindField.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_query->columnValues(u"title"_s));

    m_query->Close();
    // After Close, reads answer empty instead of throwing, even for a column the statement had.
    QCOMPARE(m_query->RecordCount(), 0);
    QCOMPARE(m_query->FindField(u"id"_s).AsString(), QString());
    QCOMPARE(m_query->columnValues(u"id"_s), QStringList());
}

void TestCatalogueQueries::closeAndDisconnectWhenNothingOpened()
{
    UniConnection connection(TestDatabase::settings());
    UniQuery query(connection);
    // Close and Disconnect before anything was opened are harmless and may repeat.
    query.Close();
    query.Close();
    connection.Disconnect();
    QVERIFY(!connection.Connected());
    // Open on a query that was never given a statement throws CatalogueError, here right after a
    // Disconnect.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, query.Open());
}

// The first Open connects; the connection then stays for every later statement and Close.
void TestCatalogueQueries::connectsOnce()
{
    UniConnection connection(TestDatabase::settings());
    UniQuery query(connection);
    // Building the connection does not connect, and the first Open does.
    QVERIFY(!connection.Connected());
    const int connectionsBefore = TestDatabase::connectionsMade();

    QVERIFY_SQL(CatalogueQuery::open(query, Statements::ClassIdByName, u"中文儿歌"_s));
    QVERIFY(connection.Connected());
    query.Close();
    QVERIFY(connection.Connected());
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::TitlesByClass, u"11"_s));
    QVERIFY_SQL(CatalogueQuery::open(query, Statements::MovieById, u"1234"_s));
    // Three opens and a Close in between add exactly one connection.
    QCOMPARE(TestDatabase::connectionsMade(), connectionsBefore + 1);

    query.Close();
    // Only an explicit Disconnect ends the connection.
    connection.Disconnect();
    QVERIFY(!connection.Connected());
}

QTEST_GUILESS_MAIN(TestCatalogueQueries)
#include "tst_cataloguequeries.moc"
