#pragma once

#include "core/resumeplace.h"
#include "core/watchtime.h"
#include "forms/formsupport.h"
#include "handon.h"
#include "imagelist.h"
#include "platform/moviecontrol.h"

#include <QEvent>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <memory>

class FamilyControls;
class FullScreen;
class LocalStore;
class MovieStore;
class QTimer;
class WatchClock;
class Playlist;
class PlayerKeys;
class PlayGuard;
class PositionBar;
class ResumeBar;
class QLabel;
class QSlider;
class QGridLayout;

// The player window: the movie above a bar of transport buttons.
class Tshowform : public QWidget
{
    Q_OBJECT

public:
    // A window of its own that closes with its parent, the main window. The store keeps the
    // volume, mute and continuous play, where each title was left and, by the clock, the
    // seconds each was watched.
    Tshowform(MovieControlFactory &movies, LocalStore &store, const WatchClock &clock, QWidget *parent);
    ~Tshowform() override;

    // The previous and next buttons step through this playlist; it outlives the player.
    void attachPlaylist(Playlist *playlist);
    // The family's controls, which say when nothing may play; they outlive the player. A player
    // without them plays whenever asked.
    void attachFamily(FamilyControls &family);
    // Before a movie starts: false when the family's controls let nothing play now; the player
    // then shows why over the movie area, in front, and any movie in it stops.
    bool mayStartMovie();
    // The movies kept on this machine, which it outlives: each movie opened with its address is
    // recorded there as played under its title. A player without it records nothing.
    void attachMovieStore(MovieStore &movies);

    const ImageList &sAlphaImageList1() const { return m_images; }
    MovieControl *ShockwaveFlash1() const { return m_movie; }

    // Where a movie was started: continuous play goes on only from the playlist.
    enum class MovieSource { Elsewhere, Playlist };

    // Frees the movie control and puts a fresh one in its place, in front of
    // the loading panel. Throws when the control cannot be made; the panel
    // then shows through. title, as the catalogue gives it, keys where the
    // movie is left; a movie without one is not resumed. url, when given, is opened in the
    // control and recorded in the movie store; without it the caller sets the movie.
    MovieControl *replaceMovieControl(MovieSource source = MovieSource::Elsewhere, const QString &title = QString(),
                                      const QString &url = QString());

    // The program ends: keeps where the movie was left and the seconds it was watched.
    void programEnds();

    bool windowed() const;

Q_SIGNALS:
    // The movie opened a page of the site; the main window's browser shows it.
    void linkOpened(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Button = FormSupport::Button<Tshowform>;
    static FormSupport::Table<Button> transportBar();

    void buildLayout();
    void connectEvents();

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormKeyDown(int key);
    void ApplicationEvents1ActionExecute(QObject *target, QEvent *event);

    void sSpeedButton1Click();
    void sSpeedButton2Click();
    void sSpeedButton3Click();
    void sSpeedButton4Click();
    void sSpeedButton5Click();
    void sSpeedButton6Click();
    void sSpeedButton7Click();
    void sSpeedButton8Click();
    void volumeMuteClick();
    void volumeSliderChange();
    void continuousPlayClick();
    void seekSliderMove(int frame);
    void movieReachedEnd();
    void movieTimelineKnown(MovieControl::Timeline timeline, int totalFrames, double frameRate);
    void resumeFromStartClick();

    void connectMovie();
    void dropMovie();
    bool familyCheck(bool arrivedAtEnd);
    void setPlayImage(int index);
    void setMuted(bool muted);
    int volume() const;
    void loadSettings();
    void keepPlace();
    // What the movie was last told: to play, or to halt.
    void setMoviePlaying(bool playing);
    void watchVisibility();
    void showContinuousPlay();
    template<typename F>
    void rememberLater(F f);

    MovieControlFactory &m_movies;
    LocalStore &m_store;
    const WatchClock &m_clock;
    FamilyControls *m_family = nullptr;
    MovieStore *m_movieStore = nullptr;
    PlayGuard *m_guard = nullptr;
    Playlist *m_playlist = nullptr;
    ImageList m_images;
    MovieControl *m_movie = nullptr;
    PlayerKeys *m_keys = nullptr;
    // Counts the controls made, so a step can tell whether it opened a movie.
    quint64 m_movieSerial = 0;
    MovieSource m_movieSource = MovieSource::Elsewhere;
    // Continuous play could not go on from the current movie.
    bool m_advanceFailed = false;
    QSet<QUrl> m_linksOpened;
    // The playing movie's title and where it is on its timeline.
    QString m_title;
    ResumePlace m_place;
    WatchTime m_watch;
    QTimer *m_watchFlush = nullptr;
    bool m_moviePlaying = false;

    QWidget *m_movieArea = nullptr;
    QGridLayout *m_movieLayout = nullptr;
    QLabel *sPanel2 = nullptr;
    QWidget *sPanel7 = nullptr;
    QLabel *sLabel1 = nullptr;
    QWidget *sPanel1 = nullptr;
    QAbstractButton *sSpeedButton3 = nullptr;
    QAbstractButton *sSpeedButton7 = nullptr;
    QAbstractButton *volumeMute = nullptr;
    QSlider *volumeSlider = nullptr;
    PositionBar *positionBar = nullptr;
    ResumeBar *resumeBar = nullptr;
    // Checked while the end of a movie goes on to the next playlist entry;
    // kept for every movie and across starts, on at the first.
    QAbstractButton *continuousPlay = nullptr;

    // Program-wide player state: framed or full screen, and the bounds to go back to.
    std::unique_ptr<FullScreen> m_fullScreen;
    HandOn m_handOn;
    bool m_shownOnce = false;
    int m_playImage = 6;
    // The slider keeps the level; mute silences every movie until undone.
    bool m_muted = false;
    // The kept volume, mute and continuous play are read when the player is first needed.
    bool m_settingsLoaded = false;
};
