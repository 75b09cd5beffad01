#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;
class QWebEngineUrlRequestJob;

// Answers the player pages' scheme: the page itself, Ruffle's files from
// disk, and the web, proxied because the site sends no CORS headers. Each
// page lives under a token of its own that names the movie it plays:
//   zirrabee://player/<token>/player.html               the page
//   zirrabee://player/<token>/ruffle/<file>             Ruffle
//   zirrabee://player/<token>/web/<scheme>/<host[:port]>/<path>   <scheme>://<host>/<path>
// A page reaches only the site and the host its movie came from, and only by
// GET; everything else fails at once, with a warning naming the address.
class RuffleSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    static const QByteArray scheme;

    // Serves the scheme in profile and keeps the profile's pages off every
    // other scheme, so their only way out is the proxy.
    RuffleSchemeHandler(const QString &rufflePath, const QUrl &siteRoot, QWebEngineProfile *profile);

    // The address of a new player page for movie (absolute http or https).
    // A page opened without a movie reaches only the site until setMovie.
    QUrl openPage(const QString &movie = QString());
    // Lets the page reach movie's host as well.
    void setMovie(const QUrl &page, const QString &movie);
    // Forgets the page: its token opens nothing any more.
    void closePage(const QUrl &page);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    static QString tokenOf(const QUrl &page);
    void serveFile(QWebEngineUrlRequestJob *job, const QString &path);
    QString ruffleFile(const QString &relative) const;
    bool reachable(const QUrl &movie, const QUrl &url) const;
    void proxy(QWebEngineUrlRequestJob *job, const QUrl &movie, const QUrl &url);

    QString m_rufflePath;
    QUrl m_siteRoot;
    QHash<QString, QUrl> m_pages;
    QNetworkAccessManager m_network;
};
