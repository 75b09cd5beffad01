// The title lookups that play on while the catalogue server cannot be reached, on the fixture's
// real server: what is kept, what is answered from it while the server is stopped or silent,
// what is sent, and what stays an error.
#include "catalogue/cataloguelookup.h"
#include "catalogue/keptanswerslookup.h"
#include "catalogue/statements.h"
#include "core/connectivity.h"
#include "core/localstore.h"
#include "support/blackhole.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString NoTitleKept = u"现在连不上节目单，这个节目以前没有打开过，连上网以后再看吧"_s;

// The decorated lookup on a fresh store, with what its connectivity said.
struct Kept
{
    explicit Kept(const CatalogueSettings &settings,
                  std::chrono::milliseconds retryInterval = KeptAnswersLookup::DefaultRetryInterval)
        : store(LocalStore::pathIn(dir.path()))
        , changes(&connectivity, &Connectivity::offlineChanged)
        , lookup(std::make_unique<CatalogueLookup>(settings), store, connectivity, retryInterval)
    {
    }

    QTemporaryDir dir;
    LocalStore store;
    Connectivity connectivity;
    QSignalSpy changes;
    KeptAnswersLookup lookup;
};

QString sent(const Statement &statement, const QString &value)
{
    return statement.fixedText + value + statement.afterValue;
}

// One kept lookup, its answer as one line.
struct Ask
{
    QString name;
    std::function<QString(TitleLookup &)> call;
};

QList<Ask> keptLookups()
{
    return {
        {u"movieOf 小老鼠上灯台"_s, [](TitleLookup &l) { return l.movieOf(u"小老鼠上灯台"_s); }},
        {u"movieOf 找朋友 (no address)"_s, [](TitleLookup &l) { return l.movieOf(u"找朋友"_s); }},
        {u"titlesOfClass 中文儿歌"_s, [](TitleLookup &l) { return l.titlesOfClass(u"中文儿歌"_s).join(u'|'); }},
        {u"categoryOf 小老鼠上灯台"_s, [](TitleLookup &l) { return l.categoryOf(u"小老鼠上灯台"_s); }},
        {u"movieById 1234"_s, [](TitleLookup &l) {
             const LinkedMovie movie = l.movieById(u"1234"_s);
             return movie.flashurl + u'|' + movie.title;
         }},
    };
}

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return u"no error"_s;
}

} // namespace

class TestKeptAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsOnWhileServerStopped();
    void serverFaultsStayErrors_data();
    void serverFaultsStayErrors();
    void silentServerCostsOneTimeoutPerInterval();
};

// Answers kept while the server answers are given while it is stopped, each try of the stopped
// server costing nothing; it is back at the first call after it returns, and no statement ran
// twice.
void TestKeptAnswers::playsOnWhileServerStopped()
{
    Kept kept(TestDatabase::settings());
    const int before = TestDatabase::executedStatementTexts().size();
    QStringList answers;
    for (const Ask &ask : keptLookups())
        answers.append(ask.call(kept.lookup));
    kept.lookup.close();
    QCOMPARE(answers.at(0), u"d/file/tingerge/tongyao/567.swf"_s);
    QCOMPARE(answers.at(3), u"童谣"_s);
    QVERIFY(!kept.connectivity.isOffline());
    QCOMPARE(kept.changes.size(), 0);
    // The class's titles reach the store after the window has had them.
    QCOMPARE(kept.store.keptClassTitles(u"中文儿歌"_s), std::nullopt);
    QTRY_COMPARE(kept.store.keptClassTitles(u"中文儿歌"_s).value_or(QStringList()).join(u'|'), answers.at(2));
    // Those of a class the server stops after are given while they wait for the store.
    const QStringList english = kept.lookup.titlesOfClass(u"英文儿歌"_s);
    QVERIFY(!english.isEmpty());
    const QStringList online = TestDatabase::executedStatementTexts().mid(before);
    QCOMPARE(online.size(), 8);

    {
        ServerStop stop;
        QCOMPARE(kept.lookup.titlesOfClass(u"英文儿歌"_s), english);
        QTRY_COMPARE(kept.store.keptClassTitles(u"英文儿歌"_s), std::optional<QStringList>(english));
        const QList<Ask> lookups = keptLookups();
        for (qsizetype i = 0; i < lookups.size(); ++i)
            QCOMPARE(lookups.at(i).call(kept.lookup), answers.at(i));
        QVERIFY(kept.connectivity.isOffline());
        QCOMPARE(kept.changes.size(), 1);
        QCOMPARE(errorOf([&] { kept.lookup.movieOf(u"两只老虎"_s); }), NoTitleKept);
        QCOMPARE(errorOf([&] { kept.lookup.movieById(u"567"_s); }), NoTitleKept);
        QCOMPARE(errorOf([&] { kept.lookup.titlesOfClass(u"童谣"_s); }),
                 u"现在连不上节目单，这个分类以前没有打开过，连上网以后再看吧"_s);
        QCOMPARE(errorOf([&] { kept.lookup.categoryOf(u"两只老虎"_s); }),
                 u"现在连不上节目单，不知道这个节目在哪个分类里，连上网以后再看吧"_s);
        // A search has nothing kept: the driver's own words for the refusal.
        try {
            kept.lookup.titlesLike(u"小"_s);
            QFAIL("searched");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.nativeCode(), 2002);
        }
        QCOMPARE(kept.changes.size(), 1);

        stop.restart();
        QCOMPARE(kept.lookup.movieOf(u"小老鼠上灯台"_s), answers.at(0));
        QVERIFY(!kept.connectivity.isOffline());
        QCOMPARE(kept.changes.size(), 2);
    }
    QCOMPARE(TestDatabase::executedStatementTexts().mid(before),
             online + QStringList{sent(Statements::FlashUrlByTitle, u"小老鼠上灯台"_s)});
}

void TestKeptAnswers::serverFaultsStayErrors_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("nativeCode");

    QTest::newRow("the statement rejected: no database") << u"no database"_s << 1046;
    QTest::newRow("the account refused") << u"wrong password"_s << 1045;
    QTest::newRow("not a number, never sent") << u"not a number"_s << 0;
}

// A server that answers with an error, or a value the client refuses, is no offline server:
// the error stands although an answer is kept, and the connectivity stays online.
void TestKeptAnswers::serverFaultsStayErrors()
{
    QFETCH(QString, fault);
    QFETCH(int, nativeCode);
    CatalogueSettings settings = TestDatabase::settings();
    if (fault == u"no database")
        settings.database.clear();
    if (fault == u"wrong password")
        settings.password = u"wrongpasswd"_s;
    Kept kept(settings);
    kept.store.keepMovie(u"小老鼠上灯台"_s, u"kept.swf"_s);
    kept.store.keepLink(u"12a"_s, {u"kept.swf"_s, u"小老鼠上灯台"_s});
    const int before = TestDatabase::executedStatements();

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (fault == u"not a number")
                kept.lookup.movieById(u"12a"_s);
            else
                kept.lookup.movieOf(u"小老鼠上灯台"_s);
            QFAIL("answered");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.nativeCode(), nativeCode);
        }
    }
    QVERIFY(!kept.connectivity.isOffline());
    QCOMPARE(kept.changes.size(), 0);
    QCOMPARE(TestDatabase::executedStatements(), before);
}

// A server that never answers costs one connect timeout, and then none until the retry interval
// has passed since that try: the calls in between answer from the store at once, and a lookup
// with nothing kept says so without waiting.
void TestKeptAnswers::silentServerCostsOneTimeoutPerInterval()
{
    BlackHole hole;
    QVERIFY2(hole.isReady(), qPrintable(hole.error()));
    CatalogueSettings settings = TestDatabase::settings();
    settings.host = hole.entry();
    settings.connectTimeoutSeconds = 1;
    const std::chrono::milliseconds retry(2500);
    Kept kept(settings, retry);
    kept.store.keepMovie(u"小老鼠上灯台"_s, u"kept.swf"_s);

    QElapsedTimer sinceTry;
    sinceTry.start();
    QElapsedTimer call;
    call.start();
    QCOMPARE(kept.lookup.movieOf(u"小老鼠上灯台"_s), u"kept.swf"_s);
    QVERIFY2(call.elapsed() >= 900, qPrintable(u"%1 ms"_s.arg(call.elapsed())));
    QVERIFY(kept.connectivity.isOffline());

    call.restart();
    QCOMPARE(kept.lookup.movieOf(u"小老鼠上灯台"_s), u"kept.swf"_s);
    QCOMPARE(errorOf([&] { kept.lookup.movieOf(u"两只老虎"_s); }), NoTitleKept);
    QCOMPARE(errorOf([&] { kept.lookup.titlesLike(u"小"_s); }), u"现在连不上节目单，连上网以后再试吧"_s);
    QVERIFY2(call.elapsed() < 300, qPrintable(u"%1 ms"_s.arg(call.elapsed())));

    QTRY_VERIFY_WITH_TIMEOUT(sinceTry.hasExpired(retry.count()), int(retry.count()) + 1000);
    call.restart();
    QCOMPARE(kept.lookup.movieOf(u"小老鼠上灯台"_s), u"kept.swf"_s);
    QVERIFY2(call.elapsed() >= 900, qPrintable(u"%1 ms"_s.arg(call.elapsed())));
    QCOMPARE(kept.changes.size(), 1);
}

QTEST_GUILESS_MAIN(TestKeptAnswers)
#include "tst_keptanswers.moc"
