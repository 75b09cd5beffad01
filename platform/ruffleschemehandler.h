#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "core/moviestore.h"

class Connectivity;
class QNetworkReply;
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
// With a movie store, the page's own movie comes from there when the site
// has nothing newer or cannot be reached, and every movie fetched in full is
// kept there. Every answer or silence of the web is told to connectivity.
class RuffleSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    static const QByteArray scheme;
    // How long the site may take to answer a movie's request before the
    // stored copy plays instead; the catalogue waits as long.
    static constexpr int ConnectTimeoutMs = 5000;

    // Why a page's movie failed, when what is kept on this machine is why.
    enum class MovieTrouble {
        // The site cannot be reached and no copy of the movie is kept.
        NotStored,
        // The site cannot be reached and the kept copy was damaged (and is gone).
        Damaged,
    };
    Q_ENUM(MovieTrouble)

    // Serves the scheme in profile and keeps the profile's pages off every
    // other scheme, so their only way out is the proxy. store and
    // connectivity may be null: movies are then only fetched, and nobody is
    // told whether the site answered.
    RuffleSchemeHandler(const QString &rufflePath, const QUrl &siteRoot, QWebEngineProfile *profile,
                        MovieStore *store = nullptr, Connectivity *connectivity = nullptr);

    // The address of a new player page for movie (absolute http or https).
    // A page opened without a movie reaches only the site until setMovie.
    QUrl openPage(const QString &movie = QString());
    // Lets the page reach movie's host as well.
    void setMovie(const QUrl &page, const QString &movie);
    // Forgets the page: its token opens nothing any more.
    void closePage(const QUrl &page);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

Q_SIGNALS:
    // The movie of page fails for trouble; sent just before its request fails.
    void movieUnavailable(const QUrl &page, RuffleSchemeHandler::MovieTrouble trouble);

private:
    static QString tokenOf(const QUrl &page);
    static QUrl pageAddress(const QString &token);
    void serveFile(QWebEngineUrlRequestJob *job, const QString &path);
    QString ruffleFile(const QString &relative) const;
    bool reachable(const QUrl &movie, const QUrl &url) const;
    // Starts a GET of url for a page of movie, following only redirects the
    // page may reach: a refused redirect fails the job and ends the reply.
    QNetworkReply *get(QWebEngineUrlRequestJob *job, const QUrl &movie, QNetworkRequest request);
    void proxy(QWebEngineUrlRequestJob *job, const QUrl &movie, const QUrl &url);
    void serveMovie(QWebEngineUrlRequestJob *job, const QUrl &movie, const QUrl &page);
    void movieFetched(QWebEngineUrlRequestJob *job, QNetworkReply *reply, const QString &address,
                      const QUrl &page, const MovieStore::Copy &copy);
    // Tells connectivity whether reply got an answer; true when it got none.
    bool noAnswer(QNetworkReply *reply);
    bool offline() const;

    QString m_rufflePath;
    QUrl m_siteRoot;
    MovieStore *m_store;
    Connectivity *m_connectivity;
    QHash<QString, QUrl> m_pages;
    QNetworkAccessManager m_network;
};
