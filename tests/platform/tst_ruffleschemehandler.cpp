/*
 * Tests what a page opened by RuffleSchemeHandler can reach. Scripts run inside the page send
 * synchronous XHRs, and each outcome is compared as "<status> <body>". initTestCase builds the
 * state every test shares: the site, a second server that must never be contacted, a listener that
 * never answers, and a temporary folder holding the Ruffle folder plus a file and a link outside
 * it. The data-driven reach test checks allowed and refused addresses, including path traversal
 * forms. It also checks that refusals come quickly and leave the other servers untouched. Later
 * tests close a page, give a spare page its movie afterwards, and follow the connectivity reports.
 */
#include "core/connectivity.h"
#include "platform/platformsetup.h"
#include "platform/ruffleschemehandler.h"
#include "testsite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace Qt::Literals::StringLiterals;

// What a player page, and so a movie's script running in it, can reach: the
// site and the movie's own host through the proxy, Ruffle's files, nothing else.
class TestRuffleSchemeHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reach_data();
    void reach();
    void closedPageReachesNothing();
    void movieGivenLaterOpensItsHost();
    void answersAndSilenceAreTold();
    void cleanupTestCase();

private:
    // A synchronous XHR from the page: "<status> <body>", or "failed".
    QString request(const QString &method, const QString &address);
    // Spies on loadFinished before calling load so that a fast finish is not missed; gives true
    // only if the signal arrives within 20 seconds and carries true.
    bool load(const QUrl &url);

    TestSite m_site;
    // Must never hear from a player page.
    TestSite m_elsewhere;
    // Takes connections into its pending queue and never answers them; reach empties that queue
    // before each row and checks it is still empty afterwards, so any contact shows.
    QTcpServer m_silent;
    QTemporaryDir m_files;
    Connectivity m_connectivity;
    // Created in initTestCase with this as parent; the page is deleted by hand in cleanupTestCase
    // so that it goes before the profile.
    QWebEngineProfile *m_profile = nullptr;
    RuffleSchemeHandler *m_handler = nullptr;
    QWebEnginePage *m_page = nullptr;
};

namespace {
// True only if the file opens and every byte is written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Takes the site's address for an empty path and keeps only its port, as the text that the rows'
// placeholders are replaced with.
QString port(const TestSite &site)
{
    return QString::number(QUrl(site.url(QString())).port());
}
}

void TestRuffleSchemeHandler::initTestCase()
{
    QVERIFY(m_site.isRunning() && m_elsewhere.isRunning());
    // Listening on localhost gives the port that is filled into {silent}.
    QVERIFY(m_silent.listen(QHostAddress::LocalHost));
    m_site.addFile(u"file.txt"_s, "the site");
    m_elsewhere.addFile(u"secret.txt"_s, "a secret");

    // A stand-in for Ruffle, and a file beside its folder that must stay out of reach.
    QVERIFY(m_files.isValid());
    QVERIFY(QDir(m_files.path()).mkdir(u"ruffle"_s));
    QVERIFY(writeFile(m_files.filePath(u"ruffle/ruffle.js"_s), "// Ruffle"));
    QVERIFY(writeFile(m_files.filePath(u"secret.txt"_s), "a secret"));
    // A link inside the Ruffle folder that points at the secret beside it, for the "a link out of
    // the folder" row.
    QVERIFY(QFile::link(m_files.filePath(u"secret.txt"_s), m_files.filePath(u"ruffle/link.txt"_s)));

    m_profile = new QWebEngineProfile(this);
    // The handler gets the Ruffle folder, the site's root address, the profile, and the
    // Connectivity object that answersAndSilenceAreTold watches.
    m_handler = new RuffleSchemeHandler(m_files.filePath(u"ruffle"_s), QUrl(m_site.url(QString())), m_profile,
                                        nullptr, &m_connectivity);
    m_page = new QWebEnginePage(m_profile, this);
    // The movie comes from another host name than the site's.
    QVERIFY(load(m_handler->openPage(m_site.url(u"movie.swf"_s, u"localhost"_s))));
}

bool TestRuffleSchemeHandler::load(const QUrl &url)
{
    QSignalSpy loaded(m_page, &QWebEnginePage::loadFinished);
    m_page->load(url);
    return loaded.wait(20000) && loaded.first().first().toBool();
}

QString TestRuffleSchemeHandler::request(const QString &method, const QString &address)
{
    // Method and address enter the script as a compact JSON array, so quotes or backslashes in
    // them, as in the "..\\" row, cannot break the script text.
    const QString arguments = QString::fromUtf8(QJsonDocument(QJsonArray{method, address}).toJson(QJsonDocument::Compact));
    // Passing false to open makes the request synchronous: the script returns the final status
    // after any redirects, and a network error throws and gives "failed".
    const QString script = uR"((() => {
        const [method, address] = %1;
        const xhr = new XMLHttpRequest();
        xhr.open(method, address, false);
        try { xhr.send(); return xhr.status + " " + xhr.responseText; } catch (e) { return "failed"; }
    })())"_s.arg(arguments);
    QString result;
    bool done = false;
    // runJavaScript answers later; the callback writes the locals by reference, and qWaitFor spins
    // the event loop until done is set.
    m_page->runJavaScript(script, [&](const QVariant &value) {
        result = value.toString();
        done = true;
    });
    // After 60 seconds the result is "no answer", which differs from "failed", so a hanging
    // request shows as its own mismatch.
    return QTest::qWaitFor([&] { return done; }, 60000) ? result : u"no answer"_s;
}

void TestRuffleSchemeHandler::reach_data()
{
    QTest::addColumn<QString>("method");
    // Relative to the page, or absolute; {site}, {elsewhere}, {silent} and {secret} filled in.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("answer");
    // Refused by the application with a warning naming the address.
    QTest::addColumn<bool>("warns");

    // Fills in GET; only the POST row is written out in full, since it needs another method.
    const auto row = [](const char *name, const QString &address, const QString &answer, bool warns = false) {
        QTest::newRow(name) << u"GET"_s << address << answer << warns;
    };
    row("the site", u"web/http/127.0.0.1:{site}/file.txt"_s, u"200 the site"_s);
    row("the movie's own host", u"web/http/localhost:{site}/file.txt"_s, u"200 the site"_s);
    row("Ruffle's file", u"ruffle/ruffle.js"_s, u"200 // Ruffle"_s);

    // Every refusal of a web address is expected to print a warning.
    row("another port", u"web/http/127.0.0.1:{elsewhere}/secret.txt"_s, u"failed"_s, true);
    row("another host", u"web/http/localhost:{elsewhere}/secret.txt"_s, u"failed"_s, true);
    row("a listener that never answers", u"web/http/127.0.0.1:{silent}/"_s, u"failed"_s, true);
    // A redirect is one more address asked for, under the same rule.
    row("the site redirecting to the movie's own host",
        u"web/http/127.0.0.1:{site}/redirect?to=http://localhost:{site}/file.txt"_s, u"200 the site"_s);
    row("the site redirecting elsewhere",
        u"web/http/127.0.0.1:{site}/redirect?to=http://127.0.0.1:{elsewhere}/secret.txt"_s, u"failed"_s, true);
    row("the movie's host redirecting to another port",
        u"web/http/localhost:{site}/redirect?to=http://localhost:{elsewhere}/secret.txt"_s, u"failed"_s, true);
    row("another scheme", u"web/ftp/127.0.0.1:{site}/file.txt"_s, u"failed"_s, true);
    row("straight past the proxy", u"http://127.0.0.1:{elsewhere}/secret.txt"_s, u"failed"_s, true);
    QTest::newRow("POST to the site") << u"POST"_s << u"web/http/127.0.0.1:{site}/file.txt"_s << u"failed"_s << true;
    // The leading slash leaves the loaded page's path, so the address names a page the handler
    // never opened; it fails without a warning.
    row("an unknown page", u"/00112233445566778899aabbccddeeff/web/http/127.0.0.1:{site}/file.txt"_s, u"failed"_s);

    // Traversal attempts out of the Ruffle folder, written encoded, with backslashes, double
    // encoded and as absolute paths; each fails without a warning.
    row("..%2f", u"ruffle/..%2fsecret.txt"_s, u"failed"_s);
    row("%2e%2e/", u"ruffle/%2e%2e/secret.txt"_s, u"failed"_s);
    row("%2e%2e%2f", u"ruffle/%2e%2e%2fsecret.txt"_s, u"failed"_s);
    row("%5c..%5c", u"ruffle/%5c..%5csecret.txt"_s, u"failed"_s);
    row("..\\", u"ruffle/..\\secret.txt"_s, u"failed"_s);
    row("double encoded", u"ruffle/%252e%252e%252fsecret.txt"_s, u"failed"_s);
    row("absolute path", u"ruffle/{secret}"_s, u"failed"_s);
    row("encoded absolute path", u"ruffle/%2f{secret}"_s, u"failed"_s);
    row("a link out of the folder", u"ruffle/link.txt"_s, u"failed"_s);
}

void TestRuffleSchemeHandler::reach()
{
    QFETCH(QString, method);
    QFETCH(QString, address);
    QFETCH(QString, answer);
    QFETCH(bool, warns);

    address.replace(u"{site}"_s, port(m_site))
        .replace(u"{elsewhere}"_s, port(m_elsewhere))
        .replace(u"{silent}"_s, QString::number(m_silent.serverPort()))
        .replace(u"{secret}"_s, m_files.filePath(u"secret.txt"_s));
    // ignoreMessage fails the row if no matching warning is printed, and keeps the expected one
    // out of the log.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"may not reach"_s));

    // Counting the other server's requests and discarding connections left by earlier rows means
    // the checks below see only what this row caused.
    const qsizetype contacts = m_elsewhere.requests().size();
    while (m_silent.hasPendingConnections())
        delete m_silent.nextPendingConnection();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(request(method, address), answer);
    // Refused at once, not after a timeout.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Neither the other server nor the silent listener heard anything.
    QCOMPARE(m_elsewhere.requests().size(), contacts);
    QVERIFY(!m_silent.hasPendingConnections());
}

void TestRuffleSchemeHandler::closedPageReachesNothing()
{
    // A page of its own for the site's movie, so closing it leaves the shared page from
    // initTestCase untouched.
    const QUrl page = m_handler->openPage(m_site.url(u"movie.swf"_s));
    QVERIFY(load(page));
    const QString file = u"web/http/127.0.0.1:%1/file.txt"_s.arg(port(m_site));
    QCOMPARE(request(u"GET"_s, file), u"200 the site"_s);
    // After closePage, the same request from the same loaded page fails.
    m_handler->closePage(page);
    QCOMPARE(request(u"GET"_s, file), u"failed"_s);
}

// A spare page is opened before its movie is known: until then it reaches the site alone.
void TestRuffleSchemeHandler::movieGivenLaterOpensItsHost()
{
    WarningLog warnings;
    // Without an address, openPage gives a spare page that has no movie yet.
    const QUrl page = m_handler->openPage();
    QVERIFY(load(page));
    const QString secret = u"web/http/127.0.0.1:%1/secret.txt"_s.arg(port(m_elsewhere));
    QCOMPARE(request(u"GET"_s, u"web/http/127.0.0.1:%1/file.txt"_s.arg(port(m_site))), u"200 the site"_s);
    QCOMPARE(request(u"GET"_s, secret), u"failed"_s);
    // The movie is placed on the server that was refused, so its host and port become reachable
    // from the already loaded page.
    m_handler->setMovie(page, m_elsewhere.url(u"movie.swf"_s));
    QCOMPARE(request(u"GET"_s, secret), u"200 a secret"_s);
    m_handler->closePage(page);
}

// Whatever a page asks of the web tells whether the site answers: any answer, a 404 too, is one.
void TestRuffleSchemeHandler::answersAndSilenceAreTold()
{
    const QUrl page = m_handler->openPage(m_site.url(u"movie.swf"_s));
    QVERIFY(load(page));
    // The spy is attached before the site stops, so both the change to offline and the change back
    // are counted.
    QSignalSpy changed(&m_connectivity, &Connectivity::offlineChanged);
    const QString file = u"web/http/127.0.0.1:%1/file.txt"_s.arg(port(m_site));
    m_site.stop();
    QCOMPARE(request(u"GET"_s, file), u"failed"_s);
    QVERIFY(m_connectivity.isOffline());
    QVERIFY(m_site.start());
    // The missing file fails for the page, yet it counts as the site answering, which clears
    // offline.
    QCOMPARE(request(u"GET"_s, u"web/http/127.0.0.1:%1/missing.txt"_s.arg(port(m_site))), u"failed"_s);
    QVERIFY(!m_connectivity.isOffline());
    QCOMPARE(request(u"GET"_s, file), u"200 the site"_s);
    QCOMPARE(changed.size(), 2);
    m_handler->closePage(page);
}

void TestRuffleSchemeHandler::cleanupTestCase()
{
    // The page goes before its profile.
    delete m_page;
}

int main(int argc, char **argv)
{
    // AA_ShareOpenGLContexts must be set before the application object exists, as Qt WebEngine
    // requires.
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestRuffleSchemeHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ruffleschemehandler.moc"
