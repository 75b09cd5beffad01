/*
 * Runs WebEngineBrowser against a local TestSite whose pages, added in initTestCase, act by script
 * as soon as they load: clicking a link, posting a form, embedding a frame or opening a window.
 * Tests connect to the BrowserControl signals, record what they report and compare it with site
 * addresses. The site's request log proves that a cancelled navigation never reached the server; a
 * later ordinary load comes first, so the log is complete before it is checked. Tests with their
 * own TestSite, temporary profile folder and Connectivity cover the disk cache, the offline page
 * and its buttons while the site is stopped. ErrorHandler's presenter is swapped to capture
 * message texts and restored by a scope guard.
 */
#include "app/errorhandler.h"
#include "core/connectivity.h"
#include "core/error.h"
#include "core/errorreport.h"
#include "platform/platformsetup.h"
#include "platform/webenginebrowser.h"
#include "testsite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// The real browser against a local site: which navigations reach
// BeforeNavigate2, what Cancel stops, pop-ups and the history commands.
class TestWebEngineBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void beforeNavigate_data();
    void beforeNavigate();
    void historyAndRefreshAreReported();
    void cancelStopsTheLoad_data();
    void cancelStopsTheLoad();
    void raisingHandlerIsReported();
    void popupReachesReceiver_data();
    void popupReachesReceiver();
    void popupForwardedToMainBrowser();
    void popupWithoutReceiverIsNotOpened();
    void commandStateFollowsHistory();
    void historyStepWithoutPageIsReported_data();
    void historyStepWithoutPageIsReported();
    void refreshLoadsAgain();
    void seenPageShowsFromTheCacheWhileTheSiteIsDown();
    void pageNotSeenGivesTheOfflinePage_data();
    void pageNotSeenGivesTheOfflinePage();
    void siteErrorPageStays();

private:
    // Navigates and waits until the view shows path.
    void load(WebEngineBrowser &browser, const QString &path);
    // Reads the "url" property of the browser's widget, the address the view currently shows.
    QString shownUrl(WebEngineBrowser &browser) { return browser.widget()->property("url").toUrl().toString(); }
    // The text of the page in the view, or a null string when it does not come.
    static QString pageText(WebEngineBrowser &browser);
    // What script gives in the page in the view, as a string.
    static QString evaluate(WebEngineBrowser &browser, const QString &script);
    // Found by object name among the widget's children; the tests that use it expect it to exist.
    static QWidget *offlinePage(WebEngineBrowser &browser) { return browser.widget()->findChild<QWidget *>(u"offlinePage"_s); }

    TestSite m_site;
};

void TestWebEngineBrowser::initTestCase()
{
    QVERIFY(m_site.isRunning());
    m_site.addFile(u"a.html"_s, "<!DOCTYPE html><title>a</title>A");
    m_site.addFile(u"b.html"_s, "<!DOCTYPE html><title>b</title>B");
    m_site.addFile(u"target.html"_s, "<!DOCTYPE html><title>target</title>target");
    // Each of these pages starts its navigation by script on load, so loading the page is enough
    // to trigger its case.
    m_site.addFile(u"link.html"_s,
                   "<!DOCTYPE html><a id=l href='target.html'>go</a>"
                   "<script>document.getElementById('l').click()</script>");
    m_site.addFile(u"form.html"_s,
                   "<!DOCTYPE html><form method=post action='target.html'><input name=q value=1></form>"
                   "<script>document.forms[0].submit()</script>");
    m_site.addFile(u"frame.html"_s, "<!DOCTYPE html><iframe src='target.html'></iframe>");
    m_site.addFile(u"open.html"_s, "<!DOCTYPE html><script>window.open('target.html')</script>");
    m_site.addFile(u"blank.html"_s,
                   "<!DOCTYPE html><a id=l href='target.html' target=_blank>go</a>"
                   "<script>document.getElementById('l').click()</script>");
    m_site.addFile(u"blankform.html"_s,
                   "<!DOCTYPE html><form method=post action='target.html' target=_blank><input name=q value=1></form>"
                   "<script>document.forms[0].submit()</script>");
}

// QTRY_COMPARE retries while processing events up to its default timeout, and fails the calling
// test from inside this helper if the address never shows.
void TestWebEngineBrowser::load(WebEngineBrowser &browser, const QString &path)
{
    browser.Navigate(m_site.url(path));
    QTRY_COMPARE(shownUrl(browser), m_site.url(path));
}

void TestWebEngineBrowser::beforeNavigate_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("expected");

    // Each row holds the start page and every address BeforeNavigate2 must report, in order; the
    // redirect row reports both the redirecting address and its target.
    QTest::newRow("typed") << u"a.html"_s << QStringList{u"a.html"_s};
    QTest::newRow("link") << u"link.html"_s << QStringList{u"link.html"_s, u"target.html"_s};
    QTest::newRow("redirect") << u"redirect?to=/target.html"_s
                              << QStringList{u"redirect?to=/target.html"_s, u"target.html"_s};
    QTest::newRow("form post") << u"form.html"_s << QStringList{u"form.html"_s, u"target.html"_s};
    QTest::newRow("frame") << u"frame.html"_s << QStringList{u"frame.html"_s, u"target.html"_s};
}

void TestWebEngineBrowser::beforeNavigate()
{
    QFETCH(QString, start);
    QFETCH(QStringList, expected);

    WebEngineBrowser browser;
    QStringList seen;
    // The cancel pointer is ignored, so every navigation goes ahead.
    connect(&browser, &BrowserControl::BeforeNavigate2, this, [&](const QString &url, bool *) { seen << url; });
    browser.Navigate(m_site.url(start));

    QStringList urls;
    for (const QString &path : std::as_const(expected))
        urls << m_site.url(path);
    QTRY_COMPARE(seen, urls);
}

void TestWebEngineBrowser::historyAndRefreshAreReported()
{
    WebEngineBrowser browser;
    load(browser, u"a.html"_s);
    load(browser, u"b.html"_s);
    QStringList seen;
    // Connected after the two loads, so only the three history commands below are recorded.
    connect(&browser, &BrowserControl::BeforeNavigate2, this, [&](const QString &url, bool *) { seen << url; });

    // Back, forward and refresh each reach BeforeNavigate2 just as a new navigation does.
    browser.GoBack();
    QTRY_COMPARE(seen, QStringList{m_site.url(u"a.html"_s)});
    QTRY_COMPARE(shownUrl(browser), m_site.url(u"a.html"_s));
    browser.GoForward();
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), m_site.url(u"b.html"_s));
    QTRY_COMPARE(shownUrl(browser), m_site.url(u"b.html"_s));
    browser.Refresh();
    QTRY_COMPARE(seen.size(), 3);
    QCOMPARE(seen.last(), m_site.url(u"b.html"_s));
}

void TestWebEngineBrowser::cancelStopsTheLoad_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("cancelled");
    QTest::addColumn<QString>("request");

    // Each row holds the start page, the address to cancel, and the request line the site must not
    // have logged; the form row checks for POST.
    QTest::newRow("typed") << u"target.html"_s << u"target.html"_s << u"GET /target.html"_s;
    QTest::newRow("link") << u"link.html"_s << u"target.html"_s << u"GET /target.html"_s;
    QTest::newRow("redirect") << u"redirect?to=/target.html"_s << u"target.html"_s << u"GET /target.html"_s;
    QTest::newRow("form post") << u"form.html"_s << u"target.html"_s << u"POST /target.html"_s;
    QTest::newRow("frame") << u"frame.html"_s << u"target.html"_s << u"GET /target.html"_s;
}

void TestWebEngineBrowser::cancelStopsTheLoad()
{
    QFETCH(QString, start);
    QFETCH(QString, cancelled);
    QFETCH(QString, request);

    WebEngineBrowser browser;
    bool wasCancelled = false;
    // The slot stops a navigation by setting *cancel before it returns.
    connect(&browser, &BrowserControl::BeforeNavigate2, this, [&](const QString &url, bool *cancel) {
        if (url == m_site.url(cancelled)) {
            *cancel = true;
            wasCancelled = true;
        }
    });
    // Only requests logged after this index are searched, so earlier tests' loads of target.html
    // do not count.
    const qsizetype before = m_site.requests().size();
    browser.Navigate(m_site.url(start));
    QTRY_VERIFY(wasCancelled);
    // A page loaded after the cancelled one shows that the site has seen everything asked of it.
    load(browser, u"b.html"_s);
    // The request for the cancelled address is absent from what the site logged during this test.
    QVERIFY(!m_site.requests().mid(before).contains(request));
}

// An error raised in a handler must not unwind through the engine; it reaches
// the application's error handler and the cancel it set still holds.
void TestWebEngineBrowser::raisingHandlerIsReported()
{
    QStringList shown;
    // The presenter records only the message text; the first argument is ignored.
    ErrorHandler::setPresenter([&](const QString &, const QString &text) { shown << text; });
    const auto restore = qScopeGuard([] { ErrorHandler::setPresenter({}); });
    WebEngineBrowser browser;
    connect(&browser, &BrowserControl::BeforeNavigate2, this, [&](const QString &url, bool *cancel) {
        if (url == m_site.url(u"target.html"_s)) {
            *cancel = true;
            // Cancel is set before throwing; the presenter shows the message with a full stop
            // added, as compared below.
            throw Error(u"no such movie"_s);
        }
    });

    const qsizetype before = m_site.requests().size();
    browser.Navigate(m_site.url(u"link.html"_s));
    QTRY_COMPARE(shown, QStringList{u"no such movie."_s});
    load(browser, u"b.html"_s);
    QVERIFY(!m_site.requests().mid(before).contains(u"GET /target.html"_s));
}

void TestWebEngineBrowser::popupReachesReceiver_data()
{
    QTest::addColumn<QString>("opener");

    QTest::newRow("window.open") << u"open.html"_s;
    QTest::newRow("target=_blank link") << u"blank.html"_s;
    QTest::newRow("target=_blank form post") << u"blankform.html"_s;
}

void TestWebEngineBrowser::popupReachesReceiver()
{
    QFETCH(QString, opener);

    WebEngineBrowser main;
    WebEngineBrowser receiver;
    // Pointing ppDisp at receiver hands each pop-up's navigation to receiver, which records and
    // cancels it, so target.html is never fetched.
    connect(&main, &BrowserControl::NewWindow2, this, [&](BrowserControl **ppDisp) { *ppDisp = &receiver; });
    QStringList received;
    connect(&receiver, &BrowserControl::BeforeNavigate2, this, [&](const QString &url, bool *cancel) {
        received << url;
        *cancel = true;
    });

    const qsizetype before = m_site.requests().size();
    load(main, opener);
    QTRY_COMPARE(received, QStringList{m_site.url(u"target.html"_s)});
    // The receiver takes the next pop-up just as well.
    main.Refresh();
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.last(), m_site.url(u"target.html"_s));

    // The pop-up never replaced the opener in main.
    QCOMPARE(shownUrl(main), m_site.url(opener));
    load(main, u"b.html"_s);
    const QStringList requests = m_site.requests().mid(before);
    QVERIFY2(!requests.contains(u"GET /target.html"_s) && !requests.contains(u"POST /target.html"_s),
             qPrintable(requests.join(u", ")));
    // Each pop-up replaced the receiver's page; none is left over.
    const auto pages = [&] {
        const QList<QObject *> children = receiver.findChildren<QObject *>();
        return std::count_if(children.begin(), children.end(), [](QObject *o) { return o->inherits("QWebEnginePage"); });
    };
    QTRY_COMPARE(pages(), 1);
}

// The main window's use: the receiver hands the address to the main browser and cancels.
void TestWebEngineBrowser::popupForwardedToMainBrowser()
{
    WebEngineBrowser main;
    WebEngineBrowser receiver;
    connect(&main, &BrowserControl::NewWindow2, this, [&](BrowserControl **ppDisp) { *ppDisp = &receiver; });
    connect(&receiver, &BrowserControl::BeforeNavigate2, this, [&](const QString &url, bool *cancel) {
        // Navigates main from within receiver's handler, then cancels receiver's own load.
        main.Navigate(url);
        *cancel = true;
    });

    load(main, u"blankform.html"_s);
    QTRY_COMPARE(shownUrl(main), m_site.url(u"target.html"_s));
    // Arrives as GET even though blankform posts, because main.Navigate issues an ordinary load of
    // the address.
    QVERIFY(m_site.requests().contains(u"GET /target.html"_s));
}

void TestWebEngineBrowser::popupWithoutReceiverIsNotOpened()
{
    WebEngineBrowser main;
    bool asked = false;
    // The slot leaves ppDisp untouched, so no receiver is given and the pop-up must not load.
    connect(&main, &BrowserControl::NewWindow2, this, [&](BrowserControl **) { asked = true; });

    const qsizetype before = m_site.requests().size();
    load(main, u"open.html"_s);
    QTRY_VERIFY(asked);
    load(main, u"b.html"_s);
    QVERIFY(!m_site.requests().mid(before).contains(u"GET /target.html"_s));
}

void TestWebEngineBrowser::commandStateFollowsHistory()
{
    WebEngineBrowser browser;
    // Holds the last value reported for each command; comparisons need exactly the back and
    // forward entries.
    QMap<int, bool> state;
    connect(&browser, &BrowserControl::CommandStateChange, this,
            [&](int command, bool enable) { state[command] = enable; });
    using State = QMap<int, bool>;
    const int back = BrowserControl::CommandBack;
    const int forward = BrowserControl::CommandForward;

    load(browser, u"a.html"_s);
    // After the first page, neither back nor forward is enabled.
    QTRY_COMPARE(state, (State{{back, false}, {forward, false}}));
    load(browser, u"b.html"_s);
    QTRY_COMPARE(state, (State{{back, true}, {forward, false}}));
    browser.GoBack();
    QTRY_COMPARE(state, (State{{back, false}, {forward, true}}));
    QTRY_COMPARE(shownUrl(browser), m_site.url(u"a.html"_s));
    browser.GoForward();
    QTRY_COMPARE(state, (State{{back, true}, {forward, false}}));
    QTRY_COMPARE(shownUrl(browser), m_site.url(u"b.html"_s));
}

void TestWebEngineBrowser::historyStepWithoutPageIsReported_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("back");

    // Rows: whether a page is loaded first, and whether the step tried is back or forward.
    QTest::newRow("back, no page") << false << true;
    QTest::newRow("forward, no page") << false << false;
    QTest::newRow("back from the first page") << true << true;
    QTest::newRow("forward from the newest page") << true << false;
}

// The step fails, and the box ends its text with one full stop.
void TestWebEngineBrowser::historyStepWithoutPageIsReported()
{
    QFETCH(bool, loaded);
    QFETCH(bool, back);

    QStringList shown;
    ErrorHandler::setPresenter([&](const QString &, const QString &text) { shown << text; });
    const auto restore = qScopeGuard([] { ErrorHandler::setPresenter({}); });
    WebEngineBrowser browser;
    if (loaded)
        load(browser, u"a.html"_s);
    // ErrorReport::run is expected to give false for the failed step, and the presenter to receive
    // exactly one text.
    QVERIFY(!ErrorReport::run([&] { back ? browser.GoBack() : browser.GoForward(); }));
    QCOMPARE(shown, QStringList{back ? u"无法后退:没有上一个网页."_s : u"无法前进:没有下一个网页."_s});
}

void TestWebEngineBrowser::refreshLoadsAgain()
{
    WebEngineBrowser browser;
    load(browser, u"a.html"_s);
    // Counts earlier fetches of a.html, so Refresh must add exactly one more.
    const qsizetype before = m_site.requests().count(u"GET /a.html"_s);
    browser.Refresh();
    QTRY_COMPARE(m_site.requests().count(u"GET /a.html"_s), before + 1);
}

QString TestWebEngineBrowser::pageText(WebEngineBrowser &browser)
{
    // A page replaced meanwhile answers when it goes, after this call has returned.
    const auto text = std::make_shared<std::optional<QString>>();
    qobject_cast<QWebEngineView *>(browser.widget())->page()->toPlainText([text](const QString &t) { *text = t; });
    // qWaitFor gives up after its default five seconds, giving a null string; the callers' QTRY
    // macros then call again.
    return QTest::qWaitFor([&] { return text->has_value(); }) ? (*text)->trimmed() : QString();
}

QString TestWebEngineBrowser::evaluate(WebEngineBrowser &browser, const QString &script)
{
    const auto result = std::make_shared<std::optional<QString>>();
    qobject_cast<QWebEngineView *>(browser.widget())->page()->runJavaScript(
        script, [result](const QVariant &value) { *result = value.toString(); });
    // Same pattern as pageText: the value is turned into a string, or a null string if none
    // arrives in time.
    return QTest::qWaitFor([&] { return result->has_value(); }) ? **result : QString();
}

// A page seen once comes from the profile's disk cache while its site refuses connections;
// a page never seen gets the offline page meanwhile.
void TestWebEngineBrowser::seenPageShowsFromTheCacheWhileTheSiteIsDown()
{
    // Its own site and data folder: the disk cache starts empty, and stopping this site leaves
    // m_site running for the other tests.
    QTemporaryDir data;
    TestSite site;
    QVERIFY(site.isRunning());
    // The page itself comes however old it is; its style sheet while still fresh.
    site.addFile(u"seen.html"_s, "<!DOCTYPE html><title>seen</title><link rel=stylesheet href=seen.css>kept page");
    site.addFile(u"seen.css"_s, "body { background: rgb(1, 2, 3) }");
    const QString background = u"getComputedStyle(document.body).backgroundColor"_s;
    Connectivity connectivity;
    WebEngineBrowser browser(WebEngineBrowser::siteProfile(data.path()), &connectivity);
    browser.widget()->resize(400, 300);
    browser.widget()->show();

    browser.Navigate(site.url(u"seen.html"_s));
    QTRY_COMPARE(pageText(browser), u"kept page"_s);
    QVERIFY(!connectivity.isOffline());
    // Stopped only after the page and its style sheet have both come once from the site.
    site.stop();

    // Never fetched before, so no cached copy exists and the offline page must show.
    browser.Navigate(site.url(u"unseen.html"_s));
    QTRY_VERIFY(!offlinePage(browser)->isHidden());
    QVERIFY(connectivity.isOffline());
    browser.Navigate(site.url(u"seen.html"_s));
    QTRY_COMPARE(pageText(browser), u"kept page"_s);
    // The computed background proves the style sheet also came from the cache.
    QCOMPARE(evaluate(browser, background), u"rgb(1, 2, 3)"_s);
    QTRY_VERIFY(offlinePage(browser)->isHidden());
    // A copy from the cache says nothing of the site.
    QVERIFY(connectivity.isOffline());
    // The profile keeps its data in a site-web folder under the given path.
    QVERIFY(QDir(data.filePath(u"site-web"_s)).exists());
}

void TestWebEngineBrowser::pageNotSeenGivesTheOfflinePage_data()
{
    QTest::addColumn<bool>("pageBefore");

    // Rows: the site is already down at start-up, or goes down after one of its pages has shown.
    QTest::newRow("start-up, the home page") << false;
    QTest::newRow("after a page of the site") << true;
}

// The offline page says so, its retry loads the page once the site answers again, and its
// link asks for the playlist.
void TestWebEngineBrowser::pageNotSeenGivesTheOfflinePage()
{
    QFETCH(bool, pageBefore);

    QTemporaryDir data;
    TestSite site;
    QVERIFY(site.isRunning());
    site.addFile(u"home.html"_s, "<!DOCTYPE html><title>home</title>home page");
    site.addFile(u"first.html"_s, "<!DOCTYPE html><title>first</title>first page");
    Connectivity connectivity;
    QSignalSpy connectivityChanges(&connectivity, &Connectivity::offlineChanged);
    WebEngineBrowser browser(WebEngineBrowser::siteProfile(data.path()), &connectivity);
    browser.widget()->resize(400, 300);
    browser.widget()->show();
    if (pageBefore) {
        browser.Navigate(site.url(u"first.html"_s));
        QTRY_COMPARE(pageText(browser), u"first page"_s);
    }
    site.stop();

    browser.Navigate(site.url(u"home.html"_s));
    QWidget *offline = offlinePage(browser);
    QTRY_VERIFY(!offline->isHidden());
    QCOMPARE(offline->findChild<QLabel *>(u"offlineText"_s)->text(), u"现在连不上网站"_s);
    // The offline page covers the whole browser widget.
    QCOMPARE(offline->geometry(), browser.widget()->rect());
    // Exactly one change, to offline, so far.
    QCOMPARE(connectivityChanges, QList<QVariantList>{{true}});
    // While offline, the view still reports the address that was asked for.
    QCOMPARE(shownUrl(browser), site.url(u"home.html"_s));

    QSignalSpy playlist(&browser, &BrowserControl::offlinePlaylistWanted);
    offline->findChild<QAbstractButton *>(u"offlinePlaylist"_s)->click();
    // Checked without waiting: the click emits offlinePlaylistWanted at once.
    QCOMPARE(playlist.count(), 1);

    QVERIFY(site.start());
    const qsizetype before = site.requests().size();
    // The retry fetches home.html from the restarted site.
    offline->findChild<QAbstractButton *>(u"offlineRetry"_s)->click();
    QTRY_COMPARE(pageText(browser), u"home page"_s);
    QTRY_VERIFY(offline->isHidden());
    QVERIFY(site.requests().mid(before).contains(u"GET /home.html"_s));
    // The successful retry reports online again, as the second change.
    QCOMPARE(connectivityChanges, (QList<QVariantList>{{true}, {false}}));
}

// An HTTP error with a page from the site is the site's answer: its page shows.
void TestWebEngineBrowser::siteErrorPageStays()
{
    QTemporaryDir data;
    Connectivity connectivity;
    // Connectivity starts marked unreachable; a 404 page from the site counts as an answer and
    // must clear that, with no offline page shown.
    connectivity.unreachable();
    WebEngineBrowser browser(WebEngineBrowser::siteProfile(data.path()), &connectivity);
    browser.widget()->resize(400, 300);
    browser.widget()->show();

    browser.Navigate(m_site.url(u"missing.html"_s));
    QTRY_VERIFY(pageText(browser).contains(u"404"_s));
    QTRY_VERIFY(!connectivity.isOffline());
    QVERIFY(offlinePage(browser)->isHidden());
}

int main(int argc, char **argv)
{
    // Same start-up as the scheme handler test: the attribute is set before the application object
    // is created.
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebEngineBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webenginebrowser.moc"
