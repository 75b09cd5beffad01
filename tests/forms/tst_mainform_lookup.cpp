// The main window's catalogue handlers on the fake title lookup: which lookups each runs, in
// which order against the window's own steps, and what a failing lookup leaves behind.
#include "formfixture.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

class tst_MainFormLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data();
    void sequences();
    void treeClickAfterFailedDoubleClick();
    void playlistDoubleClickAddsHistoryOnlyAfterSuccess();

private:
    // What a real double-click delivers: press, release, double-click, release.
    static void doubleClick(QWidget *viewport, QPoint pos)
    {
        QTest::mousePress(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
    }
    // Returns the display text of column 0 for each row of the list.
    static QStringList texts(const TitleListView *list)
    {
        QStringList result;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            result.append(list->model()->index(i, 0).data().toString());
        return result;
    }
    // The catalogue rows of 小老鼠上灯台 (id 567, class 13 童谣) and 喜羊羊与灰太狼 (id 1234, class 60 动画片).
    static void fillCatalogue(FakeTitleLookup &lookup)
    {
        lookup.details = {{u"小老鼠上灯台"_s, {u"567"_s, u"13"_s}}, {u"喜羊羊与灰太狼"_s, {u"1234"_s, u"60"_s}}};
        lookup.classNames = {{u"13"_s, u"童谣"_s}, {u"60"_s, u"动画片"_s}};
        lookup.movies = {{u"小老鼠上灯台"_s, u"d/file/tingerge/tongyao/567.swf"_s},
                         {u"喜羊羊与灰太狼"_s, u"d/file/donghuapian/1234.swf"_s}};
        // Only 567 has a linked movie, so a play link resolves for no other id.
        lookup.linkedMovies = {{u"567"_s, {u"d/file/tingerge/tongyao/567.swf"_s, u"小老鼠上灯台"_s}}};
        // Searching "小" finds two titles, and 小星星 has no details row.
        lookup.searches = {{u"小"_s, {u"小老鼠上灯台"_s, u"小星星"_s}}};
        lookup.classes = {{u"中文儿歌"_s, {u"两只老虎"_s, u"小星星"_s}}};
    }
};

void tst_MainFormLookup::sequences_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("navigations");
    QTest::addColumn<int>("movies");
    QTest::addColumn<int>("errors");

    const QString title = u"小老鼠上灯台"_s;
    // The detail page that getshow is expected to open for 567.
    const QStringList detailPage{u"Navigate http://site.test/tingerge/tongyao/567.html"_s};
    // The expected show sequence: the details row first, then the name of class 13.
    const QStringList show{u"detailOf "_s + title, u"classNameOf 13"_s};
    // The expected play sequence: the movie address, then close.
    const QStringList play{u"movieOf "_s + title, u"close"_s};
    const QStringList none;

    QTest::newRow("getshow: row, caption, class, page") << "getshow" << title << none << show << title << detailPage << 0 << 0;
    QTest::newRow("getshow: no row, caption only") << "getshow" << u"没有这首歌"_s << none
                                                   << QStringList{u"detailOf 没有这首歌"_s} << u"没有这首歌"_s << none << 0 << 0;
    // With detailOf failing, the caption stays at the form's "showform", there is one error, and
    // no page opens.
    QTest::newRow("getshow: row lookup fails before the caption")
        << "getshow" << title << QStringList{u"detailOf"_s} << QStringList{show.first()} << u"showform"_s << none << 0 << 1;
    // With classNameOf failing, the caption has already been set, but no page opens and one error
    // is shown.
    QTest::newRow("getshow: class lookup fails after the caption")
        << "getshow" << title << QStringList{u"classNameOf"_s} << show << title << none << 0 << 1;
    QTest::newRow("getplay: address, movie, then close") << "getplay" << title << none << play << title << none << 1 << 0;
    // close fails after the movie was created, so the row counts both one movie and one error.
    QTest::newRow("getplay: close fails once the movie plays")
        << "getplay" << title << QStringList{u"close"_s} << play << title << none << 1 << 1;
    // 找朋友 has no movies row, so no movie is made and close is never called.
    QTest::newRow("getplay: no address, no movie, no close")
        << "getplay" << u"找朋友"_s << none << QStringList{u"movieOf 找朋友"_s} << u"找朋友"_s << none << 0 << 0;
    QTest::newRow("play link: movie by id, then close")
        << "link" << u"567"_s << none << QStringList{u"movieById 567"_s, u"close"_s} << title << none << 1 << 0;
    QTest::newRow("search") << "search" << u"小"_s << none << QStringList{u"titlesLike 小"_s} << u"showform"_s << none << 0 << 0;
    QTest::newRow("close: disconnect") << "close" << QString() << none << QStringList{u"disconnect"_s} << u"showform"_s << none << 0 << 0;
    QTest::newRow("close: disconnect fails")
        << "close" << QString() << QStringList{u"disconnect"_s} << QStringList{u"disconnect"_s} << u"showform"_s << none << 0 << 1;
}

void tst_MainFormLookup::sequences()
{
    QFETCH(QString, action);
    QFETCH(QString, value);
    QFETCH(QStringList, failing);
    QFETCH(QStringList, calls);
    QFETCH(QString, caption);
    QFETCH(QStringList, navigations);
    QFETCH(int, movies);
    QFETCH(int, errors);
    FormFixture f;
    fillCatalogue(*f.lookup);
    f.lookup->failing = failing;
    // Clearing the browser's calls keeps start-up navigations out of the comparison.
    f.browser1->calls.clear();
    auto *history = f.find<TitleListView>("sListBox1");

    if (action == u"getshow" || action == u"getplay") {
        // The history starts empty, so the value sits at row 0.
        history->titles()->append(value);
        history->setCurrentIndex(history->model()->index(0, 0));
        f.mainform->findChild<QAction *>(action == u"getshow" ? u"N1"_s : u"N18"_s)->trigger();
    } else if (action == u"link") {
        // The path before the id differs from the family test's, and the movie is still found by
        // id alone.
        QVERIFY(f.browser1->simulateNavigation(u"http://site.test/x/"_s + value + u"_play.html"_s));
        QCoreApplication::processEvents();
    } else if (action == u"search") {
        f.find<QLineEdit>("sEdit1")->setText(value);
        f.find<QPushButton>("sButton1")->click();
        QCOMPARE(texts(f.find<TitleListView>("sListBox3")), f.lookup->searches.value(value));
    } else {
        f.mainform->show();
        QCOMPARE(f.mainform->close(), errors == 0);
    }

    QCOMPARE(f.lookup->calls, calls);
    QCOMPARE(f.showform->windowTitle(), caption);
    QCOMPARE(f.browser1->calls, navigations);
    QCOMPARE(f.movies.created.size(), movies);
    QCOMPARE(f.errors.size(), errors);
}

// The error box of a failed double-click takes the release that ends it; the
// next click on the tree still fills the category.
void tst_MainFormLookup::treeClickAfterFailedDoubleClick()
{
    FormFixture f;
    fillCatalogue(*f.lookup);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *tree = f.find<QTreeView>("sTreeView1");
    tree->expandAll();
    const QModelIndex songs = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, u"中文儿歌"_s, 1,
                                                   Qt::MatchExactly | Qt::MatchRecursive).first();
    tree->scrollTo(songs);
    const QPoint pos = tree->visualRect(songs).center();

    // Both the click's title lookup and the double-click's detail lookup are set to fail.
    f.lookup->failing = QStringList{u"titlesOfClass"_s, u"detailOf"_s};
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pos);
    // The failures are cleared before the next click, so only the earlier lookups fail.
    f.lookup->failing.clear();
    // The click's own lookup and the double-click's detail page both failed.
    QCOMPARE(f.errors.size(), 2);
    QCOMPARE(tree->model()->rowCount(songs), 0);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(f.errors.size(), 2);
    // The next click fills the category with the two titles from classes, without a new error.
    QCOMPARE(tree->model()->rowCount(songs), 2);
    QCOMPARE(f.lookup->calls,
             (QStringList{u"titlesOfClass 中文儿歌"_s, u"detailOf 中文儿歌"_s, u"titlesOfClass 中文儿歌"_s}));
}

void tst_MainFormLookup::playlistDoubleClickAddsHistoryOnlyAfterSuccess()
{
    FormFixture f;
    fillCatalogue(*f.lookup);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    // Tab 1 holds the playlist, which must be visible for visualRect and the clicks.
    f.mainform->findChild<QTabWidget *>(u"sPageControl1"_s)->setCurrentIndex(1);
    auto *playlist = f.find<TitleListView>("sListBox4");
    auto *history = f.find<TitleListView>("sListBox1");
    playlist->titles()->append(u"小老鼠上灯台"_s);
    const QPoint pos = playlist->visualRect(playlist->model()->index(0, 0)).center();

    doubleClick(playlist->viewport(), pos);
    // A successful double-click adds the title to the history.
    QCOMPARE(texts(history), QStringList{u"小老鼠上灯台"_s});

    f.lookup->failing = QStringList{u"detailOf"_s};
    doubleClick(playlist->viewport(), pos);
    f.lookup->failing.clear();
    QCOMPARE(f.errors.size(), 1);
    // A failed detail lookup leaves the history at one entry.
    QCOMPARE(history->model()->rowCount(), 1);

    // The show-details button leaves the history alone.
    f.mainform->findChild<QToolButton *>(u"sSpeedButton3"_s)->click();
    QCOMPARE(history->model()->rowCount(), 1);
    // The detail page is still opened for 567.
    QCOMPARE(f.browser1->calls.last(), u"Navigate http://site.test/tingerge/tongyao/567.html"_s);
}

QTEST_MAIN(tst_MainFormLookup)
#include "tst_mainform_lookup.moc"
