// The player window on test doubles: layout, transport buttons, full screen
// and the program-wide shortcuts, driven through the window-system path.
#include "formfixture.h"

#include "core/error.h"
#include "doubles/fakeplaylist.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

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
    void failedControlLeavesLoadingPanel();
    void volumeControlsOnTheBar();
    void volumeCarriesToEveryMovie();
    void volumeControlsLeaveTheKeys();

private:
    static QToolButton *button(const FormFixture &f, const char *name)
    {
        return f.showform->findChild<QToolButton *>(QLatin1String(name));
    }
    static QSlider *volumeSlider(const FormFixture &f) { return f.showform->findChild<QSlider *>(u"volumeSlider"_s); }
    static FakeMovieControl *movie(const FormFixture &f) { return f.movies.created.last().data(); }
    static void showPlayer(FormFixture &f)
    {
        f.showform->replaceMovieControl();
        f.showform->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    }
};

void tst_Player::layout()
{
    FormFixture f;
    QCOMPARE(f.showform->windowTitle(), u"showform"_s);
    QCOMPARE(f.showform->size(), QSize(846, 687));
    QCOMPARE(f.showform->findChild<QLabel *>(u"sLabel1"_s)->text(), u"按一下回车键可以切换全屏"_s);
    QCOMPARE(f.showform->findChild<QLabel *>(u"sPanel2"_s)->text(), u"动画正在载入中,请稍候......."_s);
    const std::pair<const char *, int> lefts[] = {
        {"sSpeedButton1", 56}, {"sSpeedButton2", 97}, {"sSpeedButton3", 138}, {"sSpeedButton6", 178},
        {"sSpeedButton4", 219}, {"sSpeedButton5", 260}, {"sSpeedButton7", 301}, {"sSpeedButton8", 373},
    };
    for (const auto &[name, left] : lefts)
        QCOMPARE(button(f, name)->geometry(), QRect(left, 6, 35, 35));
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);

    showPlayer(f);
    QCOMPARE(f.showform->findChild<QWidget *>(u"sPanel7"_s)->height(), 47);
    QCOMPARE(movie(f)->widget()->size(), QSize(846, 640));
    QCOMPARE(f.showform->findChild<QWidget *>(u"sPanel1"_s)->geometry().right(), 845);
}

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

void tst_Player::transportButtons()
{
    FormFixture f;
    showPlayer(f);
    movie(f)->calls.clear();
    button(f, "sSpeedButton2")->click();
    button(f, "sSpeedButton4")->click();
    button(f, "sSpeedButton3")->click();
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    button(f, "sSpeedButton3")->click();
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 6);
    button(f, "sSpeedButton6")->click();
    QCOMPARE(button(f, "sSpeedButton3")->property("imageIndex").toInt(), 2);
    QCOMPARE(movie(f)->calls, (QStringList{u"Back"_s, u"Forward"_s, u"StopPlay"_s, u"Play"_s, u"Rewind"_s, u"Stop"_s}));
}

void tst_Player::playlistStepping_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("played");

    const QStringList three{u"甲"_s, u"乙"_s, u"丙"_s};
    QTest::newRow("previous, empty list") << QStringList() << -1 << "sSpeedButton1" << -1 << QStringList();
    QTest::newRow("previous with none selected") << three << -1 << "sSpeedButton1" << -1 << QStringList();
    QTest::newRow("previous on the first: none") << three << 0 << "sSpeedButton1" << -1 << QStringList();
    QTest::newRow("previous from the last") << three << 2 << "sSpeedButton1" << 1 << QStringList{u"乙"_s};
    QTest::newRow("next, empty list") << QStringList() << -1 << "sSpeedButton5" << -1 << QStringList();
    QTest::newRow("next with none selected: the first") << three << -1 << "sSpeedButton5" << 0 << QStringList{u"甲"_s};
    QTest::newRow("next from the middle") << three << 1 << "sSpeedButton5" << 2 << QStringList{u"丙"_s};
    QTest::newRow("next on the last") << three << 2 << "sSpeedButton5" << 2 << QStringList();
}

// The player alone, stepping through a playlist it knows only by the seam.
void tst_Player::playlistStepping()
{
    QFETCH(QStringList, titles);
    QFETCH(int, selected);
    QFETCH(QString, button);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, played);
    FakeMovieFactory movies;
    Tshowform player(movies, nullptr);
    FakePlaylist playlist(titles, selected);
    player.attachPlaylist(&playlist);

    player.findChild<QToolButton *>(button)->click();
    QCOMPARE(playlist.position, selectedAfter);
    QCOMPARE(playlist.played, played);
}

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

void tst_Player::fullScreenToggleAndRestore()
{
    FormFixture f;
    showPlayer(f);
    f.showform->move(40, 30);
    QTRY_COMPARE(f.showform->frameGeometry().topLeft(), QPoint(40, 30));
    const QRect before = f.showform->frameGeometry();

    button(f, "sSpeedButton7")->click();
    QVERIFY(!f.showform->windowed());
    QVERIFY(f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(f.showform->findChild<QWidget *>(u"sPanel7"_s)->isHidden());
    QTRY_COMPARE(f.showform->geometry(), QGuiApplication::primaryScreen()->geometry());
    QVERIFY(f.showform->isVisible());

    button(f, "sSpeedButton7")->click();
    QVERIFY(f.showform->windowed());
    QVERIFY(!f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!f.showform->findChild<QWidget *>(u"sPanel7"_s)->isHidden());
    QTRY_COMPARE(f.showform->frameGeometry(), before);
}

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
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
    QVERIFY(!f.showform->isVisible());
    QCOMPARE(f.showform->geometry(), before);
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Enter);
    QVERIFY(!f.showform->windowed());
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
    // Alt+Enter is a system key and passes untouched.
    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return, Qt::AltModifier);
    QVERIFY(f.showform->windowed());
}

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
    const auto dblClick = [&](QWidget *target) {
        const QPoint inWindow = target->mapTo(f.showform, target->rect().center());
        QTest::mouseDClick(f.showform->windowHandle(), Qt::LeftButton, {}, inWindow);
    };

    dblClick(movie(f)->widget());
    QVERIFY(!f.showform->windowed());
    dblClick(movie(f)->widget());
    QVERIFY(f.showform->windowed());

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
        QTimer::singleShot(0, &box, [&] { QTest::keyClick(box.windowHandle(), Qt::Key(key)); });
        QTimer::singleShot(5000, &box, &QMessageBox::reject);
        box.exec();
    }
    QTRY_VERIFY(!popup.isVisible() && !box.isVisible());
    QVERIFY(!f.showform->windowed());
    QVERIFY(f.showform->windowFlags().testFlag(Qt::FramelessWindowHint));

    QTest::keyClick(f.mainform->windowHandle(), Qt::Key_Return);
    QVERIFY(f.showform->windowed());
}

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
    QCOMPARE(movie(f)->calls, (QStringList{u"StopPlay"_s, u"Back"_s, u"Forward"_s, u"Play"_s}));
    QVERIFY(f.showform->windowed());
}

void tst_Player::failedControlLeavesLoadingPanel()
{
    FormFixture f;
    showPlayer(f);
    f.movies.failCreate = true;
    QVERIFY_THROWS_EXCEPTION(Error, f.showform->replaceMovieControl());
    QVERIFY(f.movies.created.first().isNull());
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
    QCOMPARE(movie(f)->volume, 100);

    QSlider *slider = volumeSlider(f);
    for (int i = 0; i < 7; ++i)
        slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(slider->value(), 30);
    QCOMPARE(movie(f)->volume, 30);
    f.showform->replaceMovieControl();
    QCOMPARE(movie(f)->volume, 30);

    auto *mute = button(f, "volumeMute");
    mute->click();
    QCOMPARE(movie(f)->volume, 0);
    QCOMPARE(mute->property("imageIndex").toInt(), 21);
    f.showform->replaceMovieControl();
    QCOMPARE(movie(f)->volume, 0);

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
    QTest::mouseClick(button(f, "volumeMute"), Qt::LeftButton);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(5, slider->height() / 2));
    const int level = slider->value();
    movie(f)->calls.clear();

    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Left);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Right);
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Space);
    QCOMPARE(slider->value(), level);
    QCOMPARE(movie(f)->calls, (QStringList{u"Back"_s, u"Forward"_s, u"StopPlay"_s}));
    QTest::keyClick(f.showform->windowHandle(), Qt::Key_Return);
    QVERIFY(!f.showform->windowed());
}

QTEST_MAIN(tst_Player)
#include "tst_player.moc"
