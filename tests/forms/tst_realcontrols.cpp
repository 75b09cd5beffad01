// Both windows on the real browser and the real movie player, against a
// local site and the real catalogue server: browsing, playing, play links,
// pop-ups and the site's fixed pages end to end inside one process; under the family's
// controls, the browser on the site's host and only approved titles played.
#include "app/errorhandler.h"
#include "catalogue/cataloguelookup.h"
#include "core/familycontrols.h"
#include "core/parentpin.h"
#include "core/localstore.h"
#include "app/systemwatchclock.h"
#include "forms/main/tmainform.h"
#include "forms/player/tshowform.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "platform/webenginebrowser.h"
#include "platform/testsite.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

// Drives the real main window and player against a local site: initTestCase adds the site's pages
// once, init builds a fresh store, main window and player before every test, and cleanup tears
// them down so no state crosses from one test to the next.
class tst_RealControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void treeOpensDetailPageAndPlays();
    void playLinksPlayAndThePageStays_data();
    void playLinksPlayAndThePageStays();
    void ordinaryPopUpOpensInTheMainBrowser();
    void fixedPages_data();
    void fixedPages();
    void historyButtonsAfterTwoPages();
    void enterInsideThePageTogglesOnce();
    void webViewIsSizedOnce();
    void familyKeepsTheSiteAndItsApprovedTitles();
    void tabLeavesTheMovieForTheBar();

private:
    QString shown() const { return m_main->findChild<QWidget *>(u"WebBrowser1"_s)->property("url").toUrl().toString(); }
    void load(const QString &path);
    bool framesAdvance();

    // Declared before m_movies, whose constructor reads m_site.url(); members initialise in
    // declaration order, so this order must stay.
    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    RuffleMovieFactory m_movies{QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    // Each test starts from a store of its own: nothing kept from the last one.
    std::unique_ptr<QTemporaryDir> m_storeFolder;
    // Held by pointer so that init can build a new one each time; the player, family and pin are
    // all constructed from *m_store and must not outlive it.
    std::unique_ptr<LocalStore> m_store;
    SystemWatchClock m_clock;
    std::unique_ptr<FamilyControls> m_family;
    std::unique_ptr<ParentPin> m_pin;
    std::unique_ptr<Tmainform> m_main;
    // Not deleted by the test itself; it is created in init with m_main as its last argument and
    // reassigned in each init.
    Tshowform *m_player = nullptr;
    // Gathers each text given to ErrorHandler's presenter; init clears it, and tests compare it
    // whole, so any unexpected message fails them.
    QStringList m_errors;
};

void tst_RealControls::initTestCase()
{
    QVERIFY(m_site.isRunning());
    // One ten-frame movie at 20 frames a second that reports its frames, served under two paths;
    // framesAdvance depends on those reports.
    const QByteArray movie = makeSwf({u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s});
    m_site.addFile(u"index.html"_s, "<!DOCTYPE html><meta charset=utf-8><title>首页</title>首页");
    m_site.addFile(u"d/file/tingerge/tongyao/567.swf"_s, movie);
    m_site.addFile(u"d/file/donghuapian/1234.swf"_s, movie);
    // The detail page that treeOpensDetailPageAndPlays expects; its relative link resolves to
    // tingerge/tongyao/567_play.html, which is never added to the site.
    m_site.addFile(u"tingerge/tongyao/567.html"_s,
                   "<!DOCTYPE html><meta charset=utf-8><title>小老鼠上灯台</title><a href='567_play.html'>播放</a>");
    // Builds a page whose script clicks its own link on load, standing in for a child's click;
    // e.g. clicking("href='1234_play.html'") yields <a id=l href='1234_play.html'>播放</a> plus the
    // script.
    const auto clicking = [](const char *attributes) {
        return QByteArray("<!DOCTYPE html><meta charset=utf-8><a id=l ") + attributes
            + ">播放</a><script>document.getElementById('l').click()</script>";
    };
    // Three routes to the same play page: a plain link, a link with target=_blank, and
    // window.open; no 1234_play.html is added, and the tests expect it never to be requested.
    m_site.addFile(u"donghuapian/click.html"_s, clicking("href='1234_play.html'"));
    m_site.addFile(u"donghuapian/blank.html"_s, clicking("href='1234_play.html' target=_blank"));
    m_site.addFile(u"donghuapian/open.html"_s, "<!DOCTYPE html><script>window.open('1234_play.html')</script>");
    // A pop-up to an ordinary page rather than a play page, so it should land in the main browser.
    m_site.addFile(u"popup.html"_s, "<!DOCTYPE html><script>window.open('info/about.html')</script>");
    m_site.addFile(u"info/about.html"_s, "<!DOCTYPE html><meta charset=utf-8><title>关于</title>关于我们");
    m_site.addFile(u"a.html"_s, "<!DOCTYPE html>a");
    m_site.addFile(u"b.html"_s, "<!DOCTYPE html>b");
    // A page with a same-host picture, script and frame, a blank frame, and a frame on the
    // localhost name, which the family test expects to be refused.
    m_site.addFile(u"family/page.html"_s,
                   "<!DOCTYPE html><meta charset=utf-8><title>页</title><img src='/family/pic.svg'>"
                   "<script src='/family/page.js'></script><iframe src='/family/frame.html'></iframe>"
                   "<iframe src='about:blank'></iframe><iframe src='"
                       + m_site.url(u"family/framed.html"_s, u"localhost"_s).toUtf8() + "'></iframe>");
    m_site.addFile(u"family/pic.svg"_s, "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
    // Changing the title is how the family test tells that the same-host script was allowed to
    // run.
    m_site.addFile(u"family/page.js"_s, "document.title = 'script ran';");
    m_site.addFile(u"family/frame.html"_s, "<!DOCTYPE html>frame");
    m_site.addFile(u"tingerge/tongyao/click.html"_s, clicking("href='567_play.html'"));
    // The same server under another name is another host.
    m_site.addFile(u"family/away.html"_s,
                   clicking((u"href='"_s + m_site.url(u"family/linked.html"_s, u"localhost"_s) + u'\'').toUtf8().constData()));
    m_site.addFile(u"family/linked.html"_s, "<!DOCTYPE html>linked");
    m_site.addFile(u"family/framed.html"_s, "<!DOCTYPE html>framed");
    m_site.addFile(u"family/redirected.html"_s, "<!DOCTYPE html>redirected");
}

void tst_RealControls::init()
{
    m_errors.clear();
    // Only the text is kept; the first argument is ignored.
    ErrorHandler::setPresenter([this](const QString &, const QString &text) { m_errors.append(text); });
    m_main = std::make_unique<Tmainform>(std::make_unique<CatalogueLookup>(TestDatabase::settings()),
                                         m_site.url(QString()), new WebEngineBrowser, new WebEngineBrowser,
                                         QDir::tempPath());
    // The store folder and store come before the player, which is constructed from *m_store.
    m_storeFolder = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<LocalStore>(LocalStore::pathIn(m_storeFolder->path()));
    m_player = new Tshowform(m_movies, *m_store, m_clock, m_main.get());
    m_main->attachPlayer(m_player);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Each test starts once the browser has reported the home page.
    QTRY_COMPARE(shown(), m_site.url(QString()));
}

void tst_RealControls::cleanup()
{
    // The main window goes first, then the pin and family, and the store last, since all of them
    // were constructed from *m_store; the old store folder is removed when the next init replaces
    // it.
    m_main.reset();
    m_pin.reset();
    m_family.reset();
    m_store.reset();
    // Unhooks the presenter so that messages arriving between tests are not added to m_errors.
    ErrorHandler::setPresenter({});
}

void tst_RealControls::load(const QString &path)
{
    // Stands for a link the family followed: the view goes there on its own.
    m_main->findChild<QWidget *>(u"WebBrowser1"_s)->setProperty("url", QUrl(m_site.url(path)));
}

bool tst_RealControls::framesAdvance()
{
    // Null when the player currently has no Ruffle movie, and then the answer is false.
    auto *movie = qobject_cast<RuffleMovie *>(m_player->ShockwaveFlash1());
    if (!movie)
        return false;
    // Every fsCommand signal is counted, and argument 1 of each is taken as a frame number.
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    // Waits at most 100 × 200 ms = 20 s for three reports; wait returns early on each signal.
    for (int i = 0; frames.size() < 3 && i < 100; ++i)
        frames.wait(200);
    // Needs three reports and a change between the first and the last: frames 3, 4, 5 pass, while
    // 5, 5, 5 fails as a stalled movie.
    return frames.size() >= 3 && frames.last().at(1).toInt() != frames.first().at(1).toInt();
}

void tst_RealControls::treeOpensDetailPageAndPlays()
{
    auto *tree = m_main->findChild<QTreeView *>(u"sTreeView1"_s);
    tree->expandAll();
    const QModelIndex rhymes = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, u"童谣"_s, 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive).first();
    // The click on the category loads its titles; the next line checks that some rows arrived.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(rhymes).center());
    QVERIFY(tree->model()->rowCount(rhymes) > 0);
    tree->expand(rhymes);
    const QModelIndex title = tree->model()->index(0, 0, rhymes);
    QCOMPARE(title.data().toString(), u"小老鼠上灯台"_s);
    const QPoint pos = tree->visualRect(title).center();
    // Press, release, double click, release: the events that a real double click delivers.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, pos);
    QTRY_COMPARE(shown(), m_site.url(u"tingerge/tongyao/567.html"_s));

    // The play action takes the page shown in the browser; the player is expected to take its
    // window title from that page.
    m_main->findChild<QAction *>(u"N11"_s)->trigger();
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QVERIFY(m_player->isVisible());
    QCOMPARE(m_player->windowTitle(), u"小老鼠上灯台"_s);
    QVERIFY(framesAdvance());
}

void tst_RealControls::playLinksPlayAndThePageStays_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("link in the page") << u"donghuapian/click.html"_s;
    QTest::newRow("link to a new window") << u"donghuapian/blank.html"_s;
    QTest::newRow("window.open") << u"donghuapian/open.html"_s;
}

void tst_RealControls::playLinksPlayAndThePageStays()
{
    QFETCH(QString, page);
    load(page);
    QTRY_VERIFY(m_player->isVisible());
    QCOMPARE(m_player->windowTitle(), u"喜羊羊与灰太狼"_s);
    QVERIFY(framesAdvance());
    // The page that held the link stays shown while the movie plays in the player.
    QCOMPARE(shown(), m_site.url(page));
    QVERIFY(!m_site.requests().contains(u"GET /donghuapian/1234_play.html"_s));
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
}

void tst_RealControls::ordinaryPopUpOpensInTheMainBrowser()
{
    load(u"popup.html"_s);
    QTRY_COMPARE(shown(), m_site.url(u"info/about.html"_s));
    QVERIFY(!m_player->isVisible());
}

void tst_RealControls::fixedPages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("path");
    QTest::newRow("最新") << u"sButton3"_s << u"s/n180.html"_s;
    QTest::newRow("推荐") << u"sButton6"_s << u"s/T180.html"_s;
    QTest::newRow("绘画") << u"N29"_s << u"caiyizhanshi/huihua/"_s;
    QTest::newRow("about") << u"sSpeedButton1"_s << u"info/about.html"_s;
}

void tst_RealControls::fixedPages()
{
    QFETCH(QString, control);
    QFETCH(QString, path);
    // Some fixed controls are buttons and others are menu actions, so the button is looked up
    // first and the action second.
    if (auto *button = m_main->findChild<QAbstractButton *>(control))
        button->click();
    else
        m_main->findChild<QAction *>(control)->trigger();
    // None of these paths are added to the site, so the request log, not the page shown, shows
    // that the control went there.
    QTRY_VERIFY(m_site.requests().contains(u"GET /"_s + path));
}

void tst_RealControls::historyButtonsAfterTwoPages()
{
    auto *back = m_main->findChild<QPushButton *>(u"sButton7"_s);
    auto *forward = m_main->findChild<QPushButton *>(u"sButton8"_s);
    // The home page has been committed once the browser first reports: nothing to go back to.
    QTRY_VERIFY(!back->isEnabled());
    load(u"a.html"_s);
    QTRY_VERIFY(back->isEnabled());
    load(u"b.html"_s);
    QTRY_COMPARE(shown(), m_site.url(u"b.html"_s));
    // Both the report and the request are awaited, so that going back starts from a committed
    // page.
    QTRY_VERIFY(m_site.requests().contains(u"GET /b.html"_s));
    QTRY_VERIFY(!forward->isEnabled());
    back->click();
    QTRY_COMPARE(shown(), m_site.url(u"a.html"_s));
    QTRY_VERIFY(forward->isEnabled());
    // The engine reports each button on its own, so the back button's report may come later.
    QTRY_VERIFY(back->isEnabled());
}

void tst_RealControls::enterInsideThePageTogglesOnce()
{
    // Inside a web view the keys go to its focus proxy, and Chromium hands
    // unhandled keys back to the view: still one toggle per press.
    QWidget *view = m_main->findChild<QWidget *>(u"WebBrowser1"_s);
    // The focus is checked on the proxy when there is one, because that is where the keys actually
    // land.
    view->setFocus();
    QTRY_VERIFY(view->focusProxy() ? view->focusProxy()->hasFocus() : view->hasFocus());
    QVERIFY(!m_player->windowed());
    // The key goes to the window handle so that it takes the real delivery path through the
    // focused web view.
    QTest::keyClick(m_main->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(m_player->windowed());
    QTest::keyClick(m_main->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!m_player->windowed());
    // Nothing arrives late to toggle it back.
    QTest::qWait(300);
    QVERIFY(!m_player->windowed());
    QVERIFY(!m_player->isVisible());
}

// Each size the view gets costs the engine a frame buffer and the page a
// layout, at start-up where every millisecond shows.
void tst_RealControls::webViewIsSizedOnce()
{
    // Records the size of every resize the view receives; returning false lets each event through
    // unchanged.
    class Sizes : public QObject
    {
    public:
        QList<QSize> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize)
                seen.append(static_cast<QResizeEvent *>(event)->size());
            return false;
        }
    } sizes;
    // A window of its own, not m_main, so that the filter is installed before the first show and
    // sees every resize.
    Tmainform window(std::make_unique<CatalogueLookup>(TestDatabase::settings()), m_site.url(QString()),
                     new WebEngineBrowser, new WebEngineBrowser, QDir::tempPath());
    window.attachPlayer(new Tshowform(m_movies, *m_store, m_clock, &window));
    QWidget *view = window.findChild<QWidget *>(u"WebBrowser1"_s);
    view->installEventFilter(&sizes);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isVisible());
    QCOMPARE(view->size(), window.findChild<QWidget *>(u"sTabSheet4"_s)->size());
    // Exactly one resize, and it is to the final size.
    QCOMPARE(sizes.seen, QList<QSize>{view->size()});
}

// The site's pages load with their pictures, scripts and frames, another host's frame in them
// refused quietly; a play link of an approved category plays; a link or a redirect to another
// host, and a cartoon's play link, are refused with their messages and fetch nothing.
void tst_RealControls::familyKeepsTheSiteAndItsApprovedTitles()
{
    FamilySettings policy;
    // Only the 童谣 category is approved, so the 567 rhyme may play while the 1234 cartoon must not.
    policy.approvedCategories = QStringList{u"童谣"_s};
    m_family = std::make_unique<FamilyControls>(*m_store, m_clock, policy);
    m_pin = std::make_unique<ParentPin>(*m_store, m_clock);
    m_main->attachFamily(*m_family, *m_pin);
    auto *view = m_main->findChild<QWidget *>(u"WebBrowser1"_s);

    load(u"family/page.html"_s);
    // The title set by the same-host script shows that scripts load under the family's controls.
    QTRY_COMPARE(view->property("title").toString(), u"script ran"_s);
    for (const char *path : {"/family/pic.svg", "/family/frame.html"})
        QTRY_VERIFY2(m_site.requests().contains(u"GET "_s + QLatin1String(path)), path);
    QCOMPARE(shown(), m_site.url(u"family/page.html"_s));

    load(u"tingerge/tongyao/click.html"_s);
    QTRY_VERIFY(m_player->isVisible());
    QCOMPARE(m_player->windowTitle(), u"小老鼠上灯台"_s);
    QVERIFY(framesAdvance());
    // Hidden so that the later check can tell whether a refused link reopened the player.
    m_player->hide();
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));

    // The refusal names the port of the site that the tests run against.
    const QString offSite = u"家长只允许打开本网站的网页，不能打开 localhost:%1 的网页."_s.arg(QUrl(m_site.url({})).port());
    load(u"family/away.html"_s);
    QTRY_COMPARE(m_errors, QStringList{offSite});
    // A same-host address the test expects to send the browser to the localhost-named page; it
    // must be refused with the same message.
    load(u"redirect?to="_s + QString::fromLatin1(QUrl::toPercentEncoding(m_site.url(u"family/redirected.html"_s, u"localhost"_s))));
    QTRY_COMPARE(m_errors, (QStringList{offSite, offSite}));
    // Counted before the cartoon's link, so that only requests made after it are checked for its
    // movie.
    const qsizetype before = m_site.requests().size();
    load(u"donghuapian/click.html"_s);
    QTRY_COMPARE(m_errors.size(), 3);
    QCOMPARE(m_errors.last(), u"这个动画不在家长允许的分类里，不能播放."_s);
    // Gives a late start of the player time to happen before it is checked.
    QTest::qWait(300);
    QVERIFY(!m_player->isVisible());
    // The title is still that of the approved rhyme, so no new movie replaced it.
    QCOMPARE(m_player->windowTitle(), u"小老鼠上灯台"_s);
    const QStringList requests = m_site.requests();
    QVERIFY(!requests.contains(u"GET /family/framed.html"_s));
    QVERIFY(!requests.contains(u"GET /family/linked.html"_s));
    QVERIFY(!requests.contains(u"GET /family/redirected.html"_s));
    QCOMPARE(requests.mid(before).filter(u"1234.swf"_s), QStringList());
    // Nothing further was reported after the wait.
    QCOMPARE(m_errors.size(), 3);
}

// The web engine would keep Tab inside the movie's page; the player moves it on to its bar.
void tst_RealControls::tabLeavesTheMovieForTheBar()
{
    load(u"donghuapian/click.html"_s);
    QTRY_VERIFY(m_player->isVisible());
    QVERIFY(framesAdvance());
    m_player->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_player));
    // Focus goes into the movie's own widget first, so that Tab starts from inside the web
    // content.
    m_player->ShockwaveFlash1()->widget()->setFocus(Qt::OtherFocusReason);
    const QWidget *bar = m_player->findChild<QWidget *>(u"sPanel7"_s);
    const auto focused = [] { return QApplication::focusWidget(); };
    QTRY_VERIFY(focused() && !bar->isAncestorOf(focused()));
    QTest::keyClick(m_player->windowHandle(), Qt::Key_Tab);
    QTRY_VERIFY(focused() && bar->isAncestorOf(focused()));
    // volumeMute is expected to be the bar's first control in the tab order.
    QCOMPARE(focused()->objectName(), u"volumeMute"_s);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
}

int main(int argc, char *argv[])
{
    // Runs before QApplication is constructed, as must the attribute below, which Qt WebEngine
    // requires to be set before the application exists.
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_RealControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realcontrols.moc"
