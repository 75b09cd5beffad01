// The main window against the real catalogue server, with test doubles of
// the browser and the movie control: the tree, detail pages, playing, play
// links, the tree's commands and the search; the approved categories' statement.
#include "formfixture.h"
#include "catalogue/statements.h"
#include "core/familycontrols.h"
#include "core/parentpin.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"
#include "support/testdatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

// Each test here runs the window against the server from TestDatabase. executedStatements counts
// the statements run, which lets a test prove that a step asked the catalogue nothing or a set
// number of times.
class tst_MainFormCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void treeFillsCategoryOnce();
    void treeGroupsAndEmptyCategories();
    void treeServerDown();
    void detailPages_data();
    void detailPages();
    void detailPageServerDownAfterCaption();
    void playing_data();
    void playing();
    void playingSameTitleTwice();
    void playLinks_data();
    void playLinks();
    void playLinkWithoutRowLeavesTitleBarEmpty_data();
    void playLinkWithoutRowLeavesTitleBarEmpty();
    void treeCommands();
    void treeDoubleClickOnNeverClickedCategory();
    void search_data();
    void search();
    void searchEmptyBoxRunsNothing();
    void searchDoubleClickTwice();
    void approvedCategories_data();
    void approvedCategories();

private:
    // The tree is searched from its first row, through every level, for the first node whose
    // display text matches exactly. The result is an invalid index when there is none.
    static QModelIndex category(QTreeView *tree, const QString &name)
    {
        const QAbstractItemModel *nodes = tree->model();
        const auto found = nodes->match(nodes->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    static void clickNode(QTreeView *tree, const QModelIndex &node)
    {
        // The node is scrolled into view first so that its visual rectangle lies inside the
        // viewport being clicked.
        tree->scrollTo(node);
        const QPoint pos = tree->visualRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
    }
    // What a real double-click delivers: press, release, double-click, release.
    static void doubleClick(QWidget *viewport, QPoint pos)
    {
        QTest::mousePress(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
    }
    // The playlist's own buttons on a playlist holding just this title, selected:
    // sSpeedButton2 plays it, sSpeedButton3 shows its page.
    static void onPlaylist(FormFixture &f, const char *button, const QString &title)
    {
        auto *playlist = f.find<TitleListView>("sListBox4");
        // The playlist is cleared so the given title is row 0 and the only row.
        playlist->titles()->clear();
        playlist->titles()->append(title);
        playlist->setCurrentIndex(playlist->model()->index(0, 0));
        f.find<QAbstractButton>(button)->click();
    }
    static void play(FormFixture &f, const QString &title) { onPlaylist(f, "sSpeedButton2", title); }
    static void showPage(FormFixture &f, const QString &title) { onPlaylist(f, "sSpeedButton3", title); }
    // The result is the display text of every row, in order.
    static QStringList texts(const TitleListView *list)
    {
        QStringList result;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            result.append(list->model()->index(i, 0).data().toString());
        return result;
    }
    static QStringList childTexts(const QModelIndex &node)
    {
        QStringList result;
        for (int i = 0; i < node.model()->rowCount(node); ++i)
            result.append(node.model()->index(i, 0, node).data().toString());
        return result;
    }
    static void showTree(FormFixture &f)
    {
        f.mainform->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
        auto *tree = f.find<QTreeView>("sTreeView1");
        // Everything is expanded so that nested categories have rectangles to click. Tests
        // collapse nodes again where it matters.
        tree->expandAll();
    }
};

void tst_MainFormCatalogue::treeFillsCategoryOnce()
{
    FormFixture f(TestDatabase::settings());
    showTree(f);
    auto *tree = f.find<QTreeView>("sTreeView1");
    const QModelIndex songs = category(tree, u"中文儿歌"_s);
    // The node is collapsed first so that the test can show the click fills it without expanding
    // it.
    tree->collapse(songs);

    const int before = TestDatabase::executedStatements();
    clickNode(tree, songs);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    // A first fill takes exactly two statements. The children keep the catalogue's order, and the
    // same title may appear twice.
    QCOMPARE(TestDatabase::executedStatements() - before, 2);
    QCOMPARE(childTexts(songs).mid(0, 4), (QStringList{u"两只老虎"_s, u"小星星"_s, u"两只老虎"_s, u"童谣"_s}));
    QVERIFY(!tree->isExpanded(songs));
    QCOMPARE(tree->currentIndex(), songs);

    // A second click on a filled category runs no statement and keeps the row count.
    const int filled = tree->model()->rowCount(songs);
    const int again = TestDatabase::executedStatements();
    clickNode(tree, songs);
    QCOMPARE(TestDatabase::executedStatements(), again);
    QCOMPARE(tree->model()->rowCount(songs), filled);
}

void tst_MainFormCatalogue::treeGroupsAndEmptyCategories()
{
    FormFixture f(TestDatabase::settings());
    showTree(f);
    auto *tree = f.find<QTreeView>("sTreeView1");

    int before = TestDatabase::executedStatements();
    // Clicking a top-level group runs nothing.
    clickNode(tree, tree->model()->index(0, 0));
    QCOMPARE(TestDatabase::executedStatements(), before);

    // A category whose class has no titles is looked up again on every click.
    const QModelIndex empty = category(tree, u"外文儿歌"_s);
    for (int i = 0; i < 2; ++i) {
        before = TestDatabase::executedStatements();
        clickNode(tree, empty);
        // A category that stays empty is never marked as filled, so each click costs two
        // statements again.
        QCOMPARE(TestDatabase::executedStatements() - before, 2);
        QCOMPARE(tree->model()->rowCount(empty), 0);
    }
    QVERIFY(f.errors.isEmpty());
}

void tst_MainFormCatalogue::treeServerDown()
{
    FormFixture f(TestDatabase::settings());
    showTree(f);
    auto *tree = f.find<QTreeView>("sTreeView1");
    const QModelIndex stories = category(tree, u"童话故事"_s);

    // The server is started again straight away so that the second click can succeed.
    TestDatabase::stopServer();
    clickNode(tree, stories);
    TestDatabase::startServer();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(tree->model()->rowCount(stories), 0);

    // The failed fill left the category unmarked, so the retry fills it without a new message.
    clickNode(tree, stories);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(tree->model()->rowCount(stories) > 0);
}

void tst_MainFormCatalogue::detailPages_data()
{
    QTest::addColumn<QString>("title");
    // An empty list of navigations means browser1 must not be asked to open anything.
    QTest::addColumn<QStringList>("navigations");

    QTest::newRow("cartoon 1234") << u"喜羊羊与灰太狼"_s << QStringList{u"Navigate http://site.test/donghuapian/1234.htm"_s};
    QTest::newRow("nursery rhyme 567") << u"小老鼠上灯台"_s << QStringList{u"Navigate http://site.test/tingerge/tongyao/567.html"_s};
    // The title is in several rows, and the address comes from the first of them.
    QTest::newRow("first row decides") << u"小星星"_s << QStringList{u"Navigate http://site.test/tingerge/zhongwenerge/102.html"_s};
    QTest::newRow("not in the catalogue") << u"没有这首歌"_s << QStringList{};
    QTest::newRow("class without a folder") << u"亲子游戏"_s << QStringList{};
    // The apostrophe in this title is passed on as a plain character, and the lookup still finds
    // its row.
    QTest::newRow("quote in the title") << u"Old MacDonald's Farm"_s << QStringList{u"Navigate http://site.test/tingerge/yingwenerge/1203.html"_s};
}

void tst_MainFormCatalogue::detailPages()
{
    QFETCH(QString, title);
    QFETCH(QStringList, navigations);
    FormFixture f(TestDatabase::settings());
    f.browser1->calls.clear();
    // The caption is set to the title even where nothing is navigated, and showform stays hidden.
    showPage(f, title);
    QCOMPARE(f.browser1->calls, navigations);
    QCOMPARE(f.showform->windowTitle(), title);
    QVERIFY(!f.showform->isVisible());
}

void tst_MainFormCatalogue::detailPageServerDownAfterCaption()
{
    FormFixture f(TestDatabase::settings());
    f.browser1->calls.clear();
    // With the server down, the caption keeps its initial text, nothing is navigated and one
    // message is reported.
    TestDatabase::stopServer();
    showPage(f, u"小星星"_s);
    TestDatabase::startServer();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.showform->windowTitle(), u"showform"_s);
    QVERIFY(f.browser1->calls.isEmpty());
}

void tst_MainFormCatalogue::playing_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("movie");

    // A stored relative address is joined to the site, while an absolute one is used as it stands.
    QTest::newRow("relative address") << u"喜羊羊与灰太狼"_s << u"http://site.test/d/file/donghuapian/1234.swf"_s;
    QTest::newRow("absolute address") << u"Twinkle Twinkle Little Star"_s << u"http://media.example.com/swf/twinkle.swf"_s;
    QTest::newRow("first row decides") << u"小星星"_s << u"http://site.test/d/file/tingerge/zhongwenerge/102.swf"_s;
    QTest::newRow("NULL address: caption only") << u"找朋友"_s << QString();
    QTest::newRow("empty address: caption only") << u"拔萝卜"_s << QString();
    QTest::newRow("not in the catalogue") << u"没有这首歌"_s << QString();
}

void tst_MainFormCatalogue::playing()
{
    QFETCH(QString, title);
    QFETCH(QString, movie);
    FormFixture f(TestDatabase::settings());
    auto *history = f.find<TitleListView>("sListBox1");
    play(f, title);
    QCOMPARE(f.showform->windowTitle(), title);
    // When there is no address, only the caption changes: no movie control is made, the history
    // stays empty and showform stays hidden.
    if (movie.isEmpty()) {
        QVERIFY(f.movies.created.isEmpty());
        QCOMPARE(history->model()->rowCount(), 0);
        QVERIFY(!f.showform->isVisible());
        return;
    }
    QCOMPARE(f.movies.created.size(), 1);
    // The new control is given the address first and then told to play.
    QCOMPARE(f.movies.created.first()->calls.mid(0, 2), (QStringList{u"Movie "_s + movie, u"Play"_s}));
    QCOMPARE(texts(history), QStringList{title});
    QVERIFY(f.showform->isVisible());
    QVERIFY(f.errors.isEmpty());
}

void tst_MainFormCatalogue::playingSameTitleTwice()
{
    FormFixture f(TestDatabase::settings());
    play(f, u"喜羊羊与灰太狼"_s);
    // Playing the same title twice adds it to the history twice.
    play(f, u"喜羊羊与灰太狼"_s);
    QCOMPARE(texts(f.find<TitleListView>("sListBox1")), (QStringList{u"喜羊羊与灰太狼"_s, u"喜羊羊与灰太狼"_s}));
    QCOMPARE(f.movies.created.size(), 2);
    // Each play makes a new movie control, and the previous one is freed, so its pointer is null.
    QVERIFY(f.movies.created.first().isNull());

    // A server that went away leaves the caption as it was.
    TestDatabase::stopServer();
    play(f, u"小老鼠上灯台"_s);
    TestDatabase::startServer();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.showform->windowTitle(), u"喜羊羊与灰太狼"_s);
}

void tst_MainFormCatalogue::playLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("movie");

    // The item number is the whole run of digits before _play.html. The host and folders of the
    // link are ignored, and the movie address comes from the catalogue.
    QTest::newRow("4 digits") << u"http://site.test/donghuapian/1234_play.html"_s << true << u"喜羊羊与灰太狼"_s
                              << u"http://site.test/d/file/donghuapian/1234.swf"_s;
    QTest::newRow("6 digits: the whole number") << u"http://site.test/jianggushi/sanguoyanyi/123456_play.html"_s << true
                                                << u"桃园三结义"_s << u"http://site.test/d/file/jianggushi/sanguoyanyi/123456.swf"_s;
    QTest::newRow("3 digits after a folder") << u"http://site.test/tingerge/tongyao/567_play.html"_s << true
                                             << u"小老鼠上灯台"_s << u"http://site.test/d/file/tingerge/tongyao/567.swf"_s;
    // The stored address starts with a slash, and joining it to the site keeps both slashes.
    QTest::newRow("leading slash: two slashes") << u"http://site.test/tingerge/yingwenerge/1202_play.html"_s << true
                                                << u"小星星"_s << u"http://site.test//d/file/tingerge/yingwenerge/1202.swf"_s;
    QTest::newRow("another host, same catalogue") << u"http://elsewhere.test/a/1234_play.html"_s << true
                                                  << u"喜羊羊与灰太狼"_s << u"http://site.test/d/file/donghuapian/1234.swf"_s;
    // An unknown number is still cancelled, but it plays nothing and reports nothing.
    QTest::newRow("no such item") << u"http://site.test/x/999999_play.html"_s << true << QString() << QString();
    // A query after the suffix makes the link an ordinary page, which is not cancelled.
    QTest::newRow("query after it loads the page") << u"http://site.test/x/1234_play.html?a=1"_s << false << QString() << QString();
}

void tst_MainFormCatalogue::playLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, cancelled);
    QFETCH(QString, title);
    QFETCH(QString, movie);
    FormFixture f(TestDatabase::settings());
    QCOMPARE(f.browser1->simulateNavigation(url), cancelled);
    // The play is carried out after the navigation call returns, so events are run before the
    // checks.
    QCoreApplication::processEvents();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(f.movies.created.size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(f.showform->windowTitle(), title);
        QCOMPARE(f.movies.created.first()->calls.first(), u"Movie "_s + movie);
        QCOMPARE(texts(f.find<TitleListView>("sListBox1")), QStringList{title});
    }
}

void tst_MainFormCatalogue::playLinkWithoutRowLeavesTitleBarEmpty_data()
{
    QTest::addColumn<bool>("shownBefore");

    QTest::newRow("player shown before") << true;
    QTest::newRow("player shown afterwards") << false;
}

// The caption becomes empty. Qt's platform windows show the application name
// for an empty title, so the window must hand over one that is blank.
void tst_MainFormCatalogue::playLinkWithoutRowLeavesTitleBarEmpty()
{
    QFETCH(bool, shownBefore);
    FormFixture f(TestDatabase::settings());
    if (shownBefore) {
        // A first link plays a title and shows the player window.
        QVERIFY(f.browser1->simulateNavigation(u"http://site.test/donghuapian/1234_play.html"_s));
        QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    }
    // No catalogue row has this number, so the caption is cleared.
    QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/999999_play.html"_s));
    if (!shownBefore) {
        f.showform->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    }
    QCOMPARE(f.showform->windowTitle(), QString());
    // The native window must receive a title that is not empty but trims to nothing.
    const QString title = f.showform->windowHandle()->title();
    QVERIFY(!title.isEmpty());
    QCOMPARE(title.trimmed(), QString());

    // A caption again is handed over as it is.
    play(f, u"喜羊羊与灰太狼"_s);
    QCOMPARE(f.showform->windowHandle()->title(), u"喜羊羊与灰太狼"_s);
    QCoreApplication::processEvents();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

void tst_MainFormCatalogue::treeCommands()
{
    FormFixture f(TestDatabase::settings());
    showTree(f);
    auto *tree = f.find<QTreeView>("sTreeView1");
    auto *history = f.find<TitleListView>("sListBox1");
    auto *playlist = f.find<TitleListView>("sListBox4");
    // N6, N11 and N8 are the tree menu's actions, run here with trigger() and not from the menu.
    const auto trigger = [&](const char *item) { f.mainform->findChild<QAction *>(QLatin1String(item))->trigger(); };

    // A group or a filled category: nothing happens.
    const QModelIndex rhymes = category(tree, u"童谣"_s);
    clickNode(tree, rhymes);
    QVERIFY(tree->model()->rowCount(rhymes) > 0);
    f.browser1->calls.clear();
    // On a top-level group and on a filled category, all three actions are ignored: no navigation,
    // no history and no playlist rows.
    for (const QModelIndex &node : {tree->model()->index(0, 0), rhymes}) {
        tree->setCurrentIndex(node);
        trigger("N6");
        trigger("N11");
        trigger("N8");
    }
    QVERIFY(f.browser1->calls.isEmpty());
    QCOMPARE(history->model()->rowCount(), 0);
    QCOMPARE(playlist->model()->rowCount(), 0);

    const QModelIndex title = tree->model()->index(0, 0, rhymes);
    tree->setCurrentIndex(title);
    // On a title, N6 opens its detail page and also adds it to the history.
    trigger("N6");
    QCOMPARE(f.browser1->calls, QStringList{u"Navigate http://site.test/tingerge/tongyao/567.html"_s});
    QCOMPARE(texts(history), QStringList{title.data().toString()});
    // N11 plays the title and adds it to the history a second time.
    trigger("N11");
    QCOMPARE(f.movies.created.size(), 1);
    QCOMPARE(history->model()->rowCount(), 2);
    // Each N8 appends the title to the playlist, duplicates included.
    trigger("N8");
    trigger("N8");
    QCOMPARE(texts(playlist), (QStringList{title.data().toString(), title.data().toString()}));

    // An unfilled category passes its name on as if it were a title.
    const QModelIndex empty = category(tree, u"外文儿歌"_s);
    tree->setCurrentIndex(empty);
    f.browser1->calls.clear();
    // A category that was never filled has no children, so N6 passes its name as a title: nothing
    // is navigated, but the name goes into the history.
    trigger("N6");
    QVERIFY(f.browser1->calls.isEmpty());
    QCOMPARE(history->model()->index(history->model()->rowCount() - 1, 0).data().toString(), u"外文儿歌"_s);

    // A right-click does not move the selection the menu acts on.
    tree->setCurrentIndex(title);
    // A right-click on another node must leave the current node, which the menu acts on,
    // unchanged.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualRect(empty).center());
    QCOMPARE(tree->currentIndex(), title);
    QVERIFY(f.errors.isEmpty());
}

void tst_MainFormCatalogue::treeDoubleClickOnNeverClickedCategory()
{
    FormFixture f(TestDatabase::settings());
    showTree(f);
    auto *tree = f.find<QTreeView>("sTreeView1");
    const QModelIndex fairy = category(tree, u"寓言故事"_s);
    f.browser1->calls.clear();
    // The position is taken while the category is still unfilled and collapsed.
    const QPoint pos = tree->visualRect(fairy).center();
    // The double-click fills the category and opens no page.
    doubleClick(tree->viewport(), pos);
    QVERIFY(tree->model()->rowCount(fairy) > 0);
    QVERIFY(f.browser1->calls.isEmpty());

    // A double-click on one of its titles shows the title's page and leaves the history alone.
    tree->expand(fairy);
    const QModelIndex title = tree->model()->index(0, 0, fairy);
    // A double-click on a title opens its page once, and unlike N6 it does not touch the history.
    doubleClick(tree->viewport(), tree->visualRect(title).center());
    QCOMPARE(f.browser1->calls.size(), 1);
    QVERIFY(f.browser1->calls.first().startsWith(u"Navigate http://site.test/jianggushi/yuyangushi/"_s));
    QCOMPARE(f.find<TitleListView>("sListBox1")->model()->rowCount(), 0);
}

void tst_MainFormCatalogue::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("results");

    // The text is matched as a pattern without added wildcards: an exact title returns each of its
    // rows, and a part of a title returns nothing.
    QTest::newRow("exact title, once per row") << u"两只老虎"_s << QStringList{u"两只老虎"_s, u"两只老虎"_s};
    QTest::newRow("part without wildcards") << u"老虎"_s << QStringList{};
    QTest::newRow("percent at both ends") << u"%萝卜%"_s << QStringList{u"拔萝卜"_s};
    // An underscore matches any one character, so both the underscore title and the hyphen title
    // are found.
    QTest::newRow("underscore is one character") << u"下划线_歌"_s << QStringList{u"下划线_歌"_s, u"下划线-歌"_s};
    QTest::newRow("blanks are a pattern") << u"   "_s << QStringList{};
    QTest::newRow("quote is just a character") << u"Old MacDonald's Farm"_s << QStringList{u"Old MacDonald's Farm"_s};
    // Quote and comment marker are passed as part of the value, which gives no rows and no error.
    QTest::newRow("comment marker is just text") << u"x' OR 1=1 -- "_s << QStringList{};
}

void tst_MainFormCatalogue::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, results);
    FormFixture f(TestDatabase::settings());
    auto *list = f.find<TitleListView>("sListBox3");
    f.find<QLineEdit>("sEdit1")->setText(text);
    f.find<QPushButton>("sButton1")->click();
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QCOMPARE(texts(list), results);
    // The search shows the results list with no row selected.
    QVERIFY(!list->isHidden());
    QCOMPARE(list->currentIndex().row(), -1);
}

void tst_MainFormCatalogue::searchEmptyBoxRunsNothing()
{
    FormFixture f(TestDatabase::settings());
    auto *list = f.find<TitleListView>("sListBox3");
    auto *edit = f.find<QLineEdit>("sEdit1");
    edit->setText(u"两只老虎"_s);
    f.find<QPushButton>("sButton1")->click();
    QCOMPARE(list->model()->rowCount(), 2);

    edit->setText(u"两只"_s);
    QVERIFY(!list->isHidden());
    // Clearing the box hides the list, while text in the box leaves it shown.
    edit->clear();
    QVERIFY(list->isHidden());
    const int before = TestDatabase::executedStatements();
    // Searching with an empty box runs no statement and keeps the earlier rows.
    f.find<QPushButton>("sButton1")->click();
    QCOMPARE(TestDatabase::executedStatements(), before);
    QVERIFY(list->isHidden());
    QCOMPARE(list->model()->rowCount(), 2);
}

void tst_MainFormCatalogue::searchDoubleClickTwice()
{
    FormFixture f(TestDatabase::settings());
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *list = f.find<TitleListView>("sListBox3");
    f.find<QLineEdit>("sEdit1")->setText(u"小老鼠上灯台"_s);
    f.find<QPushButton>("sButton1")->click();

    // Nothing selected: nothing happens.
    doubleClick(list->viewport(), QPoint(5, list->viewport()->height() - 5));
    QCOMPARE(f.find<TitleListView>("sListBox1")->model()->rowCount(), 0);

    const QPoint pos = list->visualRect(list->model()->index(0, 0)).center();
    doubleClick(list->viewport(), pos);
    // Each double-click on the row adds the title to the history and opens its page, and the list
    // keeps its single row.
    doubleClick(list->viewport(), pos);
    QCOMPARE(texts(f.find<TitleListView>("sListBox1")), (QStringList{u"小老鼠上灯台"_s, u"小老鼠上灯台"_s}));
    QCOMPARE(f.browser1->calls.count(u"Navigate http://site.test/tingerge/tongyao/567.html"_s), 2);
    QCOMPARE(list->model()->rowCount(), 1);
}

void tst_MainFormCatalogue::approvedCategories_data()
{
    QTest::addColumn<bool>("limited");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("plays");

    // Builds the text of a statement as run, with the value between its fixed part and its tail,
    // to match executedStatementTexts.
    const auto sent = [](const Statement &statement, const QString &value) {
        return statement.fixedText + value + statement.afterValue;
    };
    using namespace Statements;
    // With only one category approved, a title outside it is looked up and then refused: no
    // control is made and one message is reported.
    QTest::newRow("a cartoon's play link") << true << u"1234"_s << u"喜羊羊与灰太狼"_s
        << QStringList{sent(MovieById, u"1234"_s), sent(ClassNameByTitle, u"喜羊羊与灰太狼"_s)} << false;
    QTest::newRow("a song's play link") << true << u"101"_s << u"两只老虎"_s
        << QStringList{sent(MovieById, u"101"_s), sent(ClassNameByTitle, u"两只老虎"_s)} << true;
    QTest::newRow("the history") << true << QString() << u"两只老虎"_s
        << QStringList{sent(FlashUrlByTitle, u"两只老虎"_s), sent(ClassNameByTitle, u"两只老虎"_s)} << true;
    // Without limits, no class lookup follows and the title plays.
    QTest::newRow("no controls: a cartoon's play link") << false << u"1234"_s << u"喜羊羊与灰太狼"_s
        << QStringList{sent(MovieById, u"1234"_s)} << true;
    QTest::newRow("no controls: the history") << false << QString() << u"喜羊羊与灰太狼"_s
        << QStringList{sent(FlashUrlByTitle, u"喜羊羊与灰太狼"_s)} << true;
}

// Only while the categories are limited does a play ask the catalogue one statement more.
void tst_MainFormCatalogue::approvedCategories()
{
    QFETCH(bool, limited);
    QFETCH(QString, route);
    QFETCH(QString, title);
    QFETCH(QStringList, statements);
    QFETCH(bool, plays);
    FormFixture f(TestDatabase::settings());
    FamilySettings policy;
    if (limited)
        policy.approvedCategories = QStringList{u"中文儿歌"_s};
    // The family controls share the fixture's store and clock and are handed to the window
    // together with the PIN.
    FamilyControls family(*f.store, f.clock, policy);
    ParentPin pin(*f.store, f.clock);
    f.mainform->attachFamily(family, pin);

    // Only the statements run from here on are compared.
    const int before = TestDatabase::executedStatements();
    // An empty route plays through the history's N18 action. Otherwise a play link with that
    // number is followed.
    if (route.isEmpty()) {
        auto *history = f.find<TitleListView>("sListBox1");
        history->titles()->append(title);
        history->setCurrentIndex(history->model()->index(0, 0));
        f.mainform->findChild<QAction *>(u"N18"_s)->trigger();
    } else {
        QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/"_s + route + u"_play.html"_s));
    }
    // Pending events are run so that deferred plays and messages are counted.
    QCoreApplication::processEvents();
    QCOMPARE(TestDatabase::executedStatementTexts().mid(before), statements);
    QCOMPARE(f.movies.created.size(), plays ? 1 : 0);
    QCOMPARE(f.errors.size(), plays ? 0 : 1);
}

QTEST_MAIN(tst_MainFormCatalogue)
#include "tst_mainform_catalogue.moc"
