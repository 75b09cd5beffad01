/*
 * Serves the player pages' scheme by dispatching each request on its path. requestStarted accepts
 * only GET, finds the page's movie in m_pages by the token, then serves a bundled page file, a
 * file from Ruffle's folder, or a proxied web address. A web address passes reachable() against
 * the site root and the page's movie host, and get() checks every redirect the same way. With a
 * store, the page's own movie goes through serveMovie and then movieFetched, which choose between
 * fresh bytes, the kept copy and failure. Tokens must be registered by openPage before their
 * page's first request arrives, and closePage makes every later request of that page fail as not
 * found.
 */
#include "ruffleschemehandler.h"

#include "core/connectivity.h"
#include "core/playtrace.h"
#include "platform/enginecallback.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>

using namespace Qt::Literals::StringLiterals;

const QByteArray RuffleSchemeHandler::scheme = "zirrabee"_ba;

namespace {

// Goes by the suffix alone and compares it exactly, so a name ending in ".JS" is sent as
// application/octet-stream.
QByteArray mimeType(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix == "html"_L1)
        return "text/html"_ba;
    if (suffix == "js"_L1)
        return "text/javascript"_ba;
    if (suffix == "wasm"_L1)
        return "application/wasm"_ba;
    if (suffix == "json"_L1 || suffix == "map"_L1)
        return "application/json"_ba;
    return "application/octet-stream"_ba;
}

// A reply that never got an HTTP status reads as 0 here and so counts as RequestFailed.
QWebEngineUrlRequestJob::Error jobError(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404 || status == 410)
        return QWebEngineUrlRequestJob::UrlNotFound;
    if (status == 401 || status == 403)
        return QWebEngineUrlRequestJob::RequestDenied;
    return QWebEngineUrlRequestJob::RequestFailed;
}

int defaultPort(const QUrl &url)
{
    return url.scheme() == "https"_L1 ? 443 : 80;
}

void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &bytes)
{
    // The buffer is a child of the job, so it is freed with the job and needs no other owner.
    auto *body = new QBuffer(job);
    body->setData(bytes);
    body->open(QIODevice::ReadOnly);
    job->reply(type, body);
}

const QByteArray movieType = "application/x-shockwave-flash"_ba;

void refuse(QWebEngineUrlRequestJob *job, const QString &address)
{
    qWarning("A player page may not reach %s: only the site and the movie's own host, by GET",
             qPrintable(address));
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
}

// Keeps the player pages on their own scheme. Should script run in the page
// past its policy, a request past the proxy, a plain XHR or an image to a
// local address, must still never leave the machine's engine.
class OwnSchemeOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Only the handler's own scheme, data: and blob: pass; any http or https request the page
    // makes on its own is blocked, so the proxy is its only way to the web.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1StringView(RuffleSchemeHandler::scheme) || scheme == "data"_L1 || scheme == "blob"_L1)
            return;
        qWarning("A player page may not reach %s directly", qPrintable(url.toDisplayString()));
        info.block(true);
    }
};

} // namespace

RuffleSchemeHandler::RuffleSchemeHandler(const QString &rufflePath, const QUrl &siteRoot,
                                         QWebEngineProfile *profile, MovieStore *store,
                                         Connectivity *connectivity)
    : QWebEngineUrlSchemeHandler(profile)
    , m_rufflePath(rufflePath)
    , m_siteRoot(siteRoot)
    , m_store(store)
    , m_connectivity(connectivity)
{
    // A site that accepts the connection and never answers must not keep
    // the player waiting for ever.
    m_network.setTransferTimeout(30000);
    profile->installUrlSchemeHandler(scheme, this);
    // The interceptor is a child of the handler and ends with it.
    profile->setUrlRequestInterceptor(new OwnSchemeOnly(this));
}

// Four random 32-bit words become 32 hex characters. An empty movie gives an empty QUrl, whose
// empty host never matches in reachable().
QUrl RuffleSchemeHandler::openPage(const QString &movie)
{
    // The movie's scripts can read their page's address but cannot guess another page's token.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QString token = QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(random),
                                                                      sizeof random).toHex());
    m_pages.insert(token, QUrl(movie));
    return pageAddress(token);
}

QUrl RuffleSchemeHandler::pageAddress(const QString &token)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(u"player"_s);
    url.setPath(u"/%1/player.html"_s.arg(token));
    return url;
}

// An unknown or closed page is left as it is; no token is made for it.
void RuffleSchemeHandler::setMovie(const QUrl &page, const QString &movie)
{
    const auto known = m_pages.find(tokenOf(page));
    if (known != m_pages.end())
        *known = QUrl(movie);
}

void RuffleSchemeHandler::closePage(const QUrl &page)
{
    m_pages.remove(tokenOf(page));
}

// "/abc/player.html" splits into "", "abc" and "player.html", and section 1 is "abc".
QString RuffleSchemeHandler::tokenOf(const QUrl &page)
{
    return page.path().section(u'/', 1, 1);
}

void RuffleSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET"_ba) {
        refuse(job, QString::fromLatin1(job->requestMethod()) + u' ' + url.toDisplayString());
        return;
    }
    // /<token>/<rest>; the token is hex, so it spans the same characters encoded or not.
    const QString encoded = url.path(QUrl::FullyEncoded);
    // For "/abc/ruffle/x.js", tokenEnd is 4 and the key is mid(1, 3), "abc". A path with no second
    // slash (-1) or an empty token (1) looks up nothing and fails as not found.
    const qsizetype tokenEnd = encoded.indexOf(u'/', 1);
    const auto page = tokenEnd > 1 ? m_pages.constFind(encoded.mid(1, tokenEnd - 1)) : m_pages.cend();
    if (url.host() != "player"_L1 || page == m_pages.cend()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The decoded rest, such as "/ruffle/x.js", is used only to name bundled or local files.
    const QString path = url.path(QUrl::FullyDecoded).mid(tokenEnd);
    if (path == "/player.html"_L1 || path == "/player.js"_L1 || path == "/swfmovie.js"_L1) {
        serveFile(job, u":/platform/player"_s + path);
    } else if (path.startsWith("/ruffle/"_L1)) {
        // mid(8) drops the eight characters of "/ruffle/".
        const QString file = ruffleFile(path.mid(8));
        if (file.isEmpty())
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        else
            serveFile(job, file);
    } else if (encoded.mid(tokenEnd).startsWith("/web/"_L1)) {
        // <scheme>/<authority><path>, taken encoded so the site sees its own bytes.
        const QString rest = encoded.mid(tokenEnd + 5);
        const qsizetype schemeEnd = rest.indexOf(u'/');
        const qsizetype hostEnd = rest.indexOf(u'/', schemeEnd + 1);
        QString target = rest.left(schemeEnd) + "://"_L1 + rest.mid(schemeEnd + 1);
        if (hostEnd < 0)
            target += u'/';
        if (url.hasQuery())
            target += u'?' + url.query(QUrl::FullyEncoded);
        // StrictMode makes a malformed address invalid, so it is refused rather than guessed at.
        const QUrl site(target, QUrl::StrictMode);
        // Only an exact match with the page's movie address takes the store's path; any other
        // file, even one from the movie's host, is just proxied.
        const bool theMovie = site == *page;
        if (theMovie)
            PlayTrace::mark("movie asked by the page");
        // Without a store the movie itself is proxied like any other file.
        if (schemeEnd <= 0 || !site.isValid() || !reachable(*page, site))
            refuse(job, target);
        else if (m_store && theMovie)
            serveMovie(job, *page, pageAddress(page.key()));
        else
            proxy(job, *page, site);
    } else {
        // Any other path under a known token fails as not found.
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
}

// The file in Ruffle's folder that relative (decoded) names, or nothing when it
// names no file there: every way out (.., a backslash, a symbolic link) ends
// outside the folder once the path is made canonical.
QString RuffleSchemeHandler::ruffleFile(const QString &relative) const
{
    // A backslash is refused before canonicalising, because some platforms would read it as a
    // separator.
    if (relative.contains(u'\\'))
        return {};
    const QString folder = QFileInfo(m_rufflePath).canonicalFilePath();
    const QString file = QFileInfo(m_rufflePath + u'/' + relative).canonicalFilePath();
    // An empty canonical folder means the folder does not exist, and every Ruffle file then fails.
    // The appended '/' keeps a sibling such as "ruffle-old/x.js" from passing a prefix check
    // against "ruffle".
    if (folder.isEmpty() || !file.startsWith(folder + u'/') || !QFileInfo(file).isFile())
        return {};
    return file;
}

bool RuffleSchemeHandler::reachable(const QUrl &movie, const QUrl &url) const
{
    // An empty host never matches, so a page without a movie reaches only the site root.
    const auto sameHost = [&url](const QUrl &allowed) {
        return !allowed.host().isEmpty() && allowed.host() == url.host()
            && allowed.port(defaultPort(allowed)) == url.port(defaultPort(url));
    };
    return (url.scheme() == "http"_L1 || url.scheme() == "https"_L1) && (sameHost(m_siteRoot) || sameHost(movie));
}

void RuffleSchemeHandler::serveFile(QWebEngineUrlRequestJob *job, const QString &path)
{
    auto *file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(mimeType(path), file);
}

QNetworkReply *RuffleSchemeHandler::get(QWebEngineUrlRequestJob *job, const QUrl &movie, QNetworkRequest request)
{
    // A redirect is one more address the page asks for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    QPointer<QWebEngineUrlRequestJob> guard(job);
    // When the engine drops the job, the network transfer is aborted too.
    connect(job, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::redirected, this, [this, reply, guard, movie](const QUrl &next) {
        if (reachable(movie, next)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // Disconnecting from this also removes the finished handlers of proxy and serveMovie, so a
        // refused redirect is neither served nor reported to connectivity.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        if (guard)
            refuse(guard, next.toDisplayString());
    });
    return reply;
}

void RuffleSchemeHandler::proxy(QWebEngineUrlRequestJob *job, const QUrl &movie, const QUrl &url)
{
    QNetworkReply *reply = get(job, movie, QNetworkRequest(url));
    // The job may be destroyed while the reply runs, so every use of it goes through the guard.
    QPointer<QWebEngineUrlRequestJob> guard(job);
    connect(reply, &QNetworkReply::finished, this, [this, reply, guard] {
        reply->deleteLater();
        // Connectivity is told before the guard check, so it hears of the outcome even when the
        // page has gone.
        noAnswer(reply);
        if (!guard)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            guard->fail(jobError(reply));
            return;
        }
        QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // A site that sends no Content-Type gets one guessed from the address's suffix.
        if (type.isEmpty())
            type = mimeType(reply->url().path());
        replyWith(guard, type, reply->readAll());
    });
}

bool RuffleSchemeHandler::offline() const
{
    return m_connectivity && m_connectivity->isOffline();
}

// Any HTTP status, an error status included, counts as the site's answer. Among the remaining
// errors, only the network failures listed here, plus a cancel that serveMovie's timer marked
// "silent", count as no answer; any other error tells connectivity nothing.
bool RuffleSchemeHandler::noAnswer(QNetworkReply *reply)
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        if (m_connectivity)
            m_connectivity->reached();
        return false;
    }
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
        break;
    case QNetworkReply::OperationCanceledError:
        // Ours when the site kept silent past the connect timeout; else the page went.
        if (reply->property("silent").toBool())
            break;
        return false;
    default:
        return false;
    }
    if (m_connectivity)
        m_connectivity->unreachable();
    return true;
}

// The page's own movie: the kept copy when the site is known to be out of
// reach or the copy came without a validator to ask about; else the site is
// asked, for what is newer than the copy if there is one. Store failures are
// reported once the engine's call is over, and the movie plays all the same.
void RuffleSchemeHandler::serveMovie(QWebEngineUrlRequestJob *job, const QUrl &movie, const QUrl &page)
{
    // The fully encoded address is the movie's key in the store.
    const QString address = movie.toString(QUrl::FullyEncoded);
    MovieStore::Copy copy;
    runEngineCallback([&] { copy = m_store->take(address); });
    // A whole copy is served straight from disk when the site is known to be offline or when the
    // copy has no ETag or Last-Modified to revalidate with.
    if (copy.found == MovieStore::Found::Whole && (offline() || !copy.stored.hasValidator())) {
        runEngineCallback([&] { m_store->played(address); });
        replyWith(job, movieType, copy.bytes);
        return;
    }
    QNetworkRequest request(movie);
    // Only a whole copy makes the request conditional; a damaged or missing one is fetched in
    // full.
    if (copy.found == MovieStore::Found::Whole) {
        if (!copy.stored.etag.isEmpty())
            request.setRawHeader("If-None-Match", copy.stored.etag.toLatin1());
        if (!copy.stored.lastModified.isEmpty())
            request.setRawHeader("If-Modified-Since", copy.stored.lastModified.toLatin1());
    }
    QNetworkReply *reply = get(job, movie, request);
    // The transfer timeout holds once the site answers; until then the copy waits only this long.
    auto *silence = new QTimer(reply);
    silence->setSingleShot(true);
    connect(silence, &QTimer::timeout, reply, [reply] {
        reply->setProperty("silent", true);
        reply->abort();
    });
    connect(reply, &QNetworkReply::metaDataChanged, silence, &QTimer::stop);
    silence->start(ConnectTimeoutMs);
    QPointer<QWebEngineUrlRequestJob> guard(job);
    // The copy is captured by value, so its bytes outlive serveMovie and remain available when the
    // reply finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, guard, address, page, copy] {
        reply->deleteLater();
        movieFetched(guard, reply, address, page, copy);
    });
}

void RuffleSchemeHandler::movieFetched(QWebEngineUrlRequestJob *job, QNetworkReply *reply, const QString &address,
                                       const QUrl &page, const MovieStore::Copy &copy)
{
    // Called before the job check, so connectivity learns the outcome even when the page has gone.
    const bool silent = noAnswer(reply);
    if (!job)
        return;
    const bool whole = copy.found == MovieStore::Found::Whole;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A fresh answer is sent to the page first and then stored; a missing Content-Length is stored
    // as -1.
    if (reply->error() == QNetworkReply::NoError && status != 304) {
        const QByteArray body = reply->readAll();
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        replyWith(job, type.isEmpty() ? movieType : type, body);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        runEngineCallback([&] {
            m_store->put({address, body, length.isValid() ? length.toLongLong() : -1,
                          QString::fromLatin1(reply->rawHeader("ETag")),
                          QString::fromLatin1(reply->rawHeader("Last-Modified"))});
        });
        return;
    }
    // Not modified, or the site failed: the copy is better than nothing.
    if (whole) {
        runEngineCallback([&] { m_store->played(address); });
        replyWith(job, movieType, copy.bytes);
        return;
    }
    // movieUnavailable is sent only when the site gave no answer and no whole copy exists; a site
    // that answered with an error fails the job without it.
    if (silent) {
        Q_EMIT movieUnavailable(page, copy.found == MovieStore::Found::Damaged ? MovieTrouble::Damaged
                                                                                : MovieTrouble::NotStored);
    }
    job->fail(jobError(reply));
}
