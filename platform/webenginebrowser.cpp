#include "webenginebrowser.h"

#include "core/connectivity.h"
#include "core/error.h"
#include "platform/enginecallback.h"
#include "platform/offlinepage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QHash>
#include <QScopedValueRollback>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace Qt::Literals::StringLiterals;

// Re-emits the engine's navigation and window requests as the control's events.
class BrowserPage : public QWebEnginePage
{
public:
    BrowserPage(QWebEngineProfile *profile, WebEngineBrowser *browser)
        : QWebEnginePage(profile, browser), m_browser(browser)
    {
    }

protected:
    // Every navigation comes here: typed, link, form post, redirect,
    // back/forward, reload, and those of frames inside the page.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // A handler that raises after setting cancel keeps the navigation cancelled.
        bool cancel = false;
        const QScopedValueRollback frame(m_browser->m_navigatingFrame, !isMainFrame);
        runEngineCallback([&] { Q_EMIT m_browser->BeforeNavigate2(url.toString(), &cancel); });
        return !cancel;
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        BrowserControl *receiver = nullptr;
        runEngineCallback([&] { Q_EMIT m_browser->NewWindow2(&receiver); });
        auto *engineReceiver = qobject_cast<WebEngineBrowser *>(receiver);
        return engineReceiver ? engineReceiver->adoptPopup() : nullptr;
    }

private:
    WebEngineBrowser *m_browser;
};

namespace {

// The site did not answer: no connection, no name, no route. An answer of any kind, an HTTP
// error included, is the site's.
bool siteUnreachable(const QWebEngineLoadingInfo &info)
{
    return info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain
        || info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain;
}

// Chromium's ERR_ABORTED: a navigation that was cancelled or replaced by another one.
constexpr int Aborted = -3;

} // namespace

WebEngineBrowser::WebEngineBrowser(QWebEngineProfile *profile, Connectivity *connectivity, QObject *parent)
    : BrowserControl(parent)
    , m_profile(profile ? profile : QWebEngineProfile::defaultProfile())
    , m_connectivity(connectivity)
    , m_view(new QWebEngineView)
    , m_offline(new OfflinePage(m_view))
{
    connect(m_offline, &OfflinePage::retryClicked, this, &WebEngineBrowser::Refresh);
    connect(m_offline, &OfflinePage::playlistClicked, this, &BrowserControl::offlinePlaylistWanted);
    setPage(new BrowserPage(m_profile, this));
}

QWebEngineProfile *WebEngineBrowser::siteProfile(const QString &folder)
{
    static QHash<QString, QWebEngineProfile *> profiles;
    const QString path = QDir(folder).filePath(u"site-web"_s);
    QWebEngineProfile *&profile = profiles[path];
    if (!profile) {
        profile = new QWebEngineProfile(u"site"_s, QCoreApplication::instance());
        profile->setPersistentStoragePath(path);
        profile->setCachePath(path);
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setHttpCacheMaximumSize(CacheBytes);
        // The cache is what is worth keeping; a session of the site need not outlive the program.
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

WebEngineBrowser::~WebEngineBrowser()
{
    delete m_view;
    delete m_page;
}

QWidget *WebEngineBrowser::widget()
{
    return m_view;
}

// Each command supersedes a page still to be asked of the cache.
void WebEngineBrowser::Navigate(const QString &url)
{
    m_fromCache.clear();
    m_page->load(QUrl(url));
}

void WebEngineBrowser::GoBack()
{
    // The engine ignores a back step without history; the control it stands for fails.
    if (!m_page->history()->canGoBack())
        throw Error(tr("无法后退:没有上一个网页"));
    m_fromCache.clear();
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebEngineBrowser::GoForward()
{
    if (!m_page->history()->canGoForward())
        throw Error(tr("无法前进:没有下一个网页"));
    m_fromCache.clear();
    m_page->triggerAction(QWebEnginePage::Forward);
}

// Also the offline page's retry: the page that failed is the history's current entry.
void WebEngineBrowser::Refresh()
{
    m_fromCache.clear();
    m_page->triggerAction(QWebEnginePage::Reload);
}

// A pop-up is opened in a fresh page of ours so that its first navigation
// reaches this control's BeforeNavigate2 and nothing of an earlier pop-up
// remains.
BrowserPage *WebEngineBrowser::adoptPopup()
{
    BrowserPage *old = m_page;
    setPage(new BrowserPage(m_profile, this));
    old->deleteLater();
    return m_page;
}

void WebEngineBrowser::setPage(BrowserPage *page)
{
    m_page = page;
    if (m_view)
        m_view->setPage(page);
    connect(page->action(QWebEnginePage::Back), &QAction::changed, this, &WebEngineBrowser::reportCommandState);
    connect(page->action(QWebEnginePage::Forward), &QAction::changed, this, &WebEngineBrowser::reportCommandState);
    connect(page, &QWebEnginePage::loadStarted, this, &WebEngineBrowser::reportCommandState);
    connect(page, &QWebEnginePage::urlChanged, this, &WebEngineBrowser::reportCommandState);
    connect(page, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::pageLoaded);
    connect(page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::loadingChanged);
}

// A failed page is asked of the cache once; only when that fails too does the offline page
// show. Loads of a page from the cache tell nothing of the site.
void WebEngineBrowser::loadingChanged(const QWebEngineLoadingInfo &info)
{
    const bool fromCache = !m_fromCache.isEmpty() && info.url() == m_fromCache;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_fromCache.clear();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_fromCache.clear();
        if (m_connectivity && !fromCache)
            m_connectivity->reached();
        showOffline(false);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    if (info.errorCode() == Aborted) {
        m_fromCache.clear();
        return;
    }
    if (siteUnreachable(info)) {
        if (m_connectivity)
            m_connectivity->unreachable();
        // Covers Chromium's error page at once, also while the cache is asked.
        showOffline(true);
        if (fromCache) {
            m_fromCache.clear();
            return;
        }
        m_fromCache = info.url();
        // Not from inside the engine's own call: the page's contents are replaced.
        QMetaObject::invokeMethod(this, [this, url = info.url()] { loadFromCache(url); }, Qt::QueuedConnection);
        return;
    }
    if (m_connectivity && info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        m_connectivity->reached();
    m_fromCache.clear();
    // An HTTP error with a page of the site's own shows that page; without one Chromium would
    // show its own.
    showOffline(info.isErrorPage());
}

// Writing the history out and reading it back reloads its current entry as a restored one,
// which Chromium takes from the cache without asking the site (LOAD_SKIP_CACHE_VALIDATION);
// without a kept copy it goes to the network and fails again.
void WebEngineBrowser::loadFromCache(const QUrl &url)
{
    if (m_fromCache != url || m_page->url() != url) {
        m_fromCache.clear();
        return;
    }
    QByteArray history;
    QDataStream out(&history, QIODevice::WriteOnly);
    out << *m_page->history();
    QDataStream in(history);
    in >> *m_page->history();
}

void WebEngineBrowser::showOffline(bool shown)
{
    if (!m_offline)
        return;
    m_offline->setVisible(shown);
    if (shown)
        m_offline->raise();
}

// Reports each command whose availability differs from the last report;
// the first navigation reports both.
void WebEngineBrowser::reportCommandState()
{
    const bool back = m_page->history()->canGoBack();
    const bool forward = m_page->history()->canGoForward();
    runEngineCallback([&] {
        if (m_canGoForward != forward) {
            m_canGoForward = forward;
            Q_EMIT CommandStateChange(CommandForward, forward);
        }
        if (m_canGoBack != back) {
            m_canGoBack = back;
            Q_EMIT CommandStateChange(CommandBack, back);
        }
    });
}
