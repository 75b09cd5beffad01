#pragma once

#include "platform/browsercontrol.h"

#include <QPointer>
#include <QUrl>

#include <optional>

class BrowserPage;
class Connectivity;
class OfflinePage;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

// The embedded browser on Qt WebEngine. Serves as the visible browser and as
// the hidden receiver of pop-ups alike.
//
// A page of the site that cannot be reached is asked once more of the profile's cache, as a
// restored history entry is: Chromium then takes a kept copy of the page however old, and its
// pictures and style sheets as far as the site's cache headers still call them fresh. Without
// a kept copy an offline page takes the view's place until a page loads.
class WebEngineBrowser : public BrowserControl
{
    Q_OBJECT

public:
    // profile: the site's profile (siteProfile()), or null for the engine's default one.
    // connectivity, when given, hears whether each page load reached the site.
    explicit WebEngineBrowser(QWebEngineProfile *profile = nullptr, Connectivity *connectivity = nullptr,
                              QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    // The profile of the site's pages, kept in folder/site-web: its HTTP cache on disk, its
    // cookies for the session only. One per folder, living as long as the application.
    static QWebEngineProfile *siteProfile(const QString &folder);
    // Enough for the pages of many visits, pictures included, without filling a family's disk.
    static constexpr int CacheBytes = 150 * 1024 * 1024;

    QWidget *widget() override;
    void Navigate(const QString &url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;

Q_SIGNALS:
    // The page has finished loading, whether it loaded or failed.
    void pageLoaded();

private:
    friend class BrowserPage;

    BrowserPage *adoptPopup();
    void setPage(BrowserPage *page);
    void reportCommandState();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void loadFromCache(const QUrl &url);
    void showOffline(bool shown);

    QWebEngineProfile *m_profile;
    Connectivity *m_connectivity;
    QPointer<QWebEngineView> m_view;
    QPointer<OfflinePage> m_offline;
    BrowserPage *m_page = nullptr;
    std::optional<bool> m_canGoBack;
    std::optional<bool> m_canGoForward;
    // The page being asked of the cache after the site did not answer.
    QUrl m_fromCache;
};
