// The main window on test doubles: layout, menus, the fixed tree, site
// navigation, pop-ups and the close sequence.
#include "formfixture.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

// These tests build the main window through FormFixture, whose browser doubles record calls as
// text and whose errors list gathers the messages reported.
class tst_MainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtHomeWithoutFinalSlash();
    void layoutKeepsPanelAndBarOnResize();
    void toggleHidesAndRestoresPanel();
    void startState();
    void menus_data();
    void menus();
    void fixedTree();
    void siteButtons_data();
    void siteButtons();
    void historyButtonsFollowTheBrowser();
    void offlinePageShowsThePlaylist_data();
    void offlinePageShowsThePlaylist();
    void failingHistoryCallIsShown();
    void popUpsOpenInTheMainBrowser();
    void playLinksWithoutItemNumberAreCancelledQuietly();
    void failedPlayLinkIsShownAfterTheNavigation();
    void browsersFreedInTheirOwnCallbackOutliveIt_data();
    void browsersFreedInTheirOwnCallbackOutliveIt();
    void closeSavesHistoryAndFreesBrowsers();
    void failedCloseKeepsWindowOpenAndRetrySucceeds();
    void showLoadsHistory();
    void unreadableHistoryIsReportedAndWindowShows();
};

void tst_MainForm::startsAtHomeWithoutFinalSlash()
{
    // Building the window alone sends browser1 home. The address has no final slash, unlike the
    // sButton11 row in siteButtons, and the hidden browser3 gets no call.
    FormFixture f;
    QCOMPARE(f.browser1->calls, QStringList{u"Navigate http://site.test"_s});
    QVERIFY(f.browser3->calls.isEmpty());
    QCOMPARE(f.mainform->windowTitle(),
             u"Zirrabee儿歌大全  V2.5.6 家庭欢乐版           Zirrabee儿歌网荣誉出品(www.zirrabee.cn)"_s);
    QCOMPARE(f.showform->windowTitle(), u"showform"_s);
    QVERIFY(!f.showform->isVisible());
}

void tst_MainForm::layoutKeepsPanelAndBarOnResize()
{
    FormFixture f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    // sPanel1 keeps width 228 and the bar sPanel2 keeps height 38, while sPanel3 takes the rest.
    // At 900×600, for example, sPanel3 is 672×562.
    for (const QSize size : {QSize(1223, 774), QSize(900, 600), QSize(1600, 1000)}) {
        f.mainform->resize(size);
        // The resize can reach the platform window later, so the size is polled.
        QTRY_COMPARE(f.mainform->size(), size);
        QCOMPARE(f.find<QWidget>("sPanel1")->width(), 228);
        QCOMPARE(f.find<QWidget>("sPanel2")->height(), 38);
        QCOMPARE(f.find<QWidget>("sPanel2")->width(), size.width());
        QCOMPARE(f.find<QWidget>("sPanel3")->width(), size.width() - 228);
        QCOMPARE(f.find<QWidget>("sPanel3")->height(), size.height() - 38);
        // The toggle stays at the bar's right end.
        const QWidget *toggle = f.find<QWidget>("sButton2");
        // The column just past the toggle's right edge must be the window's last column, whatever
        // the width.
        QCOMPARE(toggle->mapTo(f.mainform.get(), QPoint(toggle->width(), 0)).x(), size.width() - 1);
    }
    f.mainform->resize(1223, 774);
    // At 1223×774, sPanel3 is 1223−228 = 995 wide and 774−38 = 736 high.
    QTRY_COMPARE(f.find<QWidget>("sPanel3")->size(), QSize(995, 736));
    QCOMPARE(f.find<QWidget>("sEdit1")->geometry(), QRect(8, 8, 146, 21));
    QCOMPARE(f.find<QWidget>("sButton1")->geometry(), QRect(156, 6, 58, 25));
    QCOMPARE(f.find<QWidget>("sSpeedButton6")->geometry(), QRect(160, 6, 30, 29));
    // sPanel9 and sPanel8 sit side by side: 582+135 = 717, and 717+278 = 995, the width of sPanel3
    // at this size.
    QCOMPARE(f.find<QWidget>("sPanel9")->geometry(), QRect(582, 0, 135, 36));
    QCOMPARE(f.find<QWidget>("sPanel8")->geometry(), QRect(717, 0, 278, 36));
    QCOMPARE(f.find<QWidget>("sButton10")->geometry(), QRect(175, 0, 101, 36));
}

void tst_MainForm::toggleHidesAndRestoresPanel()
{
    FormFixture f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *tabs = f.find<QTabWidget>("sPageControl1");
    auto *playlist = f.find<TitleListView>("sListBox4");
    // The playlist gets two titles, row 1 is selected and tab 1 is chosen, so that the second
    // toggle can be shown to keep them.
    playlist->titles()->append({u"甲"_s, u"乙"_s});
    playlist->setCurrentIndex(playlist->model()->index(1, 0));
    tabs->setCurrentIndex(1);
    auto *toggle = f.find<QPushButton>("sButton2");

    toggle->click();
    QCOMPARE(toggle->text(), u"显示列表"_s);
    // With the list hidden, sPanel3 widens to the full window, while the toggle stays visible on
    // the bar.
    QTRY_COMPARE(f.find<QWidget>("sPanel3")->width(), f.mainform->width());
    QVERIFY(!f.find<QWidget>("sPanel1")->isVisible());
    QVERIFY(toggle->isVisible());

    toggle->click();
    QCOMPARE(toggle->text(), u"关闭列表"_s);
    // The second click restores the 228-pixel panel and leaves the tab, the rows and the selection
    // as they were.
    QTRY_COMPARE(f.find<QWidget>("sPanel3")->width(), f.mainform->width() - 228);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(playlist->model()->rowCount(), 2);
    QCOMPARE(playlist->currentIndex().row(), 1);
}

void tst_MainForm::startState()
{
    FormFixture f;
    auto *tabs = f.find<QTabWidget>("sPageControl1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), u"在线资源"_s);
    QCOMPARE(tabs->tabText(1), u"播放列表"_s);
    QCOMPARE(tabs->tabText(2), u"已播列表"_s);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(f.find<QTabWidget>("sPageControl2")->tabText(0), u"浏览"_s);
    // The search results list starts hidden and only appears once a search is run.
    QVERIFY(f.find<TitleListView>("sListBox3")->isHidden());
    QVERIFY(f.find<QWidget>("WebBrowser3")->isHidden());
    // browser3 is parked off screen at x = −300 besides being hidden.
    QCOMPARE(f.find<QWidget>("WebBrowser3")->geometry(), QRect(-300, 187, 76, 38));
    QCOMPARE(f.find<QLabel>("sLabel3")->text(), u"点击网页,也可以直接播放"_s);
    QVERIFY(f.find<QPushButton>("sButton7")->isEnabled());
    QVERIFY(f.find<QPushButton>("sButton8")->isEnabled());
    QVERIFY(!f.find<QToolButton>("sSpeedButton2")->icon().isNull());
    QVERIFY(!f.find<QPushButton>("sButton9")->icon().isNull());
}

void tst_MainForm::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");

    // Items are written as "objectName text", and separators use "-" in place of text.
    QTest::newRow("history") << u"PopupMenu1"_s << QStringList{u"N1 显示详情"_s, u"N19 -"_s, u"N18 直接播放"_s, u"N4 -"_s, u"N2 删除"_s, u"N3 -"_s, u"N5 清空"_s,
                                                           u"historyKeepLine -"_s, u"keepHistoryTitle 保存到本机"_s, u"forgetHistoryTitle 不再保存"_s};
    QTest::newRow("tree") << u"PopupMenu2"_s << QStringList{u"N6 显示详情"_s, u"N10 -"_s, u"N11 直接播放"_s, u"N7 -"_s, u"N8 加入播放列表"_s, u"N9 -"_s};
    QTest::newRow("playlist") << u"PopupMenu3"_s << QStringList{u"N14 显示详情"_s, u"N13 -"_s, u"N12 直接播放"_s, u"N15 -"_s, u"N16 删除"_s, u"N17 -"_s, u"N20 清空"_s,
                                                             u"playlistKeepLine -"_s, u"keepPlaylistTitle 保存到本机"_s, u"forgetPlaylistTitle 不再保存"_s};
    QTest::newRow("talent show") << u"PopupMenu6"_s << QStringList{u"N26 舞蹈"_s, u"N27 声乐"_s, u"N28 乐器"_s, u"N29 绘画"_s, u"N30 运动"_s};
}

void tst_MainForm::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    FormFixture f;
    auto *popup = f.mainform->findChild<QMenu *>(menu);
    QVERIFY(popup);
    QStringList actual;
    // Each action, separators included, is listed in menu order, so a missing, extra or moved item
    // fails the compare.
    for (const QAction *action : popup->actions())
        actual.append(action->objectName() + u' ' + (action->isSeparator() ? u"-"_s : action->text()));
    QCOMPARE(actual, items);
    // The trailing separator of the tree's menu is never drawn.
    QVERIFY(popup->separatorsCollapsible());
}

void tst_MainForm::fixedTree()
{
    FormFixture f;
    auto *tree = f.find<QTreeView>("sTreeView1");
    const QAbstractItemModel *nodes = tree->model();
    // There are four groups of 4, 7, 10 and 4 children. The two checks below read the last child
    // of group 1 (index 6) and of group 3 (index 3), and every group starts collapsed.
    QCOMPARE(nodes->rowCount(), 4);
    const QStringList groups{u"听儿歌"_s, u"儿童故事"_s, u"学知识"_s, u"儿童游戏"_s};
    const QList<int> sizes{4, 7, 10, 4};
    for (int i = 0; i < 4; ++i) {
        const QModelIndex group = nodes->index(i, 0);
        QCOMPARE(group.data().toString(), groups.at(i));
        QCOMPARE(nodes->rowCount(group), sizes.at(i));
        QVERIFY(!tree->isExpanded(group));
    }
    QCOMPARE(nodes->index(6, 0, nodes->index(1, 0)).data().toString(), u"三国演义"_s);
    QCOMPARE(nodes->index(3, 0, nodes->index(3, 0)).data().toString(), u"语文游戏"_s);
    QCOMPARE(tree->indentation(), 33);
}

void tst_MainForm::siteButtons_data()
{
    // control names either a button or one of the talent menu's QAction items, N26 to N30.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("address");

    QTest::newRow("首页") << u"sButton11"_s << u"http://site.test/"_s;
    QTest::newRow("最新") << u"sButton3"_s << u"http://site.test/s/n180.html"_s;
    QTest::newRow("热门") << u"sButton5"_s << u"http://site.test/s/h180.html"_s;
    // The path of this button's page has a capital letter where the other list pages use lower
    // case.
    QTest::newRow("推荐, capital T") << u"sButton6"_s << u"http://site.test/s/T180.html"_s;
    QTest::newRow("才艺展示") << u"sButton10"_s << u"http://site.test/caiyizhanshi/"_s;
    QTest::newRow("舞蹈") << u"N26"_s << u"http://site.test/caiyizhanshi/wudao/"_s;
    QTest::newRow("声乐") << u"N27"_s << u"http://site.test/caiyizhanshi/shengle/"_s;
    QTest::newRow("乐器") << u"N28"_s << u"http://site.test/caiyizhanshi/leqi/"_s;
    QTest::newRow("绘画") << u"N29"_s << u"http://site.test/caiyizhanshi/huihua/"_s;
    QTest::newRow("运动") << u"N30"_s << u"http://site.test/caiyizhanshi/yundong/"_s;
    QTest::newRow("about") << u"sSpeedButton1"_s << u"http://site.test/info/about.html"_s;
}

void tst_MainForm::siteButtons()
{
    QFETCH(QString, control);
    QFETCH(QString, address);
    FormFixture f;
    // The home navigation made at construction is dropped so that only the click's call is left.
    f.browser1->calls.clear();
    // A name that matches no button is taken as an action and triggered.
    if (auto *button = f.mainform->findChild<QAbstractButton *>(control))
        button->click();
    else
        f.mainform->findChild<QAction *>(control)->trigger();
    QCOMPARE(f.browser1->calls, QStringList{u"Navigate "_s + address});
}

void tst_MainForm::offlinePageShowsThePlaylist_data()
{
    QTest::addColumn<bool>("listClosed");

    QTest::newRow("list shown") << false;
    QTest::newRow("list closed") << true;
}

// The page shown while the site cannot be reached asks for the playlist: its tab comes up,
// with the list panel if it was closed.
void tst_MainForm::offlinePageShowsThePlaylist()
{
    QFETCH(bool, listClosed);

    FormFixture f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *tabs = f.find<QTabWidget>("sPageControl1");
    // Closing the list first forces the signal to bring back the panel as well as the tab.
    if (listClosed)
        f.find<QPushButton>("sButton2")->click();
    QCOMPARE(tabs->currentWidget()->objectName(), u"sTabSheet1"_s);

    // The signal is emitted directly, standing for the request from the offline page.
    Q_EMIT f.browser1->offlinePlaylistWanted();
    QCOMPARE(tabs->currentWidget()->objectName(), u"sTabSheet3"_s);
    QVERIFY(f.find<QWidget>("sPanel1")->isVisible());
    QCOMPARE(f.find<QPushButton>("sButton2")->text(), u"关闭列表"_s);
    QVERIFY(f.errors.isEmpty());
}

void tst_MainForm::historyButtonsFollowTheBrowser()
{
    FormFixture f;
    auto *back = f.find<QPushButton>("sButton7");
    auto *forward = f.find<QPushButton>("sButton8");
    // simulateCommandState(command, enabled) sets one button per command. As traced here, 2 drives
    // back, 1 drives forward, and 3 changes neither.
    f.browser1->simulateCommandState(2, false);
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());
    f.browser1->simulateCommandState(1, false);
    QVERIFY(!forward->isEnabled());
    f.browser1->simulateCommandState(2, true);
    QVERIFY(back->isEnabled());
    f.browser1->simulateCommandState(3, true);
    QVERIFY(!forward->isEnabled());

    f.browser1->calls.clear();
    back->click();
    // The last state left forward disabled, and click() does nothing on a disabled button, so it
    // is enabled by hand.
    forward->setEnabled(true);
    forward->click();
    f.find<QPushButton>("sButton9")->click();
    QCOMPARE(f.browser1->calls, (QStringList{u"GoBack"_s, u"GoForward"_s, u"Refresh"_s}));
}

void tst_MainForm::failingHistoryCallIsShown()
{
    FormFixture f;
    // With historyFails set, GoBack fails. Exactly one message must be reported, under the
    // application's short title.
    f.browser1->historyFails = true;
    f.find<QPushButton>("sButton7")->click();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.errorTitles.first(), u"Zirrabee儿歌大全"_s);
}

void tst_MainForm::popUpsOpenInTheMainBrowser()
{
    FormFixture f;
    // A new window asked for by a page is served by browser3.
    QCOMPARE(f.browser1->simulateNewWindow(), static_cast<BrowserControl *>(f.browser3.data()));
    f.browser1->calls.clear();
    // Each address browser3 is asked to open, including script and blank ones, is cancelled there
    // and opened again by browser1. takeLast keeps the list empty for the final check.
    for (const QString &address : {u"http://site.test/info/about.html"_s, u"javascript:alert(1)"_s, u"about:blank"_s}) {
        QVERIFY(f.browser3->simulateNavigation(address));
        QCOMPARE(f.browser1->calls.takeLast(), u"Navigate "_s + address);
    }
    QVERIFY(f.browser3->calls.isEmpty());
}

void tst_MainForm::playLinksWithoutItemNumberAreCancelledQuietly()
{
    FormFixture f;
    // Not a play link: the page loads and the catalogue is not asked.
    QVERIFY(!f.browser1->simulateNavigation(u"http://site.test/x/1234_play.html?x=1"_s));
    // A play link without a usable number: cancelled, nothing else.
    QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/abc_play.html"_s));
    // A 30-digit number is dropped just as quietly as letters are.
    QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/"_s + QString(30, u'7') + u"_play.html"_s));
    // Pending events are run so that an error that had been put off would show up before the
    // checks.
    QCoreApplication::processEvents();
    QVERIFY(f.errors.isEmpty());
    QVERIFY(f.movies.created.isEmpty());
}

// A play link with a number asks the catalogue, here failing. The box says
// why, but only once the engine's call has returned, and the navigation stays
// cancelled.
void tst_MainForm::failedPlayLinkIsShownAfterTheNavigation()
{
    FormFixture f;
    // The lookup double fails only the calls listed here.
    f.lookup->failing = QStringList{u"movieById"_s};
    qsizetype shownDuringCall = -1;
    // This lambda is connected after the window's own handler, so it runs inside the same
    // emission, while the engine's call is still in progress.
    connect(f.browser1, &BrowserControl::BeforeNavigate2, f.browser1, [&] { shownDuringCall = f.errors.size(); });
    QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/1234_play.html"_s));
    QCOMPARE(shownDuringCall, 0);
    QVERIFY(f.errors.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(f.errors.size(), 1);
    // A second pass of the event loop must not report the failure again.
    QCoreApplication::processEvents();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.movies.created.isEmpty());
}

void tst_MainForm::browsersFreedInTheirOwnCallbackOutliveIt_data()
{
    QTest::addColumn<bool>("destroyWindow");

    QTest::newRow("window closed") << false;
    QTest::newRow("window destroyed") << true;
}

// A close started from inside a navigation callback (a handler, a shutdown
// signal) must not free the page whose call is still running.
void tst_MainForm::browsersFreedInTheirOwnCallbackOutliveIt()
{
    QFETCH(bool, destroyWindow);
    FormFixture f;
    f.mainform->show();
    bool aliveInCall = false;
    // Closing or destroying the window from inside the page's own callback must leave both
    // browsers alive until that callback returns.
    connect(f.browser1, &BrowserControl::BeforeNavigate2, f.browser1, [&] {
        if (destroyWindow)
            f.mainform.reset();
        else
            QVERIFY(f.mainform->close());
        aliveInCall = !f.browser1.isNull() && !f.browser3.isNull();
    });
    f.browser1->simulateNavigation(u"http://site.test/a.html"_s);
    QVERIFY(aliveInCall);
    // The browsers are freed only once the event loop runs again after the callback, so the check
    // is polled.
    QTRY_VERIFY(f.browser1.isNull());
    QVERIFY(f.browser3.isNull());
    QVERIFY(f.errors.isEmpty());
}

void tst_MainForm::closeSavesHistoryAndFreesBrowsers()
{
    FormFixture f;
    f.mainform->show();
    // close() returns true once the history is saved.
    QVERIFY(f.mainform->close());
    QVERIFY(!f.mainform->isVisible());
    QTRY_VERIFY(f.browser1.isNull());
    QVERIFY(f.browser3.isNull());
    QFile history(f.folder.filePath(u"listview.dat"_s));
    QVERIFY(history.exists());
    // With an empty history, the file is still written, with zero bytes.
    QCOMPARE(history.size(), 0);
    QVERIFY(f.errors.isEmpty());
}

void tst_MainForm::failedCloseKeepsWindowOpenAndRetrySucceeds()
{
    // A folder whose place is taken by a plain file cannot receive the
    // history, whoever runs the test (root ignores permission bits).
    QTemporaryDir base;
    const QString blocked = base.filePath(u"folder"_s);
    QFile placeholder(blocked);
    QVERIFY(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();

    FormFixture f(blocked);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    // Adding one title gives the save something to write.
    f.find<TitleListView>("sListBox1")->titles()->append(u"两只老虎"_s);

    // A failed save refuses the close, keeps the window and both browsers, and reports one message
    // naming the file.
    QVERIFY(!f.mainform->close());
    QVERIFY(f.mainform->isVisible());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(blocked + u"/listview.dat"_s), qPrintable(f.errors.first()));
    QVERIFY(!f.browser1.isNull());
    QVERIFY(!f.browser3.isNull());
    // Still usable.
    f.browser1->calls.clear();
    f.find<QPushButton>("sButton3")->click();
    QCOMPARE(f.browser1->calls.size(), 1);

    // The file is replaced by a real folder, and the same window then closes normally.
    QVERIFY(QFile::remove(blocked));
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(f.mainform->close());
    QTRY_VERIFY(f.browser1.isNull());
    QFile history(blocked + u"/listview.dat"_s);
    QVERIFY(history.open(QIODevice::ReadOnly));
    // The saved file holds the one title as these bytes, ending in CR LF.
    QCOMPARE(history.readAll(), QByteArray("\xC1\xBD\xD6\xBB\xC0\xCF\xBB\xA2\r\n"));
}

void tst_MainForm::showLoadsHistory()
{
    QTemporaryDir folder;
    QFile history(folder.filePath(u"listview.dat"_s));
    QVERIFY(history.open(QIODevice::WriteOnly));
    // The file starts with extra bytes before the first title. The compare of row 0 below shows
    // that they do not end up in the title.
    history.write("\xEF\xBB\xBF" "小星星\r\n拔萝卜\r\n");
    history.close();

    FormFixture f(folder.path());
    auto *list = f.find<TitleListView>("sListBox1");
    // A title added before show() must be replaced by the file's contents, not kept in front of
    // them.
    list->titles()->append(u"旧的"_s);
    f.mainform->show();
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->model()->index(0, 0).data().toString(), u"小星星"_s);
    QCOMPARE(list->model()->index(1, 0).data().toString(), u"拔萝卜"_s);
    // Loading the history selects no row.
    QCOMPARE(list->currentIndex().row(), -1);
    QVERIFY(f.errors.isEmpty());
}

void tst_MainForm::unreadableHistoryIsReportedAndWindowShows()
{
    QTemporaryDir folder;
    // A folder with the history's name cannot be read as a file. The window must still appear,
    // with one message naming that path and an empty list.
    QVERIFY(QDir(folder.path()).mkdir(u"listview.dat"_s));
    FormFixture f(folder.path());
    f.mainform->show();
    QVERIFY(f.mainform->isVisible());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors.first().contains(folder.filePath(u"listview.dat"_s)), qPrintable(f.errors.first()));
    QCOMPARE(f.find<TitleListView>("sListBox1")->model()->rowCount(), 0);
}

QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
