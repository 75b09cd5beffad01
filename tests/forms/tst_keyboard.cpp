// Both windows without a mouse: each key on the tree, the lists and the search reaches the
// handler its click, double-click or menu reaches, and Tab goes through every control in the
// order they stand.
#include "formfixture.h"
#include "core/titlelistmodel.h"
#include "core/titletreemodel.h"
#include "forms/main/titlelistview.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The titles a list view shows, read from its model rather than from what is drawn.
QStringList texts(const TitleListView *list)
{
    return list->titles()->titles();
}

// The tree's node at a path of captions, "听儿歌/中文儿歌".
QModelIndex node(const QTreeView *tree, const QString &path)
{
    // Each caption is matched exactly among the children of the node found so far. "听儿歌/中文儿歌"
    // finds "听儿歌" at the top, then "中文儿歌" under it. Any caption not found gives an invalid index.
    QModelIndex at;
    for (const QString &caption : path.split(u'/')) {
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0, at), Qt::DisplayRole, caption, 1,
                                                           Qt::MatchExactly);
        if (found.isEmpty())
            return {};
        at = found.first();
    }
    return at;
}

// Each key of the sequence as the window system delivers it: to the window, then its focus widget.
void press(QWidget *window, const QString &keys)
{
    // PortableText reads "Right, Down, Down, Return" as four separate keys. A QKeySequence holds
    // at most four, so that row uses the whole sequence.
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    for (int i = 0; i < sequence.count(); ++i)
        QTest::keyClick(window->windowHandle(), sequence[i].key(), sequence[i].keyboardModifiers());
}

QStringList focusOrder(QWidget *window, QWidget *first, const QSet<QString> &names)
{
    // Focus starts on the first listed widget, and each Tab is recorded until focus comes back to
    // it. Widgets outside names, such as inner parts of a control, are passed over. The 60 presses
    // bound the walk if focus never returns; the extra or missing names then fail the comparison.
    first->setFocus(Qt::TabFocusReason);
    QStringList order{first->objectName()};
    for (int i = 0; i < 60; ++i) {
        press(window, u"Tab"_s);
        QWidget *focus = QApplication::focusWidget();
        if (focus == first)
            break;
        if (focus && names.contains(focus->objectName()))
            order.append(focus->objectName());
    }
    return order;
}

} // namespace

class tst_Keyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void talentShowMenuOpensByKey();
    void tabOrder_data();
    void tabOrder();
    void tabLeavesTheMovie_data();
    void tabLeavesTheMovie();
    void spacePressesTheButtonTabReached();
};

void tst_Keyboard::keys_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("playlist");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expanded");
    QTest::addColumn<int>("movies");

    // The fixed playlist and history that every row starts from. The expected columns are these,
    // changed only where a key changes them.
    const QStringList playlist{u"A"_s, u"B"_s, u"C"_s};
    const QStringList history{u"X"_s, u"Y"_s, u"Z"_s};
    const QStringList none;
    // showTiger is the pair of lookups that showing the page of 两只老虎 makes. titleShown is the two
    // tree nodes open above that title.
    const QString title = u"听儿歌/中文儿歌/两只老虎"_s;
    const QStringList showTiger{u"detailOf 两只老虎"_s, u"classNameOf 1"_s};
    const QStringList titleShown{u"听儿歌"_s, u"听儿歌/中文儿歌"_s};

    // target, row the keyboard is on ("" for none: Tab leaves the first row current), keys,
    // then what follows: lookups, the playlist, the history, the menu open, the nodes open, movies.
    QTest::newRow("tree: Enter opens a group") << "sTreeView1" << "听儿歌" << "Return" << none << playlist
                                               << history << "" << QStringList{u"听儿歌"_s} << 0;
    // The arrows open "听儿歌" and reach its second child, whose titles are fetched once on Enter.
    QTest::newRow("tree: arrows to a category, Enter fills and opens it")
        << "sTreeView1" << "听儿歌" << "Right, Down, Down, Return" << QStringList{u"titlesOfClass 英文儿歌"_s}
        << playlist << history << "" << QStringList{u"听儿歌"_s, u"听儿歌/英文儿歌"_s} << 0;
    QTest::newRow("tree: keypad Enter as Enter") << "sTreeView1" << "儿童故事" << "Num+Enter" << none << playlist
                                                 << history << "" << QStringList{u"儿童故事"_s} << 0;
    // Enter on the title looks it up as a class first, then asks for its detail and class name.
    QTest::newRow("tree: Enter on a title shows its page, as a double-click")
        << "sTreeView1" << title << "Return" << QStringList{u"titlesOfClass 两只老虎"_s} + showTiger << playlist
        << history << "" << titleShown << 0;
    QTest::newRow("tree: Menu key opens the tree's menu") << "sTreeView1" << title << "Menu" << none << playlist
                                                          << history << "PopupMenu2" << titleShown << 0;
    QTest::newRow("tree: Shift+F10 opens the tree's menu") << "sTreeView1" << title << "Shift+F10" << none << playlist
                                                           << history << "PopupMenu2" << titleShown << 0;
    QTest::newRow("search: Enter searches") << "sEdit1" << "小" << "Return" << QStringList{u"titlesLike 小"_s}
                                            << playlist << history << "" << none << 0;
    QTest::newRow("search results: Enter shows the page and remembers it")
        << "sListBox3" << "两只老虎" << "Return" << showTiger << playlist << history + QStringList{u"两只老虎"_s} << ""
        << none << 0;
    // Playing asks for the movie's address, then closes the lookup. The title joins the history,
    // and exactly one movie control is made.
    QTest::newRow("playlist: Enter plays") << "sListBox4" << "B" << "Return"
                                           << QStringList{u"movieOf B"_s, u"close"_s} << playlist
                                           << history + QStringList{u"B"_s} << "" << none << 1;
    QTest::newRow("playlist: Delete") << "sListBox4" << "B" << "Delete" << none << QStringList{u"A"_s, u"C"_s}
                                      << history << "" << none << 0;
    QTest::newRow("playlist: Ctrl+Up moves up") << "sListBox4" << "B" << "Ctrl+Up" << none
                                                << QStringList{u"B"_s, u"A"_s, u"C"_s} << history << "" << none << 0;
    QTest::newRow("playlist: Ctrl+Down moves down") << "sListBox4" << "B" << "Ctrl+Down" << none
                                                    << QStringList{u"A"_s, u"C"_s, u"B"_s} << history << "" << none << 0;
    QTest::newRow("playlist: Menu key opens its menu") << "sListBox4" << "B" << "Menu" << none << playlist << history
                                                       << "PopupMenu3" << none << 0;
    // No row is made current here. Focus arriving by Tab leaves the first row current, so Enter
    // plays "A".
    QTest::newRow("playlist: Tab in, Enter plays the first row")
        << "sListBox4" << "" << "Return" << QStringList{u"movieOf A"_s, u"close"_s} << playlist
        << history + QStringList{u"A"_s} << "" << none << 1;
    QTest::newRow("history: Enter plays") << "sListBox1" << "Y" << "Return" << QStringList{u"movieOf Y"_s, u"close"_s}
                                          << playlist << history + QStringList{u"Y"_s} << "" << none << 1;
    QTest::newRow("history: Delete") << "sListBox1" << "Y" << "Delete" << none << playlist
                                     << QStringList{u"X"_s, u"Z"_s} << "" << none << 0;
    QTest::newRow("history: Shift+F10 opens its menu") << "sListBox1" << "Y" << "Shift+F10" << none << playlist
                                                       << history << "PopupMenu1" << none << 0;
    // The history has no move keys of its own; Ctrl+Up leaves its order unchanged.
    QTest::newRow("history: Ctrl+Up is the list's own") << "sListBox1" << "Y" << "Ctrl+Up" << none << playlist
                                                        << history << "" << none << 0;
}

void tst_Keyboard::keys()
{
    QFETCH(QString, target);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, playlist);
    QFETCH(QStringList, history);
    QFETCH(QString, menu);
    QFETCH(QStringList, expanded);
    QFETCH(int, movies);

    FormFixture f;
    f.lookup->classes = {{u"英文儿歌"_s, {u"Twinkle"_s}}};
    // The row of 两只老虎 carries "100" and "1". These reappear as the "classNameOf 1" lookup and as
    // the page "100.html" the browser is sent to.
    f.lookup->details = {{u"两只老虎"_s, {u"100"_s, u"1"_s}}};
    f.lookup->classNames = {{u"1"_s, u"中文儿歌"_s}};
    f.lookup->movies = {{u"B"_s, u"b.swf"_s}, {u"A"_s, u"a.swf"_s}, {u"Y"_s, u"y.swf"_s}};
    f.lookup->searches = {{u"小"_s, {u"小星星"_s}}};
    auto *tree = f.find<QTreeView>("sTreeView1");
    // The tree starts with groups and categories only; this adds a title leaf under "听儿歌/中文儿歌" for
    // the rows that act on a title.
    static_cast<TitleTreeModel *>(tree->model())->append(node(tree, u"听儿歌/中文儿歌"_s), {u"两只老虎"_s});
    auto *playlistBox = f.find<TitleListView>("sListBox4");
    auto *historyBox = f.find<TitleListView>("sListBox1");
    auto *results = f.find<TitleListView>("sListBox3");
    playlistBox->titles()->setTitles({u"A"_s, u"B"_s, u"C"_s});
    results->titles()->setTitles({u"两只老虎"_s});
    // The search results are shown only for their own row. Other rows start as if no search had
    // been made, and the search row checks that searching shows them.
    results->setVisible(target == u"sListBox3");

    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.mainform.get()));
    // The history comes with the first show.
    historyBox->titles()->setTitles({u"X"_s, u"Y"_s, u"Z"_s});
    auto *tabs = f.find<QTabWidget>("sPageControl1");
    // The playlist is on page 1 and the history on page 2; every other target is on page 0. The
    // target must be on the current page to take focus.
    tabs->setCurrentIndex(target == u"sListBox4" ? 1 : target == u"sListBox1" ? 2 : 0);

    auto *widget = f.find<QWidget>(target.toLatin1().constData());
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(start);
    } else if (!start.isEmpty()) {
        // Tree rows find their start by path. List rows take the first item whose text matches
        // start; a missing one gives an invalid index, which the next check rejects.
        auto *view = static_cast<QAbstractItemView *>(widget);
        const QModelIndex at = view == tree ? node(tree, start) : view->model()->match(view->model()->index(0, 0),
                                                                                      Qt::DisplayRole, start).value(0);
        QVERIFY(at.isValid());
        // For a tree node, every ancestor is opened so the current row is visible. For a list item
        // the parent is invalid, and the loop does nothing.
        for (QModelIndex above = at.parent(); above.isValid(); above = above.parent())
            tree->expand(above);
        view->setCurrentIndex(at);
    }
    // The Tab reason matters for the "Tab in" row, where no current row was set.
    widget->setFocus(Qt::TabFocusReason);
    // This drops the home page the first show navigated to, so only addresses the keys cause are
    // compared.
    f.browser1->calls.clear();

    press(f.mainform.get(), keys);
    // A context menu opened by the keys is still up here. It is named and then closed so it cannot
    // grab the checks' or the next row's input.
    QWidget *popup = QApplication::activePopupWidget();
    QCOMPARE(popup ? popup->objectName() : QString(), menu);
    if (popup)
        popup->close();
    QCOMPARE(f.lookup->calls, calls);
    QCOMPARE(texts(playlistBox), playlist);
    QCOMPARE(texts(historyBox), history);
    // Each of the four nodes must be open exactly when listed, so a key that opens an extra node
    // also fails.
    for (const QString &path : {u"听儿歌"_s, u"儿童故事"_s, u"听儿歌/中文儿歌"_s, u"听儿歌/英文儿歌"_s})
        QCOMPARE(tree->isExpanded(node(tree, path)), expanded.contains(path));
    QCOMPARE(f.movies.created.size(), movies);
    if (calls.contains(u"titlesLike 小"_s))
        QVERIFY(results->isVisible());
    if (calls.contains(u"detailOf 两只老虎"_s))
        QCOMPARE(f.browser1->calls, QStringList{u"Navigate http://site.test/tingerge/zhongwenerge/100.html"_s});
    // Any error box raised during the keys fails the row with its text.
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

// The menu button's drop-down opens by Down, as a combo box's does.
void tst_Keyboard::talentShowMenuOpensByKey()
{
    FormFixture f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.mainform.get()));
    f.find<QToolButton>("sButton10")->setFocus(Qt::TabFocusReason);
    QString opened;
    // The drop-down opens inside a nested event loop, so press() does not return while it is up.
    // This zero-delay timer runs inside that loop: it records the open popup and closes it,
    // letting press() return.
    QTimer::singleShot(0, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = popup->objectName();
            popup->close();
        }
    });
    press(f.mainform.get(), u"Down"_s);
    QCOMPARE(opened, u"PopupMenu6"_s);
    // Opening the menu goes nowhere; the home page is the only address asked for.
    QCOMPARE(f.browser1->calls, QStringList{u"Navigate http://site.test"_s});
}

void tst_Keyboard::tabOrder_data()
{
    QTest::addColumn<bool>("player");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");

    // The bottom bar follows the controls of whichever main-window page is current, so all three
    // main-window rows end with it.
    const QStringList bottomBar{u"sSpeedButton1"_s, u"parentsButton"_s, u"sButton7"_s, u"sButton8"_s, u"sButton9"_s,
                                u"sButton11"_s, u"sButton3"_s, u"sButton5"_s, u"sButton6"_s, u"sButton10"_s,
                                u"sButton2"_s};
    QTest::newRow("main window, tree and search") << false << 0
                                                  << QStringList{u"sEdit1"_s, u"sButton1"_s, u"sTreeView1"_s} + bottomBar;
    QTest::newRow("main window, playlist")
        << false << 1
        << QStringList{u"sSpeedButton2"_s, u"sSpeedButton5"_s, u"sSpeedButton4"_s, u"sSpeedButton3"_s,
                       u"sSpeedButton6"_s, u"sListBox4"_s} + bottomBar;
    QTest::newRow("main window, history") << false << 2 << QStringList{u"sListBox1"_s} + bottomBar;
    // The position's slider waits for a movie whose timeline it can follow.
    QTest::newRow("player") << true << 0
                            << QStringList{u"volumeMute"_s, u"volumeSlider"_s, u"sSpeedButton1"_s, u"sSpeedButton2"_s,
                                           u"sSpeedButton3"_s, u"sSpeedButton6"_s, u"sSpeedButton4"_s,
                                           u"sSpeedButton5"_s, u"sSpeedButton7"_s, u"continuousPlay"_s,
                                           u"sSpeedButton8"_s};
}

void tst_Keyboard::tabOrder()
{
    QFETCH(bool, player);
    QFETCH(int, tab);
    QFETCH(QStringList, order);

    FormFixture f;
    // For the player row the tab index is still set on the main window's page control, but the
    // walk runs in the player window.
    QWidget *window = player ? static_cast<QWidget *>(f.showform) : f.mainform.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    f.find<QTabWidget>("sPageControl1")->setCurrentIndex(tab);
    // Only these names are recorded, so controls outside the list don't break the comparison while
    // listed ones must come in this order.
    const QSet<QString> names(order.cbegin(), order.cend());
    QCOMPARE(focusOrder(window, window->findChild<QWidget *>(order.first()), names), order);
}

void tst_Keyboard::tabLeavesTheMovie_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reached");

    // Tab lands on the first control of the player's order, and Shift+Tab on the last, as the
    // player row of tabOrder lists them.
    QTest::newRow("Tab: the first control") << u"Tab"_s << u"volumeMute"_s;
    QTest::newRow("Shift+Tab: the last control") << u"Shift+Tab"_s << u"sSpeedButton8"_s;
}

// The web engine keeps both keys inside its page; the player takes them out of it.
void tst_Keyboard::tabLeavesTheMovie()
{
    QFETCH(QString, key);
    QFETCH(QString, reached);

    FormFixture f;
    // Focus starts on the movie control's own widget, where the keys would otherwise stay.
    QWidget *movie = f.showform->replaceMovieControl()->widget();
    f.showform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.showform));
    movie->setFocus(Qt::OtherFocusReason);
    press(f.showform, key);
    QCOMPARE(QApplication::focusWidget()->objectName(), reached);
}

// Space pauses and plays wherever the keyboard is in the player, except on a button that Tab
// reached: that button it presses.
void tst_Keyboard::spacePressesTheButtonTabReached()
{
    FormFixture f;
    f.showform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.showform));
    auto *continuous = f.showform->findChild<QToolButton *>(u"continuousPlay"_s);
    auto *playPause = f.showform->findChild<QToolButton *>(u"sSpeedButton3"_s);
    // The play/pause button's picture before any key, as the baseline for both presses.
    const QVariant playing = playPause->property("imageIndex");

    f.showform->findChild<QWidget *>(u"volumeSlider"_s)->setFocus(Qt::TabFocusReason);
    // On the slider, Space toggles play and pause and leaves the continuous button as it was.
    press(f.showform, u"Space"_s);
    QVERIFY(playPause->property("imageIndex") != playing);
    QVERIFY(continuous->isChecked());

    continuous->setFocus(Qt::TabFocusReason);
    // On the continuous button, Space unchecks it. The picture still differs from the baseline, so
    // this press did not toggle play/pause back.
    press(f.showform, u"Space"_s);
    QVERIFY(!continuous->isChecked());
    QVERIFY(playPause->property("imageIndex") != playing);
}

// Keys go through the window's handle, so a plain QApplication with its windows is enough here.
QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
