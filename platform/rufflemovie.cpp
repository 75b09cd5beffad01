#include "rufflemovie.h"

#include "core/error.h"
#include "platform/enginecallback.h"
#include "platform/ruffleschemehandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::Literals::StringLiterals;

// Hands the player page's console reports to its control.
class MoviePage : public QWebEnginePage
{
public:
    MoviePage(QWebEngineProfile *profile, RuffleMovie *movie) : QWebEnginePage(profile, movie), m_movie(movie) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        runEngineCallback([&] { m_movie->pageMessage(message); });
    }

private:
    RuffleMovie *m_movie;
};

RuffleMovie::RuffleMovie(QWebEngineProfile *profile, RuffleSchemeHandler *handler, QWidget *parent)
    : MovieControl(parent), m_view(new QWebEngineView(parent)), m_page(new MoviePage(profile, this)),
      m_handler(handler)
{
    // Transparent until the movie draws, so the player's loading caption shows.
    m_page->setBackgroundColor(Qt::transparent);
    m_view->setPage(m_page);
    // The right button belongs to the movie's own menu.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_pageReady = true;
        sendVolume();
        for (const QString &arguments : std::as_const(m_pending))
            runCommand(arguments);
        m_pending.clear();
    });
}

RuffleMovie::~RuffleMovie()
{
    delete m_view;
    delete m_page;
    m_handler->closePage(m_pageUrl);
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
    m_pageReady = false;
    m_handler->closePage(m_pageUrl);
    m_pageUrl = m_handler->openPage(url);
    // The page sets the volume the moment Ruffle can take it, before loading
    // could deliver any later change.
    QUrl withVolume = m_pageUrl;
    QUrlQuery query(withVolume);
    query.addQueryItem(u"volume"_s, QString::number(m_volume));
    withVolume.setQuery(query);
    m_page->load(withVolume);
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

RuffleMovieFactory::~RuffleMovieFactory() = default;

MovieControl *RuffleMovieFactory::create(QWidget *parent)
{
    if (!QFileInfo::exists(m_rufflePath + "/ruffle.js"_L1))
        throw Error(u"找不到动画播放器 Ruffle:%1"_s.arg(QDir::toNativeSeparators(m_rufflePath)));
    if (!m_profile) {
        // Pages may outlive the factory; the profile lives as long as the application.
        m_profile = new QWebEngineProfile(QCoreApplication::instance());
        // Ruffle's menu labels follow the page's language; the commands look for the English ones.
        m_profile->setHttpAcceptLanguage(u"en-US"_s);
        m_profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        m_profile->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        m_handler = new RuffleSchemeHandler(m_rufflePath, m_siteRoot, m_profile);
    }
    return new RuffleMovie(m_profile, m_handler, parent);
}
