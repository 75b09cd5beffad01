#include "ruffleschemehandler.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>

using namespace Qt::Literals::StringLiterals;

const QByteArray RuffleSchemeHandler::scheme = "zirrabee"_ba;

namespace {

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
                                         QWebEngineProfile *profile)
    : QWebEngineUrlSchemeHandler(profile), m_rufflePath(rufflePath), m_siteRoot(siteRoot)
{
    // A site that accepts the connection and never answers must not keep
    // the player waiting for ever.
    m_network.setTransferTimeout(30000);
    profile->installUrlSchemeHandler(scheme, this);
    profile->setUrlRequestInterceptor(new OwnSchemeOnly(this));
}

QUrl RuffleSchemeHandler::openPage(const QString &movie)
{
    // The movie's scripts can read their page's address but cannot guess another page's token.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QString token = QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(random),
                                                                      sizeof random).toHex());
    m_pages.insert(token, QUrl(movie));

    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(u"player"_s);
    url.setPath(u"/%1/player.html"_s.arg(token));
    return url;
}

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
    const qsizetype tokenEnd = encoded.indexOf(u'/', 1);
    const auto page = tokenEnd > 1 ? m_pages.constFind(encoded.mid(1, tokenEnd - 1)) : m_pages.cend();
    if (url.host() != "player"_L1 || page == m_pages.cend()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded).mid(tokenEnd);
    if (path == "/player.html"_L1 || path == "/player.js"_L1 || path == "/swfmovie.js"_L1) {
        serveFile(job, u":/platform/player"_s + path);
    } else if (path.startsWith("/ruffle/"_L1)) {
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
        const QUrl site(target, QUrl::StrictMode);
        if (schemeEnd <= 0 || !site.isValid() || !reachable(*page, site))
            refuse(job, target);
        else
            proxy(job, *page, site);
    } else {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
}

// The file in Ruffle's folder that relative (decoded) names, or nothing when it
// names no file there: every way out (.., a backslash, a symbolic link) ends
// outside the folder once the path is made canonical.
QString RuffleSchemeHandler::ruffleFile(const QString &relative) const
{
    if (relative.contains(u'\\'))
        return {};
    const QString folder = QFileInfo(m_rufflePath).canonicalFilePath();
    const QString file = QFileInfo(m_rufflePath + u'/' + relative).canonicalFilePath();
    if (folder.isEmpty() || !file.startsWith(folder + u'/') || !QFileInfo(file).isFile())
        return {};
    return file;
}

bool RuffleSchemeHandler::reachable(const QUrl &movie, const QUrl &url) const
{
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

void RuffleSchemeHandler::proxy(QWebEngineUrlRequestJob *job, const QUrl &movie, const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect is one more address the page asks for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    QPointer<QWebEngineUrlRequestJob> guard(job);
    connect(job, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::redirected, this, [this, reply, guard, movie](const QUrl &next) {
        if (reachable(movie, next)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        if (guard)
            refuse(guard, next.toDisplayString());
    });
    connect(reply, &QNetworkReply::finished, this, [reply, guard] {
        reply->deleteLater();
        if (!guard)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            guard->fail(jobError(reply));
            return;
        }
        auto *body = new QBuffer(guard);
        body->setData(reply->readAll());
        body->open(QIODevice::ReadOnly);
        QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (type.isEmpty())
            type = mimeType(reply->url().path());
        guard->reply(type, body);
    });
}
