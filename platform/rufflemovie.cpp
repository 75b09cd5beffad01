#include "rufflemovie.h"

#include "core/error.h"
#include "core/playtrace.h"
#include "core/sitepages.h"
#include "platform/enginecallback.h"
#include "platform/moviereport.h"
#include "platform/ruffleschemehandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

using namespace Qt::Literals::StringLiterals;

// A player page under a token of its own, loading from the moment it is
// made; hands its console reports and its movie's links to the control that
// takes it. The page never leaves its document: a movie's getURL, whatever
// its target, opens a page of the site in the program and nothing else.
class MoviePage : public QWebEnginePage
{
public:
    MoviePage(QWebEngineProfile *profile, RuffleSchemeHandler *handler, const QUrl &siteRoot, bool warm)
        : QWebEnginePage(profile), m_handler(handler), m_siteRoot(siteRoot), m_address(handler->openPage()),
          m_movieAddress(m_address)
    {
        // Transparent until the movie draws, so the player's loading caption shows.
        setBackgroundColor(Qt::transparent);
        connect(this, &QWebEnginePage::loadFinished, this, [this] { m_loaded = true; });
        // Left unanswered, the request opens no window.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](const QWebEngineNewWindowRequest &request) { openLink(request.requestedUrl()); });
        QUrl url = m_address;
        if (warm)
            url.setQuery(u"warm"_s);
        load(url);
    }

    ~MoviePage() override
    {
        m_handler->closePage(m_movieAddress);
        m_handler->closePage(m_address);
    }

    // The address the page's movie reaches the web under: the page's own
    // until the page goes on to another movie.
    QUrl movieAddress() const { return m_movieAddress; }
    // Tells the reports of the page's present movie from those of the one before.
    int serial() const { return m_serial; }
    bool isLoaded() const { return m_loaded; }
    void setMovie(RuffleMovie *movie) { m_movie = movie; }

    // The movie goes with its player, and its token stops reaching the web;
    // the next movie gets a player of its own under a token never used.
    // Ruffle stays loaded: that is the point of keeping the page.
    void goOn()
    {
        m_movie = nullptr;
        runJavaScript(u"window.zirrabee && window.zirrabee.close()"_s);
        if (m_movieAddress != m_address)
            m_handler->closePage(m_movieAddress);
        m_handler->setMovie(m_address, QString());
        m_movieAddress = m_handler->openPage();
        ++m_serial;
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        if (m_movie)
            runEngineCallback([&] { m_movie->pageMessage(message); });
    }

    // The first navigation is the page's own load.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (!m_opened) {
            m_opened = true;
            return true;
        }
        openLink(url);
        return false;
    }

private:
    // mailto: and javascript: go nowhere, silently: movies use them for
    // mail buttons and for scripts of a page they no longer have.
    void openLink(const QUrl &url)
    {
        const QString scheme = url.scheme();
        if (scheme == "mailto"_L1 || scheme == "javascript"_L1)
            return;
        if (SitePages::isSiteHost(m_siteRoot, url)) {
            if (m_movie)
                runEngineCallback([&] { Q_EMIT m_movie->linkOpened(url); });
            return;
        }
        qWarning("A movie may not open %s: only pages of the site", qPrintable(url.toDisplayString()));
    }

    RuffleSchemeHandler *m_handler;
    const QUrl m_siteRoot;
    const QUrl m_address;
    QUrl m_movieAddress;
    int m_serial = 0;
    RuffleMovie *m_movie = nullptr;
    bool m_loaded = false;
    bool m_opened = false;
};

// What the family is told when the movie fails for what is kept on this machine.
static QString unavailable(RuffleSchemeHandler::MovieTrouble trouble)
{
    if (trouble == RuffleSchemeHandler::MovieTrouble::Damaged)
        return RuffleMovie::tr("存在这台电脑上的这个动画坏了，连上网以后会重新下载。");
    return RuffleMovie::tr("现在连不上网站，这个动画还没有存到这台电脑上。");
}

RuffleMovie::RuffleMovie(MoviePage *page, RuffleSchemeHandler *handler, QWidget *parent, PageTaker takeBack)
    : MovieControl(parent), m_view(new QWebEngineView(parent)), m_page(page), m_handler(handler),
      m_takeBack(std::move(takeBack))
{
    // The right button belongs to the movie's own menu.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setPage(m_page);
    m_page->setParent(this);
    m_page->setMovie(this);
    m_view->installEventFilter(this);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &RuffleMovie::pageDied);
    connect(m_handler, &RuffleSchemeHandler::movieUnavailable, this,
            [this](const QUrl &address, RuffleSchemeHandler::MovieTrouble trouble) {
                if (address == m_page->movieAddress() && !m_failed)
                    showFailure(unavailable(trouble) + u"\n"_s + m_movieUrl);
            });
    if (m_page->isLoaded())
        pageLoaded();
    else
        connect(m_page, &QWebEnginePage::loadFinished, this, &RuffleMovie::pageLoaded);
}

RuffleMovie::~RuffleMovie()
{
    m_page->disconnect(this);
    if (m_view)
        m_view->removeEventFilter(this);
    delete m_view;
    // A page that failed its movie may have Ruffle in a state no movie should meet.
    m_page->setParent(nullptr);
    if (m_failed || m_pageFailed || !m_takeBack || !m_takeBack(m_page))
        delete m_page;
}

QWidget *RuffleMovie::widget()
{
    return m_view;
}

bool RuffleMovie::isMovieWindow(const QObject *target) const
{
    // Chromium's input widget is a child (the focus proxy) of the view.
    for (const QObject *o = target; o; o = o->parent()) {
        if (o == m_view)
            return true;
    }
    return false;
}

void RuffleMovie::setMovie(const QString &url)
{
    m_movieUrl = url;
    m_handler->setMovie(m_page->movieAddress(), url);
    if (m_dead)
        pageDied();
    else if (m_pageReady)
        openMovie();
}

bool RuffleMovie::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Hide) {
        // Only once the hide's own sequence is over does a view still hidden
        // mean that its window went away.
        QTimer::singleShot(0, this, [this] {
            if (m_view && !m_view->isVisible())
                Q_EMIT hidden();
        });
    }
    if (watched == m_view && event->type() == QEvent::Resize && m_message)
        m_message->setGeometry(m_view->rect());
    return MovieControl::eventFilter(watched, event);
}

void RuffleMovie::Play()
{
    command(u"play"_s);
}

void RuffleMovie::StopPlay()
{
    command(u"stopPlay"_s);
}

void RuffleMovie::Rewind()
{
    command(u"rewind"_s);
}

void RuffleMovie::Stop()
{
    command(u"stopPlay"_s);
}

void RuffleMovie::Back()
{
    command(u"back"_s);
}

void RuffleMovie::Forward()
{
    command(u"forward"_s);
}

void RuffleMovie::setVolume(int percent)
{
    m_volume = qBound(0, percent, 100);
    if (m_pageReady && !m_dead)
        sendVolume();
}

void RuffleMovie::seek(int frame)
{
    command(u"seek"_s, QString::number(frame));
}

// The volume goes first: the page sets it the moment Ruffle can take it,
// before the movie's first frame.
void RuffleMovie::pageLoaded()
{
    // Each navigation the page refuses reports a load finished too.
    if (m_pageReady)
        return;
    m_pageReady = true;
    if (m_dead)
        return;
    sendVolume();
    if (!m_movieUrl.isEmpty())
        openMovie();
    for (const QString &arguments : std::as_const(m_pending))
        runCommand(arguments);
    m_pending.clear();
}

void RuffleMovie::openMovie()
{
    const QJsonObject texts{{u"unplayable"_s, tr("这个动画无法播放。")},
                            {u"unloadable"_s, tr("这个动画无法载入。")},
                            {u"noPlayer"_s, tr("动画播放器无法启动。")}};
    const QJsonArray arguments{m_movieUrl, m_page->movieAddress().toString(), m_page->serial(), texts};
    const QString json = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    m_page->runJavaScript(u"window.zirrabee && window.zirrabee.open(...%1)"_s.arg(json));
    PlayTrace::mark("page told");
}

void RuffleMovie::sendVolume()
{
    m_page->runJavaScript(u"window.zirrabee && window.zirrabee.setVolume(%1)"_s.arg(m_volume));
}

void RuffleMovie::command(const QString &name, const QString &argument)
{
    runCommand(argument.isEmpty() ? u"'%1'"_s.arg(name) : u"'%1', %2"_s.arg(name, argument));
}

// Commands given before the page has loaded wait for it; the page itself
// holds them until the movie is there.
void RuffleMovie::runCommand(const QString &arguments)
{
    if (m_dead)
        return;
    if (!m_pageReady) {
        m_pending << arguments;
        return;
    }
    m_page->runJavaScript(u"window.zirrabee && window.zirrabee.command(%1)"_s.arg(arguments));
}

void RuffleMovie::pageMessage(const QString &message)
{
    const std::optional<MovieReport> report = MovieReport::read(message, m_totalFrames);
    if (!report || report->movie != m_page->serial())
        return;
    using Event = MovieReport::Event;
    switch (report->event) {
    case Event::Opened:
        PlayTrace::mark("page opened the movie");
        break;
    case Event::Loaded:
        PlayTrace::mark("movie loaded");
        Q_EMIT movieLoaded();
        break;
    case Event::Failed:
        m_pageFailed = true;
        if (!m_failed)
            Q_EMIT movieFailed(report->text);
        break;
    case Event::FsCommand:
        Q_EMIT fsCommand(report->text, report->args);
        break;
    case Event::Timeline:
        m_totalFrames = report->totalFrames;
        Q_EMIT timelineKnown(report->timeline, report->totalFrames, report->frameRate);
        break;
    case Event::Frame:
        Q_EMIT frameChanged(report->frame);
        break;
    case Event::End:
        Q_EMIT reachedEnd();
        break;
    }
}

// Says what the page says of a movie it cannot play, over the movie's area.
void RuffleMovie::pageDied()
{
    m_dead = true;
    m_pending.clear();
    showFailure(tr("这个动画无法播放。") + u'\n' + m_movieUrl);
}

void RuffleMovie::showFailure(const QString &text)
{
    m_failed = true;
    if (!m_view)
        return;
    if (!m_message) {
        m_message = new QLabel(m_view);
        m_message->setObjectName(u"movieMessage"_s);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setMargin(16);
        m_message->setAutoFillBackground(true);
        QPalette colors = m_message->palette();
        colors.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        colors.setColor(QPalette::WindowText, QColor(0xf1, 0xf1, 0xf1));
        m_message->setPalette(colors);
    }
    m_message->setText(text);
    m_message->setGeometry(m_view->rect());
    m_message->show();
    m_message->raise();
    Q_EMIT movieFailed(text);
}

RuffleMovieFactory::RuffleMovieFactory(const QUrl &siteRoot, const QString &rufflePath, MovieStore *store,
                                       Connectivity *connectivity)
    : m_siteRoot(siteRoot)
    , m_rufflePath(rufflePath.isEmpty() ? QCoreApplication::applicationDirPath() + "/ruffle"_L1 : rufflePath)
    , m_store(store)
    , m_connectivity(connectivity)
{
}

RuffleMovieFactory::~RuffleMovieFactory()
{
    delete std::exchange(m_sparePage, nullptr);
}

// The engine learns that a renderer has ended a little after the process has
// gone; until then its page looks alive. A renderer that has not started yet
// has no process number.
static bool rendererEnded(const QWebEnginePage *page)
{
    const qint64 pid = page->renderProcessPid();
    if (pid <= 0)
        return false;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) state ...": a zombie has ended too.
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

MovieControl *RuffleMovieFactory::create(QWidget *parent)
{
    if (!ruffleInstalled())
        throw Error(RuffleMovie::tr("找不到动画播放器 Ruffle:%1").arg(QDir::toNativeSeparators(m_rufflePath)));
    if (m_sparePage && rendererEnded(m_sparePage))
        std::exchange(m_sparePage, nullptr)->deleteLater();
    // A spare still warming up is taken all the same: it is further on than a new page.
    MoviePage *page = m_sparePage ? m_sparePage : makePage(false);
    if (m_sparePage)
        QObject::disconnect(m_sparePage, nullptr, &m_context, nullptr);
    m_sparePage = nullptr;
    QPointer<QObject> factory(&m_context);
    auto *movie = new RuffleMovie(page, m_handler, parent,
                                  [this, factory](MoviePage *used) { return factory && takeBack(used); });
    warmUpAfter(movie);
    return movie;
}

void RuffleMovieFactory::warmUp()
{
    if (m_sparePage || !ruffleInstalled())
        return;
    keepSpare(makePage(true));
}

bool RuffleMovieFactory::takeBack(MoviePage *page)
{
    if (m_sparePage || rendererEnded(page))
        return false;
    page->goOn();
    keepSpare(page);
    return true;
}

void RuffleMovieFactory::keepSpare(MoviePage *spare)
{
    m_sparePage = spare;
    // A spare whose renderer died can show nothing, and the engine fails on
    // giving it a view: it is dropped, and the next control gets a new page.
    // Once handed out, the page is its control's.
    QObject::connect(spare, &QWebEnginePage::renderProcessTerminated, &m_context, [this, spare] {
        if (spare == m_sparePage)
            std::exchange(m_sparePage, nullptr)->deleteLater();
    });
}

bool RuffleMovieFactory::ruffleInstalled() const
{
    return QFileInfo::exists(m_rufflePath + "/ruffle.js"_L1);
}

MoviePage *RuffleMovieFactory::makePage(bool warm)
{
    makeProfile();
    return new MoviePage(m_profile, m_handler, m_siteRoot, warm);
}

void RuffleMovieFactory::warmUpAfter(RuffleMovie *movie)
{
    QObject::connect(movie, &RuffleMovie::hidden, &m_context, [this] { warmUp(); });
}

// The page's policy keeps a movie's ExternalInterface.call from running
// script there; should script run there all the same, a peer connection
// reaches hosts past the request interceptor, by TCP and by the names it
// looks up. The script takes WebRTC out of every document before the
// document's own scripts run. A frame's first, empty document is the
// exception: its parent's script can use it before this runs there, and the
// engine's switch that sends no UDP (preparePlatform) is all that holds there.
static QWebEngineScript withoutWebRtc()
{
    QWebEngineScript script;
    script.setName(u"without-webrtc"_s);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(u"delete window.RTCPeerConnection; delete window.webkitRTCPeerConnection;"_s);
    return script;
}

void RuffleMovieFactory::makeProfile()
{
    if (!m_profile) {
        // Pages may outlive the factory; the profile lives as long as the application.
        m_profile = new QWebEngineProfile(QCoreApplication::instance());
        // Ruffle's menu labels follow the page's language; the commands look for the English ones.
        m_profile->setHttpAcceptLanguage(u"en-US"_s);
        m_profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        m_profile->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        m_profile->scripts()->insert(withoutWebRtc());
        m_handler = new RuffleSchemeHandler(m_rufflePath, m_siteRoot, m_profile, m_store, m_connectivity);
    }
}
