#include "rufflemovie.h"

#include "core/error.h"
#include "platform/enginecallback.h"
#include "platform/ruffleschemehandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::Literals::StringLiterals;

// A player page under a token of its own, loading from the moment it is
// made; hands its console reports to the control that takes it.
class MoviePage : public QWebEnginePage
{
public:
    MoviePage(QWebEngineProfile *profile, RuffleSchemeHandler *handler, bool warm)
        : QWebEnginePage(profile), m_handler(handler), m_address(handler->openPage())
    {
        // Transparent until the movie draws, so the player's loading caption shows.
        setBackgroundColor(Qt::transparent);
        connect(this, &QWebEnginePage::loadFinished, this, [this] { m_loaded = true; });
        QUrl url = m_address;
        if (warm)
            url.setQuery(u"warm"_s);
        load(url);
    }

    ~MoviePage() override { m_handler->closePage(m_address); }

    QUrl address() const { return m_address; }
    bool isLoaded() const { return m_loaded; }
    void setMovie(RuffleMovie *movie) { m_movie = movie; }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        if (m_movie)
            runEngineCallback([&] { m_movie->pageMessage(message); });
    }

private:
    RuffleSchemeHandler *m_handler;
    const QUrl m_address;
    RuffleMovie *m_movie = nullptr;
    bool m_loaded = false;
};

RuffleMovie::RuffleMovie(MoviePage *page, RuffleSchemeHandler *handler, QWidget *parent)
    : MovieControl(parent), m_view(new QWebEngineView(parent)), m_page(page), m_handler(handler)
{
    // The right button belongs to the movie's own menu.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setPage(m_page);
    m_page->setParent(this);
    m_page->setMovie(this);
    m_view->installEventFilter(this);
    if (m_page->isLoaded())
        pageLoaded();
    else
        connect(m_page, &QWebEnginePage::loadFinished, this, &RuffleMovie::pageLoaded);
}

RuffleMovie::~RuffleMovie()
{
    if (m_view)
        m_view->removeEventFilter(this);
    delete m_view;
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
    m_handler->setMovie(m_page->address(), url);
    if (m_pageReady)
        openMovie();
}

bool RuffleMovie::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Hide)
        Q_EMIT hidden();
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
    if (m_pageReady)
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
    m_pageReady = true;
    sendVolume();
    if (!m_movieUrl.isEmpty())
        openMovie();
    for (const QString &arguments : std::as_const(m_pending))
        runCommand(arguments);
    m_pending.clear();
}

void RuffleMovie::openMovie()
{
    const QString address = QString::fromUtf8(QJsonDocument(QJsonArray{m_movieUrl}).toJson(QJsonDocument::Compact));
    m_page->runJavaScript(u"window.zirrabee && window.zirrabee.open(%1[0])"_s.arg(address));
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
    if (!m_pageReady) {
        m_pending << arguments;
        return;
    }
    m_page->runJavaScript(u"window.zirrabee && window.zirrabee.command(%1)"_s.arg(arguments));
}

static MovieControl::Timeline timelineNamed(const QString &name)
{
    using Timeline = MovieControl::Timeline;
    static const QHash<QString, Timeline> names{
        {u"seekable"_s, Timeline::Seekable},
        {u"actionScript3"_s, Timeline::ActionScript3},
        {u"oneFrame"_s, Timeline::OneFrame},
    };
    return names.value(name, Timeline::Unknown);
}

void RuffleMovie::pageMessage(const QString &message)
{
    static const auto prefix = "zirrabee:"_L1;
    if (!message.startsWith(prefix))
        return;
    const QJsonObject report = QJsonDocument::fromJson(message.mid(prefix.size()).toUtf8()).object();
    const QString event = report.value("event"_L1).toString();
    if (event == "loaded"_L1)
        Q_EMIT movieLoaded();
    else if (event == "failed"_L1)
        Q_EMIT movieFailed(report.value("message"_L1).toString());
    else if (event == "fscommand"_L1)
        Q_EMIT fsCommand(report.value("command"_L1).toString(), report.value("args"_L1).toString());
    else if (event == "timeline"_L1)
        Q_EMIT timelineKnown(timelineNamed(report.value("timeline"_L1).toString()),
                             report.value("totalFrames"_L1).toInt(), report.value("frameRate"_L1).toDouble());
    else if (event == "frame"_L1)
        Q_EMIT frameChanged(report.value("frame"_L1).toInt());
    else if (event == "end"_L1)
        Q_EMIT reachedEnd();
}

RuffleMovieFactory::RuffleMovieFactory(const QUrl &siteRoot, const QString &rufflePath)
    : m_siteRoot(siteRoot), m_rufflePath(rufflePath.isEmpty() ? QCoreApplication::applicationDirPath() + "/ruffle"_L1 : rufflePath)
{
}

RuffleMovieFactory::~RuffleMovieFactory()
{
    delete m_sparePage;
}

MovieControl *RuffleMovieFactory::create(QWidget *parent)
{
    if (!ruffleInstalled())
        throw Error(u"找不到动画播放器 Ruffle:%1"_s.arg(QDir::toNativeSeparators(m_rufflePath)));
    // A spare still warming up is taken all the same: it is further on than a new page.
    MoviePage *page = m_sparePage ? m_sparePage : makePage(false);
    m_sparePage = nullptr;
    auto *movie = new RuffleMovie(page, m_handler, parent);
    warmUpAfter(movie);
    return movie;
}

void RuffleMovieFactory::warmUp()
{
    if (m_sparePage || !ruffleInstalled())
        return;
    m_sparePage = makePage(true);
}

bool RuffleMovieFactory::ruffleInstalled() const
{
    return QFileInfo::exists(m_rufflePath + "/ruffle.js"_L1);
}

MoviePage *RuffleMovieFactory::makePage(bool warm)
{
    makeProfile();
    return new MoviePage(m_profile, m_handler, warm);
}

void RuffleMovieFactory::warmUpAfter(RuffleMovie *movie)
{
    QObject::connect(movie, &RuffleMovie::hidden, &m_context, [this] {
        QTimer::singleShot(0, &m_context, [this] { warmUp(); });
    });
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
        m_handler = new RuffleSchemeHandler(m_rufflePath, m_siteRoot, m_profile);
    }
}
