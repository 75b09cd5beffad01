#include "tshowform.h"

#include "core/errorreport.h"
#include "core/error.h"
#include "core/localstore.h"
#include "core/moviestore.h"
#include "core/watchclock.h"
#include "forms/player/fullscreen.h"
#include "forms/player/playerkeys.h"
#include "forms/player/playguard.h"
#include "forms/player/playlist.h"
#include "forms/player/positionbar.h"
#include "forms/player/resumebar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using FormSupport::ButtonKind;

namespace {

constexpr int speakerImage = 8;
constexpr int mutedSpeakerImage = 21;
constexpr int continuousImage = 22;
constexpr int continuousOffImage = 23;

// What the store keeps of the player's controls.
const QString VolumeKey = QStringLiteral("player/volume");
const QString MutedKey = QStringLiteral("player/muted");
const QString ContinuousPlayKey = QStringLiteral("player/continuousPlay");

// How often the seconds watched are written: a program killed loses at most this much, and the
// daily time, read from the store, runs this much late at most.
constexpr int WatchFlushMs = 5000;

// An open popup menu, or a modal box that is not one of the program's own
// windows, reads its keys in a loop of its own; they are not the program's
// shortcuts.
bool inOtherLoop(const QWidget *target, const QWidget *player)
{
    const QWidget *window = target->window();
    if (window == QApplication::activePopupWidget())
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    return window == modal && modal != player && modal != player->parentWidget();
}

} // namespace

FormSupport::Table<Tshowform::Button> Tshowform::transportBar()
{
    static const Button buttons[] = {
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton1", nullptr, {56, 6, 35, 35}, 0, {QT_TR_NOOP("上一个"), QT_TR_NOOP("播放播放列表里的上一个节目")}, &Tshowform::sSpeedButton1Click},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton2", nullptr, {97, 6, 35, 35}, 1, {QT_TR_NOOP("后退一帧"), QT_TR_NOOP("后退一帧（向左键）")}, &Tshowform::sSpeedButton2Click},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton3", nullptr, {138, 6, 35, 35}, 6, {QT_TR_NOOP("播放或暂停"), QT_TR_NOOP("播放或暂停（空格键）")}, &Tshowform::sSpeedButton3Click, &Tshowform::sSpeedButton3},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton6", nullptr, {178, 6, 35, 35}, 5, {QT_TR_NOOP("停止"), QT_TR_NOOP("停止，回到开头")}, &Tshowform::sSpeedButton6Click},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton4", nullptr, {219, 6, 35, 35}, 3, {QT_TR_NOOP("前进一帧"), QT_TR_NOOP("前进一帧（向右键）")}, &Tshowform::sSpeedButton4Click},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton5", nullptr, {260, 6, 35, 35}, 4, {QT_TR_NOOP("下一个"), QT_TR_NOOP("播放播放列表里的下一个节目")}, &Tshowform::sSpeedButton5Click},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton7", nullptr, {301, 6, 35, 35}, 9, {QT_TR_NOOP("全屏"), QT_TR_NOOP("全屏播放（回车键）")}, &Tshowform::sSpeedButton7Click, &Tshowform::sSpeedButton7},
        {&Tshowform::sPanel1, ButtonKind::Speed, "continuousPlay", nullptr, {337, 6, 35, 35}, continuousImage, {QT_TR_NOOP("连续播放"), QT_TR_NOOP("连续播放")}, &Tshowform::continuousPlayClick, &Tshowform::continuousPlay},
        {&Tshowform::sPanel1, ButtonKind::Speed, "sSpeedButton8", nullptr, {373, 6, 35, 35}, 10, {QT_TR_NOOP("关闭"), QT_TR_NOOP("关闭播放窗口")}, &Tshowform::sSpeedButton8Click},
        {&Tshowform::sPanel7, ButtonKind::Speed, "volumeMute", nullptr, {166, 6, 35, 35}, speakerImage, {QT_TR_NOOP("静音"), QT_TR_NOOP("静音，或者恢复声音")}, &Tshowform::volumeMuteClick, &Tshowform::volumeMute},
    };
    return buttons;
}

Tshowform::Tshowform(MovieControlFactory &movies, LocalStore &store, const WatchClock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_movies(movies)
    , m_store(store)
    , m_clock(clock)
    , m_watch(store, clock)
    , m_watchFlush(new QTimer(this))
{
    setObjectName(QStringLiteral("showform"));
    buildLayout();
    m_fullScreen = std::make_unique<FullScreen>(this, sPanel7);
    m_keys = new PlayerKeys(this, sPanel7, [this](const QObject *target) {
        return m_movie && m_movie->isMovieWindow(target);
    });
    m_keys->setControlEnds(volumeMute, FormSupport::barButton(sPanel1, "sSpeedButton8"));
    connectEvents();
    ErrorReport::run([this] { FormCreate(); });
}

Tshowform::~Tshowform()
{
    qApp->removeEventFilter(this);
    delete m_movie;
}

bool Tshowform::windowed() const
{
    return m_fullScreen->windowed();
}

void Tshowform::attachPlaylist(Playlist *playlist)
{
    m_playlist = playlist;
}

void Tshowform::attachFamily(FamilyControls &family)
{
    m_family = &family;
    m_guard = new PlayGuard(family, m_clock, m_movieArea, this);
    connect(m_guard, &PlayGuard::checkDue, this, [this] { ErrorReport::run([this] { familyCheck(false); }); });
}

void Tshowform::attachMovieStore(MovieStore &movies)
{
    m_movieStore = &movies;
}

bool Tshowform::mayStartMovie()
{
    if (!m_guard || m_guard->mayStart())
        return true;
    dropMovie();
    show();
    raise();
    activateWindow();
    m_guard->raiseReason();
    return false;
}

void Tshowform::buildLayout()
{
    using FormSupport::named;
    setWindowTitle(QStringLiteral("showform"));
    setFont(FormSupport::tahoma(11));
    resize(846, 687);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The loading panel lies behind the movie and shows wherever no movie covers it.
    m_movieArea = new QWidget(this);
    m_movieLayout = new QGridLayout(m_movieArea);
    m_movieLayout->setContentsMargins(0, 0, 0, 0);
    sPanel2 = named(new QLabel(tr("动画正在载入中,请稍候......."), m_movieArea), "sPanel2");
    sPanel2->setAlignment(Qt::AlignCenter);
    m_movieLayout->addWidget(sPanel2, 0, 0);
    resumeBar = new ResumeBar(m_movieArea, this);
    layout->addWidget(m_movieArea, 1);

    sPanel7 = named(new QWidget(this), "sPanel7");
    sPanel7->setFixedHeight(47);
    sPanel7->setAttribute(Qt::WA_StyledBackground);
    layout->addWidget(sPanel7);

    sLabel1 = named(new QLabel(tr("按一下回车键可以切换全屏"), sPanel7), "sLabel1");
    sLabel1->setGeometry(12, 16, 144, 13);
    sLabel1->setFont(FormSupport::tahoma(11));

    // The position takes the room between the volume controls and the
    // transport buttons, and grows with the window. The transport panel's
    // first button sits 56 in; the position also takes that strip, made
    // after the panel so that it lies in front of it.
    auto *barLayout = new QGridLayout(sPanel7);
    barLayout->setContentsMargins(307, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->setColumnStretch(0, 1);
    barLayout->setColumnMinimumWidth(1, 50);
    barLayout->setColumnMinimumWidth(2, 417 - 50);
    sPanel1 = named(new QWidget(sPanel7), "sPanel1");
    sPanel1->setFixedSize(417, 47);
    barLayout->addWidget(sPanel1, 0, 1, 1, 2);
    positionBar = named(new PositionBar(sPanel7), "positionBar");
    barLayout->addWidget(positionBar, 0, 0, 1, 2);

    FormSupport::buildButtons(this, transportBar(), sPanel1);
    FormSupport::buildButtons(this, transportBar(), sPanel7);
    // Between the caption and the transport buttons; like them, Tab reaches it
    // and a click leaves the keyboard to the player.
    volumeSlider = named(new QSlider(Qt::Horizontal, sPanel7), "volumeSlider");
    volumeSlider->setGeometry(205, 14, 96, 19);
    volumeSlider->setRange(0, 100);
    volumeSlider->setSingleStep(5);
    volumeSlider->setPageStep(10);
    volumeSlider->setValue(100);
    volumeSlider->setToolTip(tr("音量"));
    volumeSlider->setAccessibleName(tr("音量"));
    volumeSlider->setFocusPolicy(Qt::TabFocus);
    FormSupport::setPictures(this, transportBar(), m_images);
    sSpeedButton3->setProperty("imageIndex", m_playImage);
    volumeMute->setProperty("imageIndex", speakerImage);
    continuousPlay->setCheckable(true);
    continuousPlay->setChecked(true);
    continuousPlay->setProperty("imageIndex", continuousImage);
    const auto button = [this](const char *name) { return FormSupport::barButton(sPanel1, name); };
    FormSupport::tabChain({volumeMute, volumeSlider, positionBar, button("sSpeedButton1"), button("sSpeedButton2"),
                           sSpeedButton3, button("sSpeedButton6"), button("sSpeedButton4"), button("sSpeedButton5"),
                           sSpeedButton7, continuousPlay, button("sSpeedButton8")});
}

void Tshowform::connectEvents()
{
    FormSupport::connectButtons(this, transportBar());
    FormSupport::connectGuarded(m_keys, &PlayerKeys::playPause, this, &Tshowform::sSpeedButton3Click);
    FormSupport::connectGuarded(m_keys, &PlayerKeys::stepBack, this, &Tshowform::sSpeedButton2Click);
    FormSupport::connectGuarded(m_keys, &PlayerKeys::stepForward, this, &Tshowform::sSpeedButton4Click);
    FormSupport::connectGuarded(volumeSlider, &QSlider::valueChanged, this, &Tshowform::volumeSliderChange);
    FormSupport::connectGuarded(positionBar, &PositionBar::seekRequested, this, &Tshowform::seekSliderMove);
    FormSupport::connectGuarded(resumeBar, &ResumeBar::fromStartClicked, this, &Tshowform::resumeFromStartClick);
    m_watchFlush->setInterval(WatchFlushMs);
    connect(m_watchFlush, &QTimer::timeout, this, [this] { ErrorReport::run([this] { m_watch.flush(); }); });
    m_watchFlush->start();
}

MovieControl *Tshowform::replaceMovieControl(MovieSource source, const QString &title, const QString &url)
{
    dropMovie();
    m_title = title;
    m_movie = m_movies.create(m_movieArea);
    ++m_movieSerial;
    m_movieSource = source;
    m_advanceFailed = false;
    m_linksOpened.clear();
    connectMovie();
    m_movieLayout->addWidget(m_movie->widget(), 0, 0);
    m_movie->widget()->raise();
    m_movie->widget()->show();
    m_movie->setVolume(volume());
    if (!url.isEmpty()) {
        m_movie->setMovie(url);
        if (m_movieStore)
            rememberLater([this, &url, &title] { m_movieStore->played(url, title); });
    }
    // The main window plays every movie it opens.
    setMoviePlaying(true);
    return m_movie;
}

// The movie leaves the player, kept where it was left as a close keeps it. The store failing
// must not keep the child from the next movie: its message comes once that is on its way.
void Tshowform::dropMovie()
{
    rememberLater([this] {
        loadSettings();
        keepPlace();
        m_watch.stop();
    });
    delete m_movie;
    m_movie = nullptr;
    m_title.clear();
    m_place.reset();
    setMoviePlaying(false);
    resumeBar->dismiss();
    positionBar->reset();
    m_keys->takeBack();
    if (m_guard)
        m_guard->movieGone();
}

// The family's controls over the movie in the player, every second and at its end: true when
// they stopped it.
bool Tshowform::familyCheck(bool arrivedAtEnd)
{
    if (!m_guard || !m_guard->check(m_movie != nullptr, arrivedAtEnd || m_watch.halted()))
        return false;
    dropMovie();
    return true;
}

void Tshowform::programEnds()
{
    keepPlace();
    m_watch.stop();
}

template<typename F>
void Tshowform::rememberLater(F f)
{
    try {
        f();
    } catch (...) {
        ErrorReport::reportLater(std::current_exception());
    }
}

// A movie that reached its end, or was left near either end, starts from frame 1 next time.
void Tshowform::keepPlace()
{
    if (m_title.isEmpty() || !m_place.known())
        return;
    if (const std::optional<int> frame = m_place.frameToKeep())
        m_store.keepPosition(m_title, *frame);
    else
        m_store.forgetPosition(m_title);
}

void Tshowform::connectMovie()
{
    connect(m_movie, &MovieControl::timelineKnown, positionBar, &PositionBar::setTimeline);
    connect(m_movie, &MovieControl::frameChanged, positionBar, &PositionBar::setFrame);
    FormSupport::connectGuarded(m_movie, &MovieControl::timelineKnown, this, &Tshowform::movieTimelineKnown);
    connect(m_movie, &MovieControl::frameChanged, this, [this](int frame) {
        m_place.setFrame(frame);
        m_watch.frameShown(frame);
    });
    // The next movie replaces the control that reports the end, so it must
    // not be deleted while it is still sending. Arrived later, the report
    // counts only if its movie is still the one shown.
    const QPointer<MovieControl> movie = m_movie;
    connect(
        m_movie, &MovieControl::reachedEnd, this,
        [this, movie] {
            if (!movie || movie != m_movie)
                return;
            m_place.reachedEnd();
            m_watch.reachedEnd();
            ErrorReport::run([this] {
                if (!familyCheck(true))
                    movieReachedEnd();
            });
        },
        Qt::QueuedConnection);
    // A movie that opens a page in a frame it loops through would open it
    // again on every pass: each movie opens a page once.
    connect(
        m_movie, &MovieControl::linkOpened, this,
        [this, movie](const QUrl &url) {
            if (movie && movie == m_movie && !m_linksOpened.contains(url)) {
                m_linksOpened.insert(url);
                Q_EMIT linkOpened(url);
            }
        },
        Qt::QueuedConnection);
}

bool Tshowform::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // The window system puts the application name in place of an empty
    // title; a blank one keeps the title bar as empty as the caption.
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowTitleChange || type == QEvent::WinIdChange) && windowTitle().isEmpty() && windowHandle())
        windowHandle()->setTitle(QStringLiteral(" "));
    return result;
}

void Tshowform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_fullScreen->reframing())
        return;
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormSupport::centreOnScreen(this);
    }
    ErrorReport::run([this] { loadSettings(); });
    ErrorReport::run([this] { FormShow(); });
    watchVisibility();
}

void Tshowform::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    watchVisibility();
}

void Tshowform::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        watchVisibility();
}

// Only a movie in view counts as watched; the window going full screen and back hides it for
// a moment, which counts as the blink it is.
void Tshowform::watchVisibility()
{
    m_watch.setVisible(isVisible() && !isMinimized());
}

void Tshowform::closeEvent(QCloseEvent *event)
{
    ErrorReport::run([this] { FormClose(); });
    event->accept();
}

void Tshowform::keyPressEvent(QKeyEvent *event)
{
    // Only keys the window receives itself, not those passed up from the movie.
    const QWidget *focus = focusWidget();
    if (!focus || focus == this)
        ErrorReport::run([&] { FormKeyDown(event->key()); });
    QWidget::keyPressEvent(event);
}

void Tshowform::FormCreate()
{
    qApp->installEventFilter(this);
    qApp->installEventFilter(m_keys);
}

void Tshowform::FormShow()
{
    if (m_movie) {
        m_movie->Play();
        setMoviePlaying(true);
    }
    m_fullScreen->shown();
}

void Tshowform::FormClose()
{
    resumeBar->dismiss();
    if (m_movie) {
        m_movie->Stop();
        setMoviePlaying(false);
    }
    keepPlace();
    m_watch.flush();
}

void Tshowform::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        m_fullScreen->leave(false);
}

bool Tshowform::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress)
        ErrorReport::run([&] { ApplicationEvents1ActionExecute(watched, event); });
    return false;
}

void Tshowform::ApplicationEvents1ActionExecute(QObject *target, QEvent *event)
{
    // The window-system delivery to the top-level QWindow comes first; the
    // widget delivery that follows is the one that counts.
    if (!target->isWidgetType())
        return;
    const auto *input = static_cast<QInputEvent *>(event);
    if (m_handOn.isCopy(target, input))
        return;

    if (event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || !m_movie || !m_movie->isMovieWindow(target))
            return;
        m_handOn.remember(target, input);
        sSpeedButton7->click();
        return;
    }
    if ((input->modifiers() & Qt::AltModifier) || inOtherLoop(static_cast<QWidget *>(target), this))
        return;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_handOn.remember(target, input);
        sSpeedButton7->click();
    } else if (key == Qt::Key_Escape) {
        m_handOn.remember(target, input);
        m_fullScreen->leave(true);
    }
}

void Tshowform::sSpeedButton1Click()
{
    if (!m_playlist)
        return;
    if (m_playlist->count() > 0) {
        const int p = m_playlist->selected();
        if (p > 0 && !mayStartMovie())
            return;
        m_playlist->select(p > 0 ? p - 1 : -1);
    }
    const int now = m_playlist->selected();
    if (now >= 0)
        m_playlist->play(m_playlist->title(now));
}

void Tshowform::sSpeedButton2Click()
{
    if (m_movie) {
        m_movie->Back();
        setMoviePlaying(false);
    }
}

void Tshowform::sSpeedButton3Click()
{
    if (m_playImage == 2) {
        if (m_movie) {
            m_movie->Play();
            setMoviePlaying(true);
        }
        setPlayImage(6);
    } else {
        if (m_movie) {
            m_movie->StopPlay();
            setMoviePlaying(false);
        }
        setPlayImage(2);
    }
}

void Tshowform::sSpeedButton4Click()
{
    if (m_movie) {
        m_movie->Forward();
        setMoviePlaying(false);
    }
}

void Tshowform::sSpeedButton5Click()
{
    if (!m_playlist || m_playlist->count() == 0)
        return;
    const int p = m_playlist->selected();
    if (p + 1 >= m_playlist->count() || !mayStartMovie())
        return;
    m_playlist->select(p + 1);
    m_playlist->play(m_playlist->title(p + 1));
}

void Tshowform::sSpeedButton6Click()
{
    if (m_movie) {
        m_movie->Rewind();
        m_movie->Stop();
        setMoviePlaying(false);
    }
    setPlayImage(2);
}

void Tshowform::sSpeedButton7Click()
{
    if (m_fullScreen->windowed())
        m_fullScreen->enter();
    else
        m_fullScreen->leave(true);
}

void Tshowform::sSpeedButton8Click()
{
    close();
}

void Tshowform::volumeMuteClick()
{
    setMuted(!m_muted);
    m_store.setSetting(MutedKey, m_muted);
}

void Tshowform::volumeSliderChange()
{
    const bool wasMuted = m_muted;
    setMuted(false);
    m_store.setSetting(VolumeKey, volumeSlider->value());
    if (wasMuted)
        m_store.setSetting(MutedKey, false);
}

void Tshowform::continuousPlayClick()
{
    showContinuousPlay();
    m_store.setSetting(ContinuousPlayKey, continuousPlay->isChecked());
}

void Tshowform::showContinuousPlay()
{
    const int index = continuousPlay->isChecked() ? continuousImage : continuousOffImage;
    continuousPlay->setIcon(m_images.icon(index));
    continuousPlay->setProperty("imageIndex", index);
}

// Play or pause as the button shows: a movie that halted by itself at its end
// plays on from the chosen frame.
void Tshowform::seekSliderMove(int frame)
{
    if (!m_movie)
        return;
    m_movie->seek(frame);
    if (m_playImage == 6) {
        m_movie->Play();
        setMoviePlaying(true);
    }
}

// A title left in its middle goes on from there, with a bar that offers the beginning instead.
void Tshowform::movieTimelineKnown(MovieControl::Timeline timeline, int totalFrames, double frameRate)
{
    const bool seekable = timeline == MovieControl::Timeline::Seekable;
    // Watching starts once the movie is there to see, not while it loads.
    m_watch.start(m_title, seekable);
    m_watch.setPlaying(m_moviePlaying);
    m_place.setTimeline(seekable, totalFrames, frameRate);
    if (m_title.isEmpty() || !m_place.known())
        return;
    const std::optional<int> frame = m_place.resumeFrom(m_store.position(m_title));
    if (!frame)
        return;
    m_movie->seek(*frame);
    m_place.resumeAt(*frame);
    resumeBar->showNotice();
}

void Tshowform::resumeFromStartClick()
{
    m_place.startOver();
    seekSliderMove(1);
}

// Only a movie started from the playlist goes on to its next entry. An entry
// whose movie cannot be played ends continuous play for the movie still
// playing, with one message, however often that movie loops.
void Tshowform::movieReachedEnd()
{
    if (!continuousPlay->isChecked() || m_movieSource != MovieSource::Playlist || m_advanceFailed || !m_playlist)
        return;
    if (!mayStartMovie())
        return;
    m_advanceFailed = true;
    const int entry = m_playlist->selected() + 1;
    const quint64 ended = m_movieSerial;
    sSpeedButton5Click();
    if (m_movieSerial == ended && entry < m_playlist->count())
        throw Error(tr("连续播放停在了“%1”:找不到它的动画。").arg(m_playlist->title(entry)));
}

void Tshowform::setMuted(bool muted)
{
    m_muted = muted;
    const int index = muted ? mutedSpeakerImage : speakerImage;
    volumeMute->setIcon(m_images.icon(index));
    volumeMute->setProperty("imageIndex", index);
    if (m_movie)
        m_movie->setVolume(volume());
}

void Tshowform::setMoviePlaying(bool playing)
{
    m_moviePlaying = playing;
    m_watch.setPlaying(playing);
}

int Tshowform::volume() const
{
    return m_muted ? 0 : volumeSlider->value();
}

// Once, as the player is first shown or given a movie; the controls then show what was kept.
void Tshowform::loadSettings()
{
    if (m_settingsLoaded)
        return;
    m_settingsLoaded = true;
    {
        const QSignalBlocker blocker(volumeSlider);
        volumeSlider->setValue(m_store.setting(VolumeKey, volumeSlider->value()).toInt());
    }
    setMuted(m_store.setting(MutedKey, false).toBool());
    continuousPlay->setChecked(m_store.setting(ContinuousPlayKey, true).toBool());
    showContinuousPlay();
}

void Tshowform::setPlayImage(int index)
{
    m_playImage = index;
    sSpeedButton3->setIcon(m_images.icon(index));
    sSpeedButton3->setProperty("imageIndex", index);
}
