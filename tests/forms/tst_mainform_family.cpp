// The main window under the family's controls, on the test doubles: every way to play a title
// refused outside the approved categories, the tree showing only those, the search off, the
// browser kept on the site's host; and without controls everything as before.
#include "formfixture.h"
#include "core/familycontrols.h"
#include "core/parentpin.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The exact refusal text for a title outside the approved categories. The fixture collects shown
// errors in f.errors, and playRoutes compares them with this string word for word.
const QString NotApproved = u"这个动画不在家长允许的分类里，不能播放."_s;
const QString SearchOff = u"家长关掉了查询，现在不能查询."_s;

// With None and a default policy, the fixture attaches no family controls at all. DailyOnly sets
// only a daily limit. Songs approves the single category 中文儿歌.
enum class Controls { None, DailyOnly, Songs };

// Each case changes one field of a default FamilySettings. DailyOnly therefore leaves
// approvedCategories as it was, and its rows expect the cartoon to play without any category
// lookup.
FamilySettings settingsFor(Controls controls)
{
    FamilySettings settings;
    if (controls == Controls::DailyOnly)
        settings.dailyMinutes = 30;
    if (controls == Controls::Songs)
        settings.approvedCategories = QStringList{u"中文儿歌"_s};
    return settings;
}

// Both windows with the family's controls set by the administrator's policy, or none at all.
struct FamilyFixture : FormFixture
{
    // The controls win over the policy: policy is read only when controls is None, which lets a
    // test pass settings such as a bedtime that settingsFor never sets.
    explicit FamilyFixture(Controls controls = Controls::None, const FamilySettings &policy = {})
    {
        family = std::make_unique<FamilyControls>(*store, clock, controls == Controls::None ? policy : settingsFor(controls));
        pin = std::make_unique<ParentPin>(*store, clock);
        // Nothing is attached when both are default. treeFollowsTheParentsChoice depends on this,
        // because it writes the store first and attaches the windows itself afterwards.
        if (controls != Controls::None || policy != FamilySettings()) {
            mainform->attachFamily(*family, *pin);
            showform->attachFamily(*family);
        }
        fillCatalogue();
    }

    // 两只老虎 (id 101) of 中文儿歌, 喜羊羊与灰太狼 (id 1234) of 动画片, 小老鼠上灯台 (id 567) of 童谣.
    void fillCatalogue()
    {
        // details maps a title to its id and class id. 小星星 has a movie and a category but no
        // details row, so runRoute would get an empty id for it; it only appears as the row before
        // the tested title in the player's-next-button route.
        lookup->details = {{u"两只老虎"_s, {u"101"_s, u"11"_s}}, {u"喜羊羊与灰太狼"_s, {u"1234"_s, u"60"_s}},
                           {u"小老鼠上灯台"_s, {u"567"_s, u"13"_s}}};
        lookup->classNames = {{u"11"_s, u"中文儿歌"_s}, {u"13"_s, u"童谣"_s}, {u"60"_s, u"动画片"_s}};
        lookup->movies = {{u"两只老虎"_s, u"d/file/tingerge/zhongwenerge/101.swf"_s},
                          {u"喜羊羊与灰太狼"_s, u"d/file/donghuapian/1234.swf"_s},
                          {u"小老鼠上灯台"_s, u"d/file/tingerge/tongyao/567.swf"_s},
                          {u"小星星"_s, u"d/file/tingerge/zhongwenerge/102.swf"_s}};
        // Keyed by id, not by title. This is the table a play link reads through movieById.
        lookup->linkedMovies = {{u"101"_s, {u"d/file/tingerge/zhongwenerge/101.swf"_s, u"两只老虎"_s}},
                                {u"1234"_s, {u"d/file/donghuapian/1234.swf"_s, u"喜羊羊与灰太狼"_s}},
                                {u"567"_s, {u"d/file/tingerge/tongyao/567.swf"_s, u"小老鼠上灯台"_s}}};
        lookup->categories = {{u"两只老虎"_s, u"中文儿歌"_s}, {u"喜羊羊与灰太狼"_s, u"动画片"_s},
                              {u"小老鼠上灯台"_s, u"童谣"_s}, {u"小星星"_s, u"中文儿歌"_s}};
        // Only 中文儿歌 and 童谣 have title lists, so these are the only category nodes a tree click can
        // fill.
        lookup->classes = {{u"中文儿歌"_s, {u"两只老虎"_s, u"小星星"_s}}, {u"童谣"_s, {u"小老鼠上灯台"_s}}};
        // The keys are the first two characters of each title, because the search route types
        // title.left(2).
        lookup->searches = {{u"两只"_s, {u"两只老虎"_s}}, {u"喜羊"_s, {u"喜羊羊与灰太狼"_s}}, {u"小老"_s, {u"小老鼠上灯台"_s}}};
    }

    std::unique_ptr<FamilyControls> family;
    std::unique_ptr<ParentPin> pin;
};

// Returns the display text of column 0 for each child row of parent. The default parent gives the
// top-level rows.
QStringList texts(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList result;
    for (int i = 0; i < model->rowCount(parent); ++i)
        result.append(model->index(i, 0, parent).data().toString());
    return result;
}

// The tree as "group: category, category", one line per group.
QStringList treeLines(FormFixture &f)
{
    // Group rows are the top level and their categories are the children. A group with no approved
    // category would still give a line ending in ": ", so dropping such groups shows up as fewer
    // lines.
    const QAbstractItemModel *nodes = f.find<QTreeView>("sTreeView1")->model();
    QStringList lines;
    for (int i = 0; i < nodes->rowCount(); ++i) {
        const QModelIndex group = nodes->index(i, 0);
        lines.append(group.data().toString() + u": "_s + texts(nodes, group).join(u", "_s));
    }
    return lines;
}

QModelIndex node(QTreeView *tree, const QString &caption)
{
    const QAbstractItemModel *nodes = tree->model();
    // Starting from the first top-level row, MatchRecursive searches the whole tree, and only the
    // first hit is kept. value(0) gives an invalid index when nothing matches, which runRoute
    // checks before clicking.
    return nodes->match(nodes->index(0, 0), Qt::DisplayRole, caption, 1, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

void doubleClick(QAbstractItemView *view, const QModelIndex &index)
{
    // The centre of the item's visual rect is only meaningful once the view is shown and laid out.
    const QPoint pos = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
}

void selectOnly(TitleListView *list, const QStringList &titles, int selected)
{
    // The list is cleared first so the titles land at known rows, and selected picks the current
    // row by position.
    list->titles()->clear();
    for (const QString &title : titles)
        list->titles()->append(title);
    list->setCurrentIndex(list->model()->index(selected, 0));
}

QString playLink(const QString &id)
{
    return u"http://site.test/tingerge/"_s + id + u"_play.html"_s;
}

} // namespace

// These declarations let QTest data columns hold Controls and std::optional<QStringList>.
Q_DECLARE_METATYPE(Controls)
Q_DECLARE_METATYPE(std::optional<QStringList>)

class tst_MainFormFamily : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playRoutes_data();
    void playRoutes();
    void playLinkOffTheTreeAsksOnce();
    void playersGateComesFirst();
    void treeShowsApprovedCategories_data();
    void treeShowsApprovedCategories();
    void treeFollowsTheParentsChoice();
    void searchOff();
    void browserStaysOnTheSite_data();
    void browserStaysOnTheSite();
    void popUpsAndMovieLinksStayOnTheSite();

private:
    static void runRoute(FamilyFixture &f, const QString &route, const QString &title);
};

// Each way a title reaches the player, as the family uses it.
void tst_MainFormFamily::runRoute(FamilyFixture &f, const QString &route, const QString &title)
{
    const auto trigger = [&](const char *item) { f.mainform->findChild<QAction *>(QLatin1String(item))->trigger(); };
    // The id comes from details, so titles without a details row give an empty id.
    const QString id = f.lookup->details.value(title).id;
    // The window must be exposed so that visualRect and the mouse clicks hit real positions.
    // Clicking the category node fills its titles from the fake classes; the title is then made
    // current and N11 is triggered.
    if (route == u"tree") {
        f.mainform->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
        auto *tree = f.find<QTreeView>("sTreeView1");
        tree->expandAll();
        const QModelIndex category = node(tree, f.lookup->categories.value(title));
        QVERIFY(category.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(category).center());
        tree->setCurrentIndex(node(tree, title));
        trigger("N11");
    } else if (route == u"history") {
        // The title ends up alone at row 0 of the history list before N18 acts on the current row.
        selectOnly(f.find<TitleListView>("sListBox1"), {title}, 0);
        trigger("N18");
    } else if (route == u"playlist") {
        selectOnly(f.find<TitleListView>("sListBox4"), {title}, 0);
        f.find<QAbstractButton>("sSpeedButton2")->click();
    } else if (route == u"player's next button") {
        // Row 0, which is current, holds 小星星. Pressing the player's next button should therefore
        // move on to the tested title at row 1.
        selectOnly(f.find<TitleListView>("sListBox4"), {u"小星星"_s, title}, 0);
        f.showform->findChild<QAbstractButton *>(u"sSpeedButton5"_s)->click();
    } else if (route == u"play link") {
        // The browser's navigation is enough here; the window does not need to be shown.
        QVERIFY(f.browser1->simulateNavigation(playLink(id)));
    } else if (route == u"search, then the page's play link") {
        f.mainform->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
        // The first two characters match a search key. Double-clicking the first result should
        // open its detail page, ending in the id with .htm or .html, and the play link is then
        // followed from that page.
        f.find<QLineEdit>("sEdit1")->setText(title.left(2));
        f.find<QPushButton>("sButton1")->click();
        auto *results = f.find<TitleListView>("sListBox3");
        doubleClick(results, results->model()->index(0, 0));
        QVERIFY(f.browser1->calls.last().endsWith(id + u".htm"_s) || f.browser1->calls.last().endsWith(id + u".html"_s));
        QVERIFY(f.browser1->simulateNavigation(playLink(id)));
    } else {
        QFAIL("no such route");
    }
    // A refusal inside the browser's call is shown once the call has returned.
    QCoreApplication::processEvents();
}

void tst_MainFormFamily::playRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<Controls>("controls");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("plays");
    QTest::addColumn<bool>("asksCategory");

    // Five routes times five cases make 25 rows. Under Songs every route asks categoryOf, even for
    // the approved title. With None or DailyOnly no category is asked and the cartoon plays.
    for (const QString &route : {u"history"_s, u"playlist"_s, u"player's next button"_s, u"play link"_s,
                                u"search, then the page's play link"_s}) {
        const QByteArray name = route.toUtf8();
        QTest::addRow("%s: approved", name.data()) << route << Controls::Songs << u"两只老虎"_s << true << true;
        QTest::addRow("%s: a cartoon", name.data()) << route << Controls::Songs << u"喜羊羊与灰太狼"_s << false << true;
        QTest::addRow("%s: another song category", name.data()) << route << Controls::Songs << u"小老鼠上灯台"_s << false << true;
        QTest::addRow("%s: no controls", name.data()) << route << Controls::None << u"喜羊羊与灰太狼"_s << true << false;
        QTest::addRow("%s: only a daily time", name.data()) << route << Controls::DailyOnly << u"喜羊羊与灰太狼"_s << true << false;
    }
    // Only approved categories are in the tree, and the tree knows its titles' category.
    QTest::newRow("tree: approved") << u"tree"_s << Controls::Songs << u"两只老虎"_s << true << false;
    // Without controls the tree offers 童谣 too, so 小老鼠上灯台 plays from it.
    QTest::newRow("tree: no controls") << u"tree"_s << Controls::None << u"小老鼠上灯台"_s << true << false;
}

void tst_MainFormFamily::playRoutes()
{
    QFETCH(QString, route);
    QFETCH(Controls, controls);
    QFETCH(QString, title);
    QFETCH(bool, plays);
    QFETCH(bool, asksCategory);
    FamilyFixture f(controls);
    auto *history = f.find<TitleListView>("sListBox1");

    runRoute(f, route, title);
    // A QVERIFY inside runRoute returns only from runRoute, so this check stops the comparisons
    // below from adding failures on top of it.
    if (QTest::currentTestFailed())
        return;

    // filter keeps every call that contains "categoryOf". Exactly one such call, naming the title,
    // is expected when asked.
    QCOMPARE(f.lookup->calls.filter(u"categoryOf"_s), asksCategory ? QStringList{u"categoryOf "_s + title} : QStringList());
    QCOMPARE(f.errors, plays ? QStringList() : QStringList{NotApproved});
    QCOMPARE(f.movies.created.size(), plays ? 1 : 0);
    QCOMPARE(f.showform->isVisible(), plays);
    if (plays) {
        QCOMPARE(f.movies.created.first()->calls.first(), u"Movie http://site.test/"_s + f.lookup->movies.value(title));
        QCOMPARE(history->titles()->title(history->model()->rowCount() - 1), title);
    } else {
        // Only what the route itself put there: the history's own entry, a page shown from the search.
        const bool listed = route == u"history" || route.startsWith(u"search");
        // Exactly one, so a refused play must not add a second history entry for the title.
        QCOMPARE(history->titles()->titles().count(title), listed ? 1 : 0);
    }
}

// A play link asks the catalogue for the movie, then once for its title's category; a refused
// title stops there, and a failing category lookup plays nothing either.
void tst_MainFormFamily::playLinkOffTheTreeAsksOnce()
{
    FamilyFixture f(Controls::Songs);
    QVERIFY(f.browser1->simulateNavigation(playLink(u"1234"_s)));
    QCoreApplication::processEvents();
    // The movie lookup comes first and the category lookup second. A refused title gets no "close"
    // call afterwards.
    QCOMPARE(f.lookup->calls, (QStringList{u"movieById 1234"_s, u"categoryOf 喜羊羊与灰太狼"_s}));
    QCOMPARE(f.errors, QStringList{NotApproved});

    f.lookup->calls.clear();
    f.errors.clear();
    QVERIFY(f.browser1->simulateNavigation(playLink(u"101"_s)));
    QCoreApplication::processEvents();
    // An approved title goes on to play, and "close" follows the category lookup.
    QCOMPARE(f.lookup->calls, (QStringList{u"movieById 101"_s, u"categoryOf 两只老虎"_s, u"close"_s}));
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.movies.created.size(), 1);

    // Making the category lookup fail must give one error and no new movie. The count stays at 1
    // from the earlier play.
    f.lookup->failing = QStringList{u"categoryOf"_s};
    QVERIFY(f.browser1->simulateNavigation(playLink(u"101"_s)));
    QCoreApplication::processEvents();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.movies.created.size(), 1);
}

// At bedtime the player says so and nothing is asked of the catalogue about the category.
void tst_MainFormFamily::playersGateComesFirst()
{
    FamilySettings policy = settingsFor(Controls::Songs);
    // The bedtime runs from 14:00 to 16:00, and the clock is set to 15:00, inside it.
    policy.bedtime = Bedtime{QTime(14, 0), QTime(16, 0)};
    // The settings go in as the policy with Controls::None, because settingsFor would drop the
    // bedtime.
    FamilyFixture f(Controls::None, policy);
    f.clock.setTimeOfDay(QTime(15, 0));
    runRoute(f, u"history"_s, u"喜羊羊与灰太狼"_s);
    // The refusal comes before any category lookup, and it reaches neither f.errors nor the
    // player.
    QCOMPARE(f.lookup->calls.filter(u"categoryOf"_s), QStringList());
    QVERIFY(f.errors.isEmpty());
    QVERIFY(f.movies.created.isEmpty());
}

void tst_MainFormFamily::treeShowsApprovedCategories_data()
{
    QTest::addColumn<std::optional<QStringList>>("approved");
    QTest::addColumn<QStringList>("tree");

    // All four groups with their categories, in the tree's own order.
    const QStringList everything{u"听儿歌: 中文儿歌, 英文儿歌, 童谣, 外文儿歌"_s,
                                 u"儿童故事: 经典小故事, 童话故事, 寓言故事, 成语故事, 神话传说, 木偶奇遇记, 三国演义"_s,
                                 u"学知识: 唐诗宋词, 快乐拼音, 幼儿启蒙, 英语教育, 百科常识, 幼儿英语, 儿童英语, 少儿英语, 学汉字, 快乐绘本"_s,
                                 u"儿童游戏: 益智游戏, 拼图填色, 数学游戏, 语文游戏"_s};
    QTest::newRow("no controls") << std::optional<QStringList>() << everything;
    QTest::newRow("one category") << std::optional(QStringList{u"中文儿歌"_s}) << QStringList{u"听儿歌: 中文儿歌"_s};
    // The output follows the tree's order: 益智游戏 comes last even though it heads the approved list.
    QTest::newRow("the tree's order, whatever the list's")
        << std::optional(QStringList{u"益智游戏"_s, u"童谣"_s, u"中文儿歌"_s, u"三国演义"_s})
        << QStringList{u"听儿歌: 中文儿歌, 童谣"_s, u"儿童故事: 三国演义"_s, u"儿童游戏: 益智游戏"_s};
    // 动画片 has no node in the tree, and 学知识 is the caption of a group rather than a category.
    // Neither shows; only 快乐绘本 appears, under its group.
    QTest::newRow("a class without a node and a group's caption show nothing")
        << std::optional(QStringList{u"动画片"_s, u"学知识"_s, u"快乐绘本"_s}) << QStringList{u"学知识: 快乐绘本"_s};
    // An unset list shows everything, while an empty list shows no group at all.
    QTest::newRow("none approved") << std::optional(QStringList()) << QStringList();
}

void tst_MainFormFamily::treeShowsApprovedCategories()
{
    QFETCH(std::optional<QStringList>, approved);
    QFETCH(QStringList, tree);
    FamilySettings policy;
    policy.approvedCategories = approved;
    policy.search = true;
    FamilyFixture f(Controls::None, policy);
    QCOMPARE(treeLines(f), tree);
    // Every row also checks the tree's indentation.
    QCOMPARE(f.find<QTreeView>("sTreeView1")->indentation(), 33);
}

// At start-up the window sees the policy alone; the parents' choice comes with the store and
// from the parents' window, and the tree follows each change of the categories, and only those.
void tst_MainFormFamily::treeFollowsTheParentsChoice()
{
    // The default fixture attaches nothing. The stored choice is a newline-separated list with a
    // trailing newline.
    FamilyFixture f;
    f.store->setSetting(u"family/approvedCategories"_s, u"中文儿歌\n童谣\n"_s);
    f.mainform->attachFamily(*f.family, *f.pin);
    // Just after attaching, all four groups still show, because the window has seen only the
    // policy and not the store.
    QCOMPARE(treeLines(f).size(), 4);

    // reload reads the stored choice, and the tree narrows to it.
    f.family->reload();
    QCOMPARE(treeLines(f), QStringList{u"听儿歌: 中文儿歌, 童谣"_s});

    // A filled category keeps its titles while the categories stay.
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *tree = f.find<QTreeView>("sTreeView1");
    tree->expandAll();
    const QModelIndex songs = node(tree, u"中文儿歌"_s);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(songs).center());
    QCOMPARE(texts(tree->model(), songs), (QStringList{u"两只老虎"_s, u"小星星"_s}));
    FamilySettings parents = f.family->parents();
    parents.dailyMinutes = 20;
    // Changing only dailyMinutes leaves the categories alone, so the filled node keeps its two
    // titles.
    f.family->setParents(parents);
    QCOMPARE(texts(tree->model(), node(tree, u"中文儿歌"_s)), (QStringList{u"两只老虎"_s, u"小星星"_s}));

    parents.approvedCategories = QStringList{u"寓言故事"_s, u"语文游戏"_s};
    // A change of categories rebuilds the tree: the old titles go and the first group is left
    // collapsed.
    f.family->setParents(parents);
    QCOMPARE(treeLines(f), (QStringList{u"儿童故事: 寓言故事"_s, u"儿童游戏: 语文游戏"_s}));
    QVERIFY(!tree->isExpanded(tree->model()->index(0, 0)));

    // Unsetting the categories brings all four groups back, and 中文儿歌 is empty again until it is
    // clicked.
    parents.approvedCategories.reset();
    f.family->setParents(parents);
    QCOMPARE(treeLines(f).size(), 4);
    QCOMPARE(tree->model()->rowCount(node(tree, u"中文儿歌"_s)), 0);
    QVERIFY(f.errors.isEmpty());
}

void tst_MainFormFamily::searchOff()
{
    // DailyOnly attaches the controls while leaving search usable, so the first search shows
    // results.
    FamilyFixture f(Controls::DailyOnly);
    auto *box = f.find<QLineEdit>("sEdit1");
    auto *button = f.find<QPushButton>("sButton1");
    auto *results = f.find<TitleListView>("sListBox3");
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));

    // Turned off while results show: they go.
    box->setText(u"两只"_s);
    button->click();
    QVERIFY(results->isVisible());
    // These are default settings with only search turned off, and applying them must hide and
    // empty the results at once.
    FamilySettings parents;
    parents.search = false;
    f.family->setParents(parents);
    QVERIFY(!results->isVisible());
    QCOMPARE(results->model()->rowCount(), 0);

    // Clearing the calls lets the final check cover only what happens while search is off.
    f.lookup->calls.clear();
    button->click();
    box->setText(u"喜羊"_s);
    button->click();
    // Each of the two clicks is refused on its own, without calling titlesLike.
    QCOMPARE(f.errors, (QStringList{SearchOff, SearchOff}));
    QVERIFY(!results->isVisible());
    QVERIFY(f.lookup->calls.isEmpty());
    // Clearing the box does not bring the results back.
    box->clear();
    QVERIFY(!results->isVisible());

    parents.search = true;
    f.family->setParents(parents);
    box->setText(u"喜羊"_s);
    button->click();
    QVERIFY(results->isVisible());
    QCOMPARE(texts(results->model()), QStringList{u"喜羊羊与灰太狼"_s});
    // Still two errors: the search that works again adds none.
    QCOMPARE(f.errors.size(), 2);
}

void tst_MainFormFamily::browserStaysOnTheSite_data()
{
    QTest::addColumn<Controls>("controls");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("message");

    // %1 is the host, with the port added when it is not the default, as the port row shows.
    const QString offSite = u"家长只允许打开本网站的网页，不能打开 %1 的网页."_s;
    const QString site = u"http://site.test/"_s;
    QTest::newRow("home") << Controls::DailyOnly << u"http://site.test"_s << false << false << QString();
    QTest::newRow("detail page") << Controls::DailyOnly << site + u"donghuapian/1234.htm"_s << false << false << QString();
    // The frame column marks a navigation inside a frame rather than in the page itself.
    QTest::newRow("a frame of the site") << Controls::DailyOnly << site + u"ad/frame.html?x=1"_s << true << false << QString();
    QTest::newRow("a blank frame") << Controls::DailyOnly << u"about:blank"_s << true << false << QString();
    // The site's host over https is let through.
    QTest::newRow("the site over https") << Controls::DailyOnly << u"https://site.test/info/about.html"_s << false << false
                                         << QString();
    QTest::newRow("another host") << Controls::DailyOnly << u"http://example.com/"_s << false << true
                                  << offSite.arg(u"example.com"_s);
    // Another port on the same host counts as another site, and the message names host:port.
    QTest::newRow("another port") << Controls::Songs << u"http://site.test:8080/"_s << false << true
                                  << offSite.arg(u"site.test:8080"_s);
    // A file address is refused with a message that names no address.
    QTest::newRow("a file") << Controls::Songs << u"file:///etc/passwd"_s << false << true
                            << u"家长只允许打开本网站的网页，不能打开这个地址."_s;
    QTest::newRow("another host's play link") << Controls::Songs << u"http://example.com/x/101_play.html"_s << false << true
                                              << offSite.arg(u"example.com"_s);
    // A frame from another host is cancelled without any message.
    QTest::newRow("another host's frame, quietly") << Controls::DailyOnly << u"http://ads.example.com/a.html"_s << true
                                                   << true << QString();
    // Without controls nothing is cancelled, not even a file.
    QTest::newRow("no controls: another host") << Controls::None << u"http://example.com/"_s << false << false << QString();
    QTest::newRow("no controls: another host's frame") << Controls::None << u"http://ads.example.com/a.html"_s << true
                                                       << false << QString();
    QTest::newRow("no controls: a file") << Controls::None << u"file:///etc/passwd"_s << false << false << QString();
}

// The site's own pages and frames load (their pictures and scripts are no navigations), play
// links still play, and an address elsewhere is cancelled with one message once the browser's
// call has returned, the catalogue not asked; another site's frame in a page goes quietly.
void tst_MainFormFamily::browserStaysOnTheSite()
{
    QFETCH(Controls, controls);
    QFETCH(QString, url);
    QFETCH(bool, frame);
    QFETCH(bool, cancelled);
    QFETCH(QString, message);
    FamilyFixture f(controls);
    // -1 marks that the signal never fired. The slot records how many errors exist while
    // BeforeNavigate2 is still being handled, and 0 is expected, because the message waits until
    // the call returns.
    qsizetype shownDuringCall = -1;
    connect(f.browser1, &BrowserControl::BeforeNavigate2, f.browser1, [&] { shownDuringCall = f.errors.size(); });
    // simulateNavigation returns whether the navigation was cancelled.
    QCOMPARE(f.browser1->simulateNavigation(url, frame), cancelled);
    QCOMPARE(shownDuringCall, 0);
    QCoreApplication::processEvents();
    QCOMPARE(f.errors, message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(f.lookup->calls.isEmpty());

    // Whatever the row, a play link on the site must still play afterwards without adding an
    // error.
    QVERIFY(f.browser1->simulateNavigation(playLink(u"101"_s)));
    QCoreApplication::processEvents();
    QCOMPARE(f.movies.created.size(), 1);
    QCOMPARE(f.errors.size(), message.isEmpty() ? 0 : 1);
}

// A pop-up goes to the main browser, and a movie's link opens a page there and brings the
// window up, only while they stay on the site.
void tst_MainFormFamily::popUpsAndMovieLinksStayOnTheSite()
{
    FamilyFixture f(Controls::Songs);
    // A pop-up request is answered with the second browser, browser3.
    QCOMPARE(f.browser1->simulateNewWindow(), static_cast<BrowserControl *>(f.browser3.data()));
    f.browser1->calls.clear();
    // Every navigation in browser3 is cancelled there. On-site addresses and about:blank are sent
    // on to browser1; the other host is refused with one message.
    QVERIFY(f.browser3->simulateNavigation(u"http://site.test/info/about.html"_s));
    QVERIFY(f.browser3->simulateNavigation(u"http://ads.example.com/pop.html"_s));
    QVERIFY(f.browser3->simulateNavigation(u"about:blank"_s));
    QCoreApplication::processEvents();
    QCOMPARE(f.browser1->calls, (QStringList{u"Navigate http://site.test/info/about.html"_s, u"Navigate about:blank"_s}));
    QCOMPARE(f.errors, QStringList{u"家长只允许打开本网站的网页，不能打开 ads.example.com 的网页."_s});

    // Playing from the history gives a movie whose links can then be opened.
    selectOnly(f.find<TitleListView>("sListBox1"), {u"两只老虎"_s}, 0);
    f.mainform->findChild<QAction *>(u"N18"_s)->trigger();
    QCOMPARE(f.movies.created.size(), 1);
    f.browser1->calls.clear();
    f.errors.clear();
    // The link to another host is refused with a message, while the site's page is opened in
    // browser1.
    f.movies.created.first()->openLink(QUrl(u"http://other.test/page.html"_s));
    f.movies.created.first()->openLink(QUrl(u"http://site.test/s/n180.html"_s));
    QCoreApplication::processEvents();
    QCOMPARE(f.browser1->calls, QStringList{u"Navigate http://site.test/s/n180.html"_s});
    QCOMPARE(f.errors, QStringList{u"家长只允许打开本网站的网页，不能打开 other.test 的网页."_s});
}

QTEST_MAIN(tst_MainFormFamily)
#include "tst_mainform_family.moc"
