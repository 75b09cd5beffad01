// The player window on test doubles: layout, transport buttons, full screen
// and the program-wide shortcuts, driven through the window-system path;
// position, seeking and continuous play on signals the fake movie sends.
#include "formfixture.h"

#include "core/error.h"
#include "core/moviestore.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Qt Test class for the player window, driven through a FormFixture whose fake movie controls
// record every call as a string in calls. Each test builds its own fixture, so no state carries
// from one test to the next.
class tst_Player : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void showPlaysAndCloseStops();
    void transportButtons();
    void playlistStepping_data();
    void playlistStepping();
    void playPauseStateSurvivesReopen();
    void fullScreenToggleAndRestore();
    void enterAnywhereTogglesOncePerPress();
    void escapeLeavesFullScreen();
    void escapeBeforeFullScreenKeepsGeometry();
    void doubleClickOnMovieOnly();
    void fullScreenKeepsPause();
    void keysInMenusAndBoxesPassTheFilter_data();
    void keysInMenusAndBoxesPassTheFilter();
    void playerKeys();
    void playerKeysWhileTheMovieHasFocus();
    void clickIntoTheMovieHandsItTheKeys_data();
    void clickIntoTheMovieHandsItTheKeys();
    void failedControlLeavesLoadingPanel();
    void openedMovieIsRecordedInTheMovieStore();
    void volumeControlsOnTheBar();
    void volumeCarriesToEveryMovie();
    void volumeControlsLeaveTheKeys();
    void positionControlsOnTheBar();
    void positionReadout_data();
    void positionReadout();
    void sliderPerTimeline_data();
    void sliderPerTimeline();
    void seekKeepsPlayState_data();
    void seekKeepsPlayState();
    void dragHoldsTheHandle();
    void newMovieResetsPosition();
    void movieLinksOpenInTheBrowser();
    void continuousPlay_data();
    void continuousPlay();
    void continuousPlayOpensTheNextMovie();
    void continuousPlayFollowsOnlyThePlaylist_data();
    void continuousPlayFollowsOnlyThePlaylist();
    void continuousPlayStopsAtAnEntryThatCannotPlay_data();
    void continuousPlayStopsAtAnEntryThatCannotPlay();
    void endOfAReplacedMovieIsIgnored();
    void newMovieWhileTheHandleIsHeld();
    void positionControlsLeaveTheKeys_data();
    void positionControlsLeaveTheKeys();

private:
    // Finds a transport or bar button by object name. It returns null if no such button exists,
    // and the tests then fail on the first dereference.
    static QToolButton *button(const FormFixture &f, const char *name)
    {
        return f.showform->findChild<QToolButton *>(QLatin1String(name));
    }
    // The volume slider is looked up on the whole window, so it is found whichever panel of the
    // bar holds it.
    static QSlider *volumeSlider(const FormFixture &f) { return f.showform->findChild<QSlider *>(u"volumeSlider"_s); }
    static QSlider *seekSlider(const QWidget *player) { return player->findChild<QSlider *>(u"seekSlider"_s); }
    static QLabel *readout(const QWidget *player) { return player->findChild<QLabel *>(u"positionLabel"_s); }
    static QToolButton *continuous(const QWidget *player)
    {
        return player->findChild<QToolButton *>(u"continuousPlay"_s);
    }
    // The fake control the player made last; replaceMovieControl adds another, so after each
    // replacement this names the new one. Tests that need the old one keep a QPointer of their
    // own.
    static FakeMovieControl *movie(const FormFixture &f) { return f.movies.created.last().data(); }
    // Fills a slider style option from the slider's current range, position and value, so that the
    // style returns the same groove and handle rectangles the slider paints with and hit-tests
    // against.
    static QRect sliderPart(const QSlider *slider, QStyle::SubControl part)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
    }
    // The x of a frame on the slider's groove, in the slider's coordinates.
    static int grooveX(const QSlider *slider, int frame)
    {
        // The handle's centre travels from groove.left() + handle/2 over a span of groove width
        // minus handle width. For example, with a groove at 0 that is 200 wide, a 20-pixel handle
        // and a range of 0 to 480, frame 240 maps to 10 + 90 = x 100.
        const QRect groove = sliderPart(slider, QStyle::SC_SliderGroove);
        const int handle = sliderPart(slider, QStyle::SC_SliderHandle).width();
        return groove.left() + handle / 2
               + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), frame, groove.width() - handle);
    }
    // Gives the player a fresh fake control before showing it, then waits for exposure so that
    // keys and clicks sent to the window handle reach a mapped window. Callers rely on the fake
    // recording Play on show.
    static void showPlayer(FormFixture &f)
    {
        f.showform->replaceMovieControl();
        f.showform->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    }
};

// Checks the fixed designer geometry: a 846x687 window whose 47-pixel bar leaves 687 - 47 = 640
// for the movie. The transport panel's right edge is 845, the last pixel of the 846-wide window.
void tst_Player::layout()
{
    FormFixture f;
    QCOMPARE(f.showform->windowTitle(), u"showform"_s);
    QCOMPARE(f.showform->size(), QSize(846, 687));
    QCOMPARE(f.showform->findChild<QLabel *>(u"sLabel1"_s)->text(), u"按一下回车键可以切换全屏"_s);
    QCOMPARE(f.showform->findChild<QLabel *>(u"sPanel2"_s)->text(), u"动画正在载入中,请稍候......."_s);
    // Left edges of the transport buttons in their panel order (1, 2, 3, 6, 4, 5, 7, 8), about 41
    // pixels apart. The wider gap from 301 + 35 = 336 to 373 is where the continuous-play toggle
    // sits.
    const std::pair<const char *, int> lefts[] = {
        {"sSpeedButton1", 56}, {"sSpeedButton2", 97}, {"sSpeedButton3", 138}, {"sSpeedButton6", 178},
        {"sSpeedButton4", 219}, {"sSpeedButton5", 260}, {"sSpeedButton7", 301}, {"sSpeedButton8", 373},
    };
    for (const auto &[name, left] : lefts)
        QCOMPARE(button(f, name)->geometry(), QRect(left, 6, 35, 35));
    // Before showing, the play/pause button carries picture 6, the one it shows while the movie
    // plays.
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);

    showPlayer(f);
    QCOMPARE(f.showform->findChild<QWidget *>(u"sPanel7"_s)->height(), 47);
    QCOMPARE(movie(f)->widget()->size(), QSize(846, 640));
    QCOMPARE(f.showform->findChild<QWidget *>(u"sPanel1"_s)->geometry().right(), 845);
}

// Before the first show the window does not count as windowed; showing it plays the movie and
// makes it windowed. The power button hides the window and stops the movie, but the control itself
// survives.
void tst_Player::showPlaysAndCloseStops()
{
    FormFixture f;
    QVERIFY(!f.showform->windowed());
    showPlayer(f);
    QCOMPARE(movie(f)->calls, QStringList{u"Play"_s});
    QVERIFY(f.showform->windowed());
    button(f, "sSpeedButton8")->click();
    QVERIFY(!f.showform->isVisible());
    QCOMPARE(movie(f)->calls, (QStringList{u"Play"_s, u"Stop"_s}));
    QVERIFY(!f.movies.created.last().isNull());
}

// Clears the Play from showing, so calls holds only what the buttons caused. The buttons map as: 2
// to Back, 4 to Forward, 3 alternating StopPlay and Play, and 6 to Rewind then Stop.
void tst_Player::transportButtons()
{
    FormFixture f;
    showPlayer(f);
    movie(f)->calls.clear();
    button(f, "sSpeedButton2")->click();
    button(f, "sSpeedButton4")->click();
    button(f, "sSpeedButton3")->click();
    // After StopPlay the button shows picture 2; a second click plays again and brings back 6.
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    button(f, "sSpeedButton3")->click();
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);
    button(f, "sSpeedButton6")->click();
    // Rewind and stop leave the button on the paused picture, so its next click plays.
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    QCOMPARE(movie(f)->calls, (QStringList{u"Back"_s, u"Forward"_s, u"StopPlay"_s, u"Play"_s, u"Rewind"_s, u"Stop"_s}));
}

// Each row is turned into cases by the loop below: a previous row gives one case, and a next row
// gives two, one for the Next button and one for the end of a playlist movie. So both routes must
// land on the same entry.
void tst_Player::playlistStepping_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("played");

    struct Row
    {
        const char *name;
        QStringList titles;
        int selected;
        bool next;
        int selectedAfter;
        QString played;
    };
    // Three playlist titles; the lookup maps each to title + ".swf", so the played entry is
    // visible in the movie URL.
    const QStringList three{u"甲"_s, u"乙"_s, u"丙"_s};
    const Row rows[] = {
        {"empty list", {}, -1, false, -1, {}},
        {"none selected", three, -1, false, -1, {}},
        {"on the first: none", three, 0, false, -1, {}},
        {"from the last", three, 2, false, 1, u"乙"_s},
        {"empty list", {}, -1, true, -1, {}},
        {"none selected: the first", three, -1, true, 0, u"甲"_s},
        {"from the middle", three, 1, true, 2, u"丙"_s},
        {"on the last: nothing", three, 2, true, 2, {}},
    };
    // Continuous play at the end of a playlist movie steps as Next does.
    for (const Row &row : rows) {
        // Builds a case named after the step caption and the row, carrying the step as a button
        // name or the word "end".
        const auto add = [&row](const char *step, const char *caption) {
            QTest::addRow("%s, %s", caption, row.name)
                << row.titles << row.selected << QString::fromLatin1(step) << row.selectedAfter << row.played;
        };
        if (row.next) {
            add("sSpeedButton5", "next");
            add("end", "end of a playlist movie");
        } else {
            add("sSpeedButton1", "previous");
        }
    }
}

// The player stepping through the main window's own playlist, which plays an
// entry the way the window does: its movie from the catalogue, in the player.
void tst_Player::playlistStepping()
{
    // Registers each title in the fake lookup, so a played entry makes exactly one "movieOf
    // <title>" call followed by "close".
    QFETCH(QStringList, titles);
    QFETCH(int, selected);
    QFETCH(QString, step);
    QFETCH(int, selectedAfter);
    QFETCH(QString, played);
    FormFixture f;
    for (const QString &title : titles)
        f.lookup->movies.insert(title, title + u".swf"_s);
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->append(titles);
    if (selected >= 0)
        playlist->setCurrentIndex(playlist->model()->index(selected, 0));

    // The "end" route needs a playlist-sourced control with a seekable timeline before arriveAtEnd
    // counts. The end is acted on from a posted event, so the posted events are flushed before
    // checking.
    if (step == u"end"_s) {
        f.showform->replaceMovieControl(Tshowform::MovieSource::Playlist);
        movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
        movie(f)->arriveAtEnd();
        QCoreApplication::sendPostedEvents();
    } else {
        button(f, qPrintable(step))->click();
    }
    QCOMPARE(playlist->currentIndex().row(), selectedAfter);
    // A step leaves exactly one selected row, or none when the current index is invalid.
    QCOMPARE(playlist->selectionModel()->selectedIndexes().size(), selectedAfter >= 0 ? 1 : 0);
    QCOMPARE(f.lookup->calls, played.isEmpty() ? QStringList() : (QStringList{u"movieOf "_s + played, u"close"_s}));
    const auto &movies = f.movies.created;
    // The "end" route already created one control before stepping, so the count starts at 1 there
    // and at 0 for button clicks. Example: "from the middle" by end makes 1 + 1 = 2 controls.
    const qsizetype before = step == u"end"_s ? 1 : 0;
    QCOMPARE(movies.size(), before + (played.isEmpty() ? 0 : 1));
    if (!played.isEmpty()) {
        // The played movie's first call opens its URL on the fixture's site, and the window title
        // becomes the entry's title.
        QCOMPARE(movies.last()->calls.first(), u"Movie http://site.test/"_s + played + u".swf"_s);
        QCOMPARE(f.showform->windowTitle(), played);
    }
    QVERIFY(f.errors.isEmpty());
}

// Pausing and then closing and reshowing the player creates a new control that plays on show, yet
// the button keeps picture 2. Its first click therefore sends Play again rather than StopPlay.
void tst_Player::playPauseStateSurvivesReopen()
{
    // The picture is the only record of the state: a new movie plays while
    // the button still shows "play", and its first click plays.
    FormFixture f;
    showPlayer(f);
    button(f, "sSpeedButton3")->click();
    f.showform->close();
    showPlayer(f);
    QCOMPARE(movie(f)->calls, QStringList{u"Play"_s});
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    button(f, "sSpeedButton3")->click();
    QCOMPARE(movie(f)->calls, (QStringList{u"Play"_s, u"Play"_s}));
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);
}

// The move is confirmed with QTRY, because the window system applies geometry after the event loop
// runs; the frame geometry before full screen is what leaving full screen must restore.
void tst_Player::fullScreenToggleAndRestore()
{
    FormFixture f;
    showPlayer(f);
    f.showform->move(40, 30);
    QTRY_COMPARE(f.showform->frameGeometry().topLeft(), QPoint(40, 30));
    const QRect before = f.showform->frameGeometry();

    // Full screen drops the frame, hides the bar and covers the whole primary screen while staying
    // visible.
    button(f, "sSpeedButton7")->click();
    QVERIFY(!f.showform->windowed());
    QVERIFY(f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(f.showform->findChild<QWidget *>(u"sPanel7"_s)->isHidden());
    QTRY_COMPARE(f.showform->geometry(), QGuiApplication::primaryScreen()->geometry());
    QVERIFY(f.showform->isVisible());

    // Toggling back restores the frame, the bar and the exact frame geometry saved before full
    // screen.
    button(f, "sSpeedButton7")->click();
    QVERIFY(f.showform->windowed());
    QVERIFY(!f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!f.showform->findChild<QWidget *>(u"sPanel7"_s)->isHidden());
    QTRY_COMPARE(f.showform->frameGeometry(), before);
}

// Enter is caught program-wide. It is sent to the main window's handle while its search field has
// focus, and it still toggles the player's window state.
void tst_Player::enterAnywhereTogglesOncePerPress()
{
    FormFixture f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *search = f.mainform->findChild<QLineEdit *>(u"sEdit1"_s);
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());

    // Hidden and never shown: the first Enter leaves "full screen" without moving anything.
    const QRect before = f.showform->geometry();
    // The never-shown player starts not windowed, so this first Return makes it windowed. It stays
    // hidden and its geometry is unchanged.
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
    QVERIFY(!f.showform->isVisible());
    QCOMPARE(f.showform->geometry(), before);
    // Key_Enter, from the keypad, toggles like Return does; each press toggles once.
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Enter);
    QVERIFY(!f.showform->windowed());
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
    // Alt+Enter is a system key and passes untouched.
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return, Qt::AltModifier);
    QVERIFY(f.showform->windowed());
}

// The main window is shown after the player and holds the keys. Escape typed there must still
// leave the player's full screen.
void tst_Player::escapeLeavesFullScreen()
{
    FormFixture f;
    showPlayer(f);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    f.showform->move(60, 20);
    QTRY_COMPARE(f.showform->frameGeometry().topLeft(), QPoint(60, 20));
    const QRect before = f.showform->frameGeometry();
    button(f, "sSpeedButton7")->click();
    QVERIFY(!f.showform->windowed());

    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Escape);
    QVERIFY(f.showform->windowed());
    QVERIFY(!f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));
    QTRY_COMPARE(f.showform->frameGeometry(), before);
    QVERIFY(f.showform->isVisible());
}

// Escape while already windowed changes nothing: same frame geometry, still visible, still
// windowed.
void tst_Player::escapeBeforeFullScreenKeepsGeometry()
{
    FormFixture f;
    showPlayer(f);
    const QRect before = f.showform->frameGeometry();
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Escape);
    QCOMPARE(f.showform->frameGeometry(), before);
    QVERIFY(f.showform->isVisible());
    QVERIFY(f.showform->windowed());
}

void tst_Player::doubleClickOnMovieOnly()
{
    FormFixture f;
    showPlayer(f);
    // Double-clicks through the window handle at the target's centre, mapped into the player's
    // coordinates, so the window system's hit test decides which child gets it.
    const auto dblClick = [&](QWidget *target) {
        const QPoint inWindow = target->mapTo(f.showform, target->rect().center());
        QTest::mouseDClick(f.showform->windowHandle(), Qt::LeftButton, {}, inWindow);
    };

    dblClick(movie(f)->widget());
    QVERIFY(!f.showform->windowed());
    dblClick(movie(f)->widget());
    QVERIFY(f.showform->windowed());

    // The bar and its caption ignore double-clicks; only the movie's widget toggles.
    dblClick(f.showform->findChild<QWidget *>(u"sPanel7"_s));
    QVERIFY(f.showform->windowed());
    dblClick(f.showform->findChild<QLabel *>(u"sLabel1"_s));
    QVERIFY(f.showform->windowed());

    // A replaced control is the new double-click target.
    f.showform->replaceMovieControl();
    QTRY_VERIFY(movie(f)->widget()->isVisible());
    dblClick(movie(f)->widget());
    QVERIFY(!f.showform->windowed());
}

// Return sent to the player's window toggles full screen twice. The recorded calls must still end
// at StopPlay, and the picture must stay 2.
void tst_Player::fullScreenKeepsPause()
{
    // Changing the frame hides and re-shows the window; that re-show is not
    // the window becoming visible, so the paused movie stays paused.
    FormFixture f;
    showPlayer(f);
    button(f, "sSpeedButton3")->click();
    QCOMPARE(movie(f)->calls, (QStringList{u"Play"_s, u"StopPlay"_s}));

    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Return);
    QVERIFY(!f.showform->windowed());
    QVERIFY(f.showform->isVisible());
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
    QVERIFY(f.showform->isVisible());
    QCOMPARE(movie(f)->calls, (QStringList{u"Play"_s, u"StopPlay"_s}));
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);

    // Hidden and shown again, it does play.
    f.showform->close();
    f.showform->show();
    QCOMPARE(movie(f)->calls.last(), u"Play"_s);
}

// Covers a popup menu, a box opened without blocking, and a box running its own exec loop, each
// with Return and Escape. The player is in full screen in every case.
void tst_Player::keysInMenusAndBoxesPassTheFilter_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter picks a menu item") << u"menu"_s << int(Qt::Key_Return);
    QTest::newRow("Esc closes a menu") << u"menu"_s << int(Qt::Key_Escape);
    QTest::newRow("Enter dismisses an open box") << u"open"_s << int(Qt::Key_Return);
    QTest::newRow("Esc dismisses an open box") << u"open"_s << int(Qt::Key_Escape);
    QTest::newRow("Enter dismisses a box in its own loop") << u"exec"_s << int(Qt::Key_Return);
    QTest::newRow("Esc dismisses a box in its own loop") << u"exec"_s << int(Qt::Key_Escape);
}

// A popup menu and a modal box read their keys in loops of their own; the
// player's shortcuts are not theirs.
void tst_Player::keysInMenusAndBoxesPassTheFilter()
{
    QFETCH(QString, where);
    QFETCH(int, key);
    FormFixture f;
    showPlayer(f);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    button(f, "sSpeedButton7")->click();
    QVERIFY(!f.showform->windowed());

    // Both the menu and the box are created for every row, but only the one the row names is
    // shown; the final check needs both hidden.
    QMenu popup(f.mainform.get());
    QMessageBox box(QMessageBox::Warning, u"zirrabee"_s, u"出错了。"_s, QMessageBox::Ok, f.mainform.get());
    if (where == u"menu") {
        popup.setActiveAction(popup.addAction(u"直接播放"_s));
        popup.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QTest::keyClick(popup.windowHandle(), Qt::Key(key));
    } else if (where == u"open") {
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(box.windowHandle(), Qt::Key(key));
    } else {
        // The fallback only ends a loop the key failed to end; it must not be what closed the box.
        bool fallback = false;
        QTimer::singleShot(0, &box, [&] { QTest::keyClick(box.windowHandle(), Qt::Key(key)); });
        QTimer::singleShot(5000, &box, [&] {
            fallback = true;
            box.reject();
        });
        box.exec();
        QVERIFY(!fallback);
    }
    // The menu or box has closed, and the player is still full screen and frameless, so the key
    // never reached the player's shortcuts.
    QTRY_VERIFY(!popup.isVisible() && !box.isVisible());
    QVERIFY(!f.showform->windowed());
    QVERIFY(f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));

    // The program-wide Return works again once the menu or box is gone.
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
}

// Space, Left and Right belong to the player's window only. Typed into the main window's search
// field they reach neither the movie nor the play button.
void tst_Player::playerKeys()
{
    FormFixture f;
    showPlayer(f);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *search = f.mainform->findChild<QLineEdit *>(u"sEdit1"_s);
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());
    movie(f)->calls.clear();

    // The same keys typed into the main window leave the movie alone.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(f.mainform->windowHandle(), key);
    QVERIFY(movie(f)->calls.isEmpty());
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);

    // In the player Space pauses (picture 2), Left sends Back, Right sends Forward, and Space
    // plays again (picture 6).
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Space);
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Left);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Right);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Space);
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);
    // A held Space toggles once, on its first press.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s, true);
    QApplication::sendEvent(f.showform, &held);
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);
    // Only the four handled keys reached the movie, and none of the keys changed the window state.
    QCOMPARE(movie(f)->calls, (QStringList{u"StopPlay"_s, u"Back"_s, u"Forward"_s, u"Play"_s}));
    QVERIFY(f.showform->windowed());
}

namespace {

// Records the keys a widget receives.
class KeyRecorder : public QObject
{
public:
    // Installs itself as the widget's event filter; the recorder must outlive the key clicks it is
    // meant to see.
    explicit KeyRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<int> keys;

protected:
    // Records only key presses and returns false, so every event still reaches the widget; the
    // recorder observes and never consumes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
};

} // namespace

// In the real window the movie's view holds the keyboard focus; the player's
// keys act all the same, and the movie does not also get them.
void tst_Player::playerKeysWhileTheMovieHasFocus()
{
    FormFixture f;
    showPlayer(f);
    QWidget *view = movie(f)->widget();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    // Installed after focus is set, so only the key clicks below are recorded.
    KeyRecorder seen(view);
    movie(f)->calls.clear();

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(f.showform->windowHandle(), key);
    QCOMPARE(movie(f)->calls, (QStringList{u"StopPlay"_s, u"Back"_s, u"Forward"_s}));
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    // An empty record shows the player handled the keys before the focused view received them.
    QCOMPARE(seen.keys, QList<int>());
}

// The three ways the test hands the keys back to the player after a click into the movie.
void tst_Player::clickIntoTheMovieHandsItTheKeys_data()
{
    QTest::addColumn<QString>("giveBack");
    QTest::newRow("a click on the bar") << u"bar"_s;
    QTest::newRow("the window activated again") << u"activate"_s;
    QTest::newRow("the next movie") << u"movie"_s;
}

// A game reads Space and the arrows itself: after a click into the movie they
// go to the movie alone, while Enter and Esc still work the window.
void tst_Player::clickIntoTheMovieHandsItTheKeys()
{
    QFETCH(QString, giveBack);
    FormFixture f;
    showPlayer(f);
    QWidget *view = movie(f)->widget();
    // The click into the movie's widget is what hands it Space and the arrows. Focus is then set
    // explicitly and confirmed with QTRY, because focus changes arrive through the event loop.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    KeyRecorder seen(view);
    movie(f)->calls.clear();

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(f.showform->windowHandle(), key);
    // The view saw all three keys, the movie received no transport calls, and the button still
    // shows playing.
    QCOMPARE(seen.keys, (QList<int>{Qt::Key_Space, Qt::Key_Left, Qt::Key_Right}));
    QCOMPARE(movie(f)->calls, QStringList());
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);
    // Return and Escape are still the window's, even while the movie holds the keys.
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Return);
    QVERIFY(!f.showform->windowed());
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Escape);
    QVERIFY(f.showform->windowed());

    if (giveBack == u"bar"_s) {
        auto *caption = f.showform->findChild<QWidget *>(u"sLabel1"_s);
        QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
    } else if (giveBack == u"activate"_s) {
        // A WindowActivate event sent straight to the window, standing in for the user switching
        // back to it.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(f.showform, &activate);
    } else {
        f.showform->replaceMovieControl();
    }
    // Cleared after the hand-back, since replacing the control records its own calls on the new
    // fake.
    movie(f)->calls.clear();
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Space);
    QCOMPARE(movie(f)->calls, QStringList{u"StopPlay"_s});
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
}

// The player opens the movie and records it as played under its title, the movie stored or not.
void tst_Player::openedMovieIsRecordedInTheMovieStore()
{
    // A MovieStore built over the fixture's store and a "movies" folder is attached before any
    // movie is opened, so the player records each opened URL there.
    FormFixture f;
    MovieStore movies(*f.store, f.folder.filePath(u"movies"_s));
    f.showform->attachMovieStore(movies);
    const QString url = u"http://site.test/flash/xiaoxingxing.swf"_s;
    f.showform->replaceMovieControl(Tshowform::MovieSource::Elsewhere, u"小星星"_s, url);
    QCOMPARE(f.movies.created.last()->calls, QStringList{u"Movie "_s + url});

    // Fetched after the player opened it: its row has the title.
    QByteArray movie("FWS\x0a\x0c\0\0\0abcd", 12);
    // The movie is stored only after the player opened it, yet its row already carries the title
    // the player gave.
    QVERIFY(movies.put({url, movie, movie.size(), {}, {}}));
    QCOMPARE(movies.find(url)->title, u"小星星"_s);
    const qint64 stored = movies.find(url)->played;
    // Reopening the same URL under another title overwrites the title and moves the played time
    // forward.
    f.showform->replaceMovieControl(Tshowform::MovieSource::Elsewhere, u"一闪一闪"_s, url);
    QCOMPARE(movies.find(url)->title, u"一闪一闪"_s);
    QVERIFY(movies.find(url)->played > stored);
    QVERIFY(f.errors.isEmpty());
}

void tst_Player::failedControlLeavesLoadingPanel()
{
    FormFixture f;
    showPlayer(f);
    // The next control creation fails: replaceMovieControl throws Error. The previous control is
    // already gone, so the first entry is null.
    f.movies.failCreate = true;
    QVERIFY_THROWS_EXCEPTION(Error, f.showform->replaceMovieControl());
    QVERIFY(f.movies.created.first().isNull());
    // With no control, the loading panel stays in view.
    QVERIFY(f.showform->findChild<QLabel *>(u"sPanel2"_s)->isVisible());
    // Buttons do nothing without a control, and raise nothing.
    button(f, "sSpeedButton3")->click();
    button(f, "sSpeedButton6")->click();
    QVERIFY(f.errors.isEmpty());
}

void tst_Player::volumeControlsOnTheBar()
{
    FormFixture f;
    showPlayer(f);
    auto *mute = button(f, "volumeMute");
    QSlider *slider = volumeSlider(f);
    QVERIFY(mute && slider);
    // The volume starts at 100 on a 0 to 100 scale, with the mute button on picture 8, the unmuted
    // picture.
    QCOMPARE(mute->property("imageIndex").toInt(), 8);
    QCOMPARE(slider->value(), 100);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(slider->toolTip(), u"音量"_s);
    QVERIFY(mute->isVisible() && slider->isVisible());

    // In the bar's free space, clear of the caption and the transport panel.
    auto *bar = f.showform->findChild<QWidget *>(u"sPanel7"_s);
    const QRect caption = f.showform->findChild<QLabel *>(u"sLabel1"_s)->geometry();
    const QRect transport = f.showform->findChild<QWidget *>(u"sPanel1"_s)->geometry();
    QCOMPARE(mute->parentWidget(), bar);
    QCOMPARE(slider->parentWidget(), bar);
    // Each volume control lies right of the caption, left of the transport panel and wholly inside
    // the bar; the two must not overlap.
    for (const QRect &r : {mute->geometry(), slider->geometry()}) {
        QVERIFY(r.left() > caption.right());
        QVERIFY(r.right() < transport.left());
        QVERIFY(bar->rect().contains(r));
    }
    QVERIFY(!mute->geometry().intersects(slider->geometry()));
}

void tst_Player::volumeCarriesToEveryMovie()
{
    FormFixture f;
    showPlayer(f);
    // The first control is given the slider's volume of 100 on show.
    QCOMPARE(movie(f)->volume, 100);

    QSlider *slider = volumeSlider(f);
    // Seven page steps take 100 to 30, so the page step is 10; the new level reaches the movie at
    // once.
    for (int i = 0; i < 7; ++i)
        slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(slider->value(), 30);
    QCOMPARE(movie(f)->volume, 30);
    // A replacement control starts at the current level, not the default.
    f.showform->replaceMovieControl();
    QCOMPARE(movie(f)->volume, 30);

    auto *mute = button(f, "volumeMute");
    // Mute sends 0 to the movie and switches to picture 21; replacements stay silent while muted.
    mute->click();
    QCOMPARE(movie(f)->volume, 0);
    QCOMPARE(mute->property("imageIndex").toInt(), 21);
    f.showform->replaceMovieControl();
    QCOMPARE(movie(f)->volume, 0);

    // Unmuting restores the level from before the mute (30), not the default 100.
    mute->click();
    QCOMPARE(movie(f)->volume, 30);
    QCOMPARE(mute->property("imageIndex").toInt(), 8);
    f.showform->replaceMovieControl();
    QCOMPARE(movie(f)->volume, 30);

    // Moving the slider while muted is a wish to hear it.
    mute->click();
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(movie(f)->volume, 35);
    QCOMPARE(mute->property("imageIndex").toInt(), 8);
    QVERIFY(f.errors.isEmpty());
}

void tst_Player::volumeControlsLeaveTheKeys()
{
    FormFixture f;
    showPlayer(f);
    QSlider *slider = volumeSlider(f);
    // Clicks on the mute button and near the slider's left end would leave keyboard focus on them
    // if they took it. The slider's level after the click is kept, so any change made by the
    // arrows below would show.
    QTest::mouseClick(button(f, "volumeMute"), Qt::LeftButton);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(5, slider->height() / 2));
    const int level = slider->value();
    movie(f)->calls.clear();

    // Left and Right stay the player's seek keys and Space its play key; the slider does not move.
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Left);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Right);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Space);
    QCOMPARE(slider->value(), level);
    QCOMPARE(movie(f)->calls, (QStringList{u"Back"_s, u"Forward"_s, u"StopPlay"_s}));
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Return);
    QVERIFY(!f.showform->windowed());
}

void tst_Player::positionControlsOnTheBar()
{
    FormFixture f;
    showPlayer(f);
    QLabel *label = readout(f.showform);
    QSlider *slider = seekSlider(f.showform);
    QToolButton *toggle = continuous(f.showform);
    QVERIFY(label && slider && toggle);
    QVERIFY(label->isVisible() && slider->isVisible() && toggle->isVisible());
    QCOMPARE(toggle->toolTip(), u"连续播放"_s);
    QVERIFY(!toggle->icon().isNull());

    // Left to right: caption, volume, position, then the transport buttons
    // as they always were with the toggle in the gap before the power
    // button; nothing overlaps and all of it stays on the bar.
    auto *bar = f.showform->findChild<QWidget *>(u"sPanel7"_s);
    // Maps each control's rectangle into bar coordinates, since the volume controls sit in the bar
    // itself while the transport buttons sit in a panel inside it.
    const auto onBar = [bar](const QWidget *w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
    // The expected left-to-right order: caption, mute, volume slider, readout, then the transport
    // buttons with the toggle before the power button.
    QList<QRect> order = {onBar(f.showform->findChild<QLabel *>(u"sLabel1"_s)), onBar(button(f, "volumeMute")),
                          onBar(volumeSlider(f)), onBar(label)};
    for (const char *name : {"sSpeedButton1", "sSpeedButton2", "sSpeedButton3", "sSpeedButton6", "sSpeedButton4",
                             "sSpeedButton5", "sSpeedButton7", "continuousPlay", "sSpeedButton8"})
        order << onBar(button(f, name));
    // Each control's right edge must be strictly left of the next one's left edge.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QVERIFY2(order[i].right() < order[i + 1].left(), qPrintable(u"control %1 overlaps the next"_s.arg(i)));
    // The seek slider must lie between the volume slider and the first transport button.
    const QRect seek = onBar(slider);
    QVERIFY(seek.left() > onBar(volumeSlider(f)).right());
    QVERIFY(seek.right() < onBar(button(f, "sSpeedButton1")).left());
    for (const QRect &r : order + QList<QRect>{seek})
        QVERIFY(bar->rect().contains(r));
    // The added controls leave the old transport layout and the panel's right edge where the
    // layout test expects them.
    QCOMPARE(button(f, "sSpeedButton1")->geometry(), QRect(56, 6, 35, 35));
    QCOMPARE(f.showform->findChild<QWidget *>(u"sPanel1"_s)->geometry().right(), 845);
}

void tst_Player::positionReadout_data()
{
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("text");

    // 480 frames at 24 fps last 480 / 24 = 20 s, shown as 0:20; frame 120 is at 120 / 24 = 5 s,
    // shown as 0:05.
    QTest::newRow("24 fps") << 480 << 24.0 << 120 << u"帧 120 / 480 · 0:05 / 0:20"_s;
    // Frame 1 at 24 fps is 1 / 24 of a second, which is truncated to 0:00.
    QTest::newRow("first frame") << 480 << 24.0 << 1 << u"帧 1 / 480 · 0:00 / 0:20"_s;
    QTest::newRow("last frame") << 480 << 24.0 << 480 << u"帧 480 / 480 · 0:20 / 0:20"_s;
    // 1000 frames at 12.5 fps last 80 s (1:20); frame 100 is at 100 / 12.5 = 8 s (0:08).
    QTest::newRow("fractional rate") << 1000 << 12.5 << 100 << u"帧 100 / 1000 · 0:08 / 1:20"_s;
    // Frame 112 is at 112 / 12.5 = 8.96 s, which is truncated to 0:08 and not rounded up to 0:09.
    QTest::newRow("seconds are whole, not rounded") << 1000 << 12.5 << 112 << u"帧 112 / 1000 · 0:08 / 1:20"_s;
    // 90000 / 24 = 3750 s = 1:02:30; 100000 / 24 is 4166.67 s, truncated to 4166 s = 1:09:26. Past
    // an hour, hours lead.
    QTest::newRow("an hour and more") << 100000 << 24.0 << 90000 << u"帧 90000 / 100000 · 1:02:30 / 1:09:26"_s;
    // With a rate of 0 no time can be derived, so only the frame part appears.
    QTest::newRow("no frame rate") << 480 << 0.0 << 120 << u"帧 120 / 480"_s;
    // An empty timeline leaves the readout empty, and the slider checks below are skipped.
    QTest::newRow("no frames") << 0 << 24.0 << 1 << QString();
}

void tst_Player::positionReadout()
{
    QFETCH(int, totalFrames);
    QFETCH(double, frameRate);
    QFETCH(int, frame);
    QFETCH(QString, text);
    FormFixture f;
    showPlayer(f);
    QLabel *label = readout(f.showform);
    QVERIFY(label);
    QCOMPARE(label->text(), QString());

    // The readout stays empty until the timeline is known; after that each shown frame sets both
    // the text and the slider, whose maximum is the frame count.
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, totalFrames, frameRate);
    movie(f)->showFrame(frame);
    QCOMPARE(label->text(), text);
    if (totalFrames > 0) {
        QCOMPARE(seekSlider(f.showform)->value(), frame);
        QCOMPARE(seekSlider(f.showform)->maximum(), totalFrames);
    }
}

void tst_Player::sliderPerTimeline_data()
{
    QTest::addColumn<MovieControl::Timeline>("timeline");
    QTest::addColumn<int>("totalFrames");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("text");

    using T = MovieControl::Timeline;
    // Only a seekable timeline enables the slider, and it alone gets a readout at frame 1. Each
    // other kind sets a tooltip giving the reason and leaves the readout empty.
    QTest::newRow("seekable") << T::Seekable << 480 << true << u"播放进度"_s << u"帧 1 / 480 · 0:00 / 0:20"_s;
    QTest::newRow("ActionScript 3") << T::ActionScript3 << 480 << false << u"这个动画是 ActionScript 3 动画,无法定位"_s
                                    << QString();
    QTest::newRow("one frame") << T::OneFrame << 1 << false << u"这个动画只有一帧"_s << QString();
    QTest::newRow("unknown") << T::Unknown << 0 << false << u"这个动画无法定位"_s << QString();
}

// Only a seekable main timeline can be followed and sought; the others say why not.
void tst_Player::sliderPerTimeline()
{
    QFETCH(MovieControl::Timeline, timeline);
    QFETCH(int, totalFrames);
    QFETCH(bool, enabled);
    QFETCH(QString, tip);
    QFETCH(QString, text);
    FormFixture f;
    showPlayer(f);
    QSlider *slider = seekSlider(f.showform);
    QVERIFY(slider);
    // The slider is disabled before any timeline is reported.
    QVERIFY(!slider->isEnabled());

    movie(f)->tellTimeline(timeline, totalFrames, 24.0);
    QCOMPARE(slider->isEnabled(), enabled);
    QCOMPARE(slider->toolTip(), tip);
    QCOMPARE(readout(f.showform)->text(), text);
    // Frames of a timeline that cannot be sought move nothing.
    movie(f)->showFrame(1);
    QCOMPARE(readout(f.showform)->text(), text);

    // A click three quarters along the slider sends a Seek only when the slider is enabled.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    QCOMPARE(movie(f)->calls.filter(u"Seek"_s).isEmpty(), !enabled);
}

void tst_Player::seekKeepsPlayState_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("playing stays playing") << false << QStringList{u"Play"_s};
    QTest::newRow("paused stays paused") << true << QStringList();
}

// A click on the groove goes straight to the frame under the mouse, not a
// page step towards it, and the play state is what the button shows.
void tst_Player::seekKeepsPlayState()
{
    QFETCH(bool, paused);
    QFETCH(QStringList, after);
    FormFixture f;
    showPlayer(f);
    // Pausing first makes the row check that a seek on a paused movie leaves it paused, with no
    // Play call after the Seek.
    if (paused)
        button(f, "sSpeedButton3")->click();
    const int picture = button(f, "sSpeedButton3")->property("imageIndex").toInt();
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->showFrame(100);
    movie(f)->calls.clear();
    QSlider *slider = seekSlider(f.showform);
    QVERIFY(slider);

    // The click lands on the groove position for frame 360, far from the handle at frame 100. A
    // page step would land near 100, not within 8 frames of 360.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(grooveX(slider, 360), slider->height() / 2));
    // Eight frames of slack allow for pixel rounding, since a pixel on the groove can cover more
    // than one of the 480 frames.
    QVERIFY2(qAbs(slider->value() - 360) <= 8, qPrintable(QString::number(slider->value())));
    QCOMPARE(movie(f)->calls, QStringList{u"Seek %1"_s.arg(slider->value())} + after);
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), picture);
    // The second space-separated field of the readout is the current frame number; it must match
    // the frame sought.
    QCOMPARE(readout(f.showform)->text().section(u' ', 1, 1), QString::number(slider->value()));
}

// While the handle is held, the movie's own frames neither move it nor the
// readout; letting go seeks, and the frames take over again.
void tst_Player::dragHoldsTheHandle()
{
    FormFixture f;
    showPlayer(f);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->showFrame(100);
    movie(f)->calls.clear();
    QSlider *slider = seekSlider(f.showform);
    QVERIFY(slider);
    const int y = slider->height() / 2;

    // Pressing on the handle's centre grabs it without moving it, so the value stays at 100.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPart(slider, QStyle::SC_SliderHandle).center());
    QCOMPARE(slider->value(), 100);
    QTest::mouseMove(slider, QPoint(grooveX(slider, 240), y));
    QVERIFY(slider->isSliderDown());
    const int held = slider->value();
    QVERIFY2(qAbs(held - 240) <= 8, qPrintable(QString::number(held)));
    // A frame reported while the handle is held moves neither the slider nor the readout, and
    // sends nothing to the movie.
    movie(f)->showFrame(104);
    QCOMPARE(slider->value(), held);
    QCOMPARE(readout(f.showform)->text().section(u' ', 1, 1), QString::number(held));
    QVERIFY(movie(f)->calls.isEmpty());

    // Release seeks to the held frame and plays, the movie having been playing; later frames move
    // the slider again.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(grooveX(slider, 240), y));
    QCOMPARE(movie(f)->calls, (QStringList{u"Seek %1"_s.arg(held), u"Play"_s}));
    movie(f)->showFrame(held + 3);
    QCOMPARE(slider->value(), held + 3);
}

void tst_Player::newMovieResetsPosition()
{
    FormFixture f;
    showPlayer(f);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->showFrame(120);
    QSlider *slider = seekSlider(f.showform);
    QVERIFY(slider && slider->isEnabled());

    // A replacement clears the readout, disables the slider and returns it to its minimum.
    f.showform->replaceMovieControl();
    QCOMPARE(readout(f.showform)->text(), QString());
    QVERIFY(!slider->isEnabled());
    QCOMPARE(slider->value(), slider->minimum());
    // A frame before the timeline is known has nowhere to go.
    movie(f)->showFrame(7);
    QCOMPARE(readout(f.showform)->text(), QString());

    // 60 frames at 12 fps last 5 s, so frame 1 shows as 0:00 / 0:05, and the maximum becomes 60.
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 60, 12.0);
    QVERIFY(slider->isEnabled());
    QCOMPARE(slider->maximum(), 60);
    QCOMPARE(readout(f.showform)->text(), u"帧 1 / 60 · 0:00 / 0:05"_s);

    // After a movie that could not be sought, the next one can again.
    movie(f)->tellTimeline(MovieControl::Timeline::ActionScript3, 1, 24.0);
    f.showform->replaceMovieControl();
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 60, 12.0);
    QVERIFY(slider->isEnabled());
    QCOMPARE(slider->toolTip(), u"播放进度"_s);
}

// Continuous play can bring the next movie while the handle is held: the
// handle is let go, and letting the mouse go seeks nothing.
void tst_Player::newMovieWhileTheHandleIsHeld()
{
    FormFixture f;
    showPlayer(f);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->showFrame(100);
    QSlider *slider = seekSlider(f.showform);
    QVERIFY(slider);
    const int y = slider->height() / 2;
    // The handle is grabbed and dragged towards frame 240 before the replacement arrives.
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderPart(slider, QStyle::SC_SliderHandle).center());
    QTest::mouseMove(slider, QPoint(grooveX(slider, 240), y));
    QVERIFY(slider->isSliderDown());

    // Replacing the control releases the handle, so the mouse release that follows seeks nothing.
    // The slider then follows the new movie's frames.
    f.showform->replaceMovieControl();
    QVERIFY(!slider->isSliderDown());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(grooveX(slider, 240), y));
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->showFrame(50);
    QCOMPARE(slider->value(), 50);
    QCOMPARE(movie(f)->calls, QStringList());
}

// A page of the site that a movie opens shows in the main window's browser,
// once per movie however often the movie asks for it.
void tst_Player::movieLinksOpenInTheBrowser()
{
    FormFixture f;
    showPlayer(f);
    f.browser1->calls.clear();
    const QUrl page(u"http://site.test/more.html"_s);
    // The same page twice and a second page: the duplicate is dropped, and each new page navigates
    // once.
    movie(f)->openLink(page);
    movie(f)->openLink(page);
    movie(f)->openLink(QUrl(u"http://site.test/other.html"_s));
    // Flushes posted events so any queued navigation has run before the browser's calls are
    // checked.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.browser1->calls, (QStringList{u"Navigate http://site.test/more.html"_s,
                                             u"Navigate http://site.test/other.html"_s}));

    // The next movie asks afresh; a link from the one it replaced is dropped.
    QPointer<FakeMovieControl> old = movie(f);
    // The old control's link is raised before the replacement, and it must not reach the browser
    // once the control is replaced.
    old->openLink(QUrl(u"http://site.test/late.html"_s));
    f.showform->replaceMovieControl();
    movie(f)->openLink(page);
    QCoreApplication::sendPostedEvents();
    // A new control may ask for a page that an earlier movie already opened; that gives a third
    // call, the same page as the first.
    QCOMPARE(f.browser1->calls.size(), 3);
    QCOMPARE(f.browser1->calls.last(), u"Navigate http://site.test/more.html"_s);
    QVERIFY(f.errors.isEmpty());
}

void tst_Player::continuousPlay_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("fromPlaylist");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("goesOn");

    // Only a playlist movie, with the toggle on, advances on its end; a movie from anywhere else
    // does not, whatever is selected in the playlist.
    QTest::newRow("on: the next entry") << true << true << 0 << true;
    QTest::newRow("off: nothing") << false << true << 0 << false;
    // A movie from the tree, the search, the history or a page stays out of the playlist.
    QTest::newRow("on, not from the playlist: nothing") << true << false << 0 << false;
    QTest::newRow("on, not from the playlist, none selected: nothing") << true << false << -1 << false;
}

// Whether a movie's end goes on through the playlist; where it goes is
// playlistStepping's table.
void tst_Player::continuousPlay()
{
    QFETCH(bool, on);
    QFETCH(bool, fromPlaylist);
    QFETCH(int, selected);
    QFETCH(bool, goesOn);
    FormFixture f;
    f.lookup->movies = {{u"甲"_s, u"a.swf"_s}, {u"乙"_s, u"b.swf"_s}};
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->append({u"甲"_s, u"乙"_s});
    if (selected >= 0)
        playlist->setCurrentIndex(playlist->model()->index(selected, 0));
    QToolButton *toggle = continuous(f.showform);
    QVERIFY(toggle);
    // The toggle starts checked. Its picture is 22 when on and 23 when off.
    QVERIFY(toggle->isChecked());
    if (!on)
        toggle->click();
    QCOMPARE(toggle->isChecked(), on);
    QCOMPARE(toggle->property("imageIndex").toInt(), on ? 22 : 23);

    // Kept for every movie.
    f.showform->replaceMovieControl(Tshowform::MovieSource::Playlist);
    f.showform->replaceMovieControl(fromPlaylist ? Tshowform::MovieSource::Playlist
                                                 : Tshowform::MovieSource::Elsewhere);
    QCOMPARE(toggle->isChecked(), on);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->arriveAtEnd();
    QCoreApplication::sendPostedEvents();
    // An advance moves from the selected row to the next (0 to 1); otherwise the row stays as it
    // was, -1 included.
    QCOMPARE(playlist->currentIndex().row(), goesOn ? selected + 1 : selected);
    QCOMPARE(f.movies.created.size(), goesOn ? 3 : 2);
    // The advance looks up the next entry's movie in the catalogue and then closes the lookup.
    QCOMPARE(f.lookup->calls, goesOn ? (QStringList{u"movieOf 乙"_s, u"close"_s}) : QStringList());
}

// The next movie replaces the control that reported the end, through the
// main window's playlist, as a click on Next would.
void tst_Player::continuousPlayOpensTheNextMovie()
{
    FormFixture f;
    f.lookup->movies = {{u"甲"_s, u"a.swf"_s}, {u"乙"_s, u"b.swf"_s}};
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->append({u"甲"_s, u"乙"_s});
    playlist->setCurrentIndex(playlist->model()->index(0, 0));
    // The playlist's play button opens the selected entry in the player, which makes exactly one
    // control.
    f.find<QAbstractButton>("sSpeedButton2")->click();
    QCOMPARE(f.movies.created.size(), 1);
    QPointer<FakeMovieControl> first = movie(f);
    first->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    first->showFrame(480);

    first->arriveAtEnd();
    // The control that reported the end is destroyed once the event loop runs, so the test waits
    // for the pointer to clear.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(f.movies.created.size(), 2);
    // The next entry's movie is opened and played on a fresh control, whose readout starts empty.
    QCOMPARE(movie(f)->calls.mid(0, 2), (QStringList{u"Movie http://site.test/b.swf"_s, u"Play"_s}));
    QCOMPARE(playlist->currentIndex().row(), 1);
    QCOMPARE(readout(f.showform)->text(), QString());
    QVERIFY(f.errors.isEmpty());

    // The last entry's end stays where it is.
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->arriveAtEnd();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.movies.created.size(), 2);
}

void tst_Player::continuousPlayFollowsOnlyThePlaylist_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("moviesAfterEnd");
    // The expected control count doubles as the final playlist row: 2 leaves row 1, and 1 leaves
    // row 0.
    QTest::newRow("playlist's play button") << u"sSpeedButton2"_s << 2;
    QTest::newRow("history's direct play") << u"N18"_s << 1;
    QTest::newRow("a play link") << u"link"_s << 1;
}

// Every route plays the same title; only the playlist's goes on to the next entry.
void tst_Player::continuousPlayFollowsOnlyThePlaylist()
{
    QFETCH(QString, route);
    QFETCH(int, moviesAfterEnd);
    FormFixture f;
    f.lookup->movies = {{u"甲"_s, u"a.swf"_s}, {u"乙"_s, u"b.swf"_s}};
    // The link route finds the movie by the number in the page URL; it resolves to the same file
    // and title as the first playlist entry.
    f.lookup->linkedMovies = {{u"1001"_s, {u"a.swf"_s, u"甲"_s}}};
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->append({u"甲"_s, u"乙"_s});
    playlist->setCurrentIndex(playlist->model()->index(0, 0));
    auto *history = f.find<TitleListView>("sListBox1");
    history->titles()->append({u"甲"_s});
    history->setCurrentIndex(history->model()->index(0, 0));

    // "link" navigates the fixture's browser to a play page; a name starting with N is a
    // main-window action; anything else names a button.
    if (route == u"link"_s)
        QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/1001_play.html"_s));
    else if (route.startsWith(u'N'))
        f.mainform->findChild<QAction *>(route)->trigger();
    else
        f.find<QAbstractButton>(qPrintable(route))->click();
    QCOMPARE(f.movies.created.size(), 1);
    QCOMPARE(movie(f)->calls.first(), u"Movie http://site.test/a.swf"_s);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    movie(f)->arriveAtEnd();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.movies.created.size(), moviesAfterEnd);
    QCOMPARE(playlist->currentIndex().row(), moviesAfterEnd - 1);
    QVERIFY(f.errors.isEmpty());
}

void tst_Player::continuousPlayStopsAtAnEntryThatCannotPlay_data()
{
    QTest::addColumn<bool>("catalogueFails");
    QTest::newRow("no movie for the entry") << false;
    QTest::newRow("the catalogue fails") << true;
}

// A looping movie reaches its end again and again: one message, and the
// playlist stays on the entry that could not play.
void tst_Player::continuousPlayStopsAtAnEntryThatCannotPlay()
{
    QFETCH(bool, catalogueFails);
    FormFixture f;
    // The middle title 乙 is missing from the lookup, so advancing from 甲 reaches an entry with no
    // movie.
    f.lookup->movies = {{u"甲"_s, u"a.swf"_s}, {u"丙"_s, u"c.swf"_s}};
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->append({u"甲"_s, u"乙"_s, u"丙"_s});
    playlist->setCurrentIndex(playlist->model()->index(0, 0));
    f.find<QAbstractButton>("sSpeedButton2")->click();
    QPointer<FakeMovieControl> first = movie(f);
    first->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    // In the second row the lookup's movieOf fails outright instead.
    if (catalogueFails)
        f.lookup->failing = QStringList{u"movieOf"_s};

    // Three ends of the same looping movie, each followed by flushing posted events. All three
    // must leave one error message and no new control.
    for (int loop = 0; loop < 3; ++loop) {
        first->arriveAtEnd();
        QCoreApplication::sendPostedEvents();
    }
    // The looping movie's control is kept; the playlist rests on row 1, the entry that could not
    // play.
    QVERIFY(first);
    QCOMPARE(f.movies.created.size(), 1);
    QCOMPARE(playlist->currentIndex().row(), 1);
    QCOMPARE(f.errors.size(), 1);
    // The message carries the lookup's failure text, or the title that has no movie.
    QVERIFY2(f.errors.first().contains(catalogueFails ? f.lookup->failMessage : u"乙"_s), qPrintable(f.errors.first()));

    // The next movie goes on again.
    f.lookup->failing.clear();
    playlist->setCurrentIndex(playlist->model()->index(2, 0));
    f.find<QAbstractButton>("sSpeedButton2")->click();
    QCOMPARE(f.movies.created.size(), 2);
}

// The end is acted on once control is back in the event loop; by then the
// family may have moved on to another movie, whose end it is not.
void tst_Player::endOfAReplacedMovieIsIgnored()
{
    FormFixture f;
    f.lookup->movies = {{u"甲"_s, u"a.swf"_s}, {u"乙"_s, u"b.swf"_s}};
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->append({u"甲"_s, u"乙"_s});
    playlist->setCurrentIndex(playlist->model()->index(0, 0));
    f.showform->replaceMovieControl(Tshowform::MovieSource::Playlist);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);

    // The end is posted but not yet acted on; the replacement that follows makes it the end of a
    // movie that is no longer current.
    movie(f)->arriveAtEnd();
    f.showform->replaceMovieControl(Tshowform::MovieSource::Playlist);
    QCoreApplication::sendPostedEvents();
    // No lookup and no row change: the stale end is dropped when the posted events are flushed.
    QCOMPARE(f.lookup->calls, QStringList());
    QCOMPARE(playlist->currentIndex().row(), 0);
}

void tst_Player::positionControlsLeaveTheKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("seek slider") << u"seekSlider"_s;
    QTest::newRow("continuous play") << u"continuousPlay"_s;
}

// A click on the seek slider or the toggle must not take keyboard focus, so the arrows and Space
// still reach the player. The click must also leave the toggle's state and the slider's frame as
// the keys found them.
void tst_Player::positionControlsLeaveTheKeys()
{
    QFETCH(QString, control);
    FormFixture f;
    showPlayer(f);
    movie(f)->tellTimeline(MovieControl::Timeline::Seekable, 480, 24.0);
    auto *widget = f.showform->findChild<QWidget *>(control);
    QVERIFY(widget);
    // The click lands on the control's centre, a seek to the middle of the slider or a toggle of
    // continuous play; the values read after it are the baseline the keys must not change.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    QVERIFY(!widget->hasFocus());
    const int frame = seekSlider(f.showform)->value();
    const bool on = continuous(f.showform)->isChecked();
    movie(f)->calls.clear();

    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Left);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Right);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Space);
    // The arrows seek through the movie rather than move the slider, and Space pauses rather than
    // flipping the toggle.
    QCOMPARE(movie(f)->calls, (QStringList{u"Back"_s, u"Forward"_s, u"StopPlay"_s}));
    QCOMPARE(seekSlider(f.showform)->value(), frame);
    QCOMPARE(continuous(f.showform)->isChecked(), on);
}

QTEST_MAIN(tst_Player)
#include "tst_player.moc"
