// The main window while the catalogue cannot be reached: the bottom bar's offline mark, and the
// playlist, the history, the tree and a play link playing what the catalogue answered in an
// earlier run, on the fake lookup behind the kept answers and a real store.
#include "formfixture.h"
#include "catalogue/keptanswerslookup.h"
#include "core/connectivity.h"
#include "core/moviestore.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"
#include "../core/moviebytes.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QString Title = u"小老鼠上灯台"_s;
const QString Movie = u"Movie http://site.test/d/file/tingerge/tongyao/567.swf"_s;

// One run of the program: a window on a fake catalogue behind the kept answers of a store that
// outlives the run.
struct Run
{
    Run(LocalStore &answers, Connectivity &connectivity)
    {
        auto titles = std::make_unique<FakeTitleLookup>();
        catalogue = titles.get();
        catalogue->classes = {{u"童谣"_s, {Title}}};
        catalogue->movies = {{Title, u"d/file/tingerge/tongyao/567.swf"_s}};
        catalogue->linkedMovies = {{u"567"_s, {u"d/file/tingerge/tongyao/567.swf"_s, Title}}};
        f = std::make_unique<FormFixture>(std::make_unique<KeptAnswersLookup>(std::move(titles), answers, connectivity),
                                          QString());
        f->mainform->attachConnectivity(connectivity);
    }

    // The catalogue server stops answering: every statement fails to reach it.
    void serverGone()
    {
        catalogue->failing = {u"titlesOfClass"_s, u"movieOf"_s, u"movieById"_s, u"categoryOf"_s,
                              u"detailOf"_s, u"titlesLike"_s};
        catalogue->failMessage = u"Can't connect to server on '127.0.0.1' (111)"_s;
        catalogue->failCode = 2002;
    }

    // Plays the title from the route as the family does; the movies the window opened.
    QStringList play(const QString &route, const QString &title)
    {
        const qsizetype before = f->movies.created.size();
        if (route == u"playlist") {
            auto *playlist = f->find<TitleListView>("sListBox4");
            playlist->titles()->append(title);
            playlist->setCurrentIndex(playlist->model()->index(playlist->model()->rowCount() - 1, 0));
            f->find<QToolButton>("sSpeedButton2")->click();
        } else if (route == u"history") {
            auto *history = f->find<TitleListView>("sListBox1");
            history->titles()->append(title);
            history->setCurrentIndex(history->model()->index(history->model()->rowCount() - 1, 0));
            f->mainform->findChild<QAction *>(u"N18"_s)->trigger();
        } else if (route == u"tree") {
            f->mainform->show();
            if (!QTest::qWaitForWindowExposed(f->mainform.get()))
                return {u"not exposed"_s};
            auto *tree = f->find<QTreeView>("sTreeView1");
            const QModelIndex rhymes = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, u"童谣"_s, 1,
                                                            Qt::MatchExactly | Qt::MatchRecursive).value(0);
            tree->expand(rhymes.parent());
            tree->scrollTo(rhymes);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(rhymes).center());
            const QModelIndex found = tree->model()->match(tree->model()->index(0, 0, rhymes), Qt::DisplayRole,
                                                           title, 1, Qt::MatchExactly).value(0);
            if (!found.isValid())
                return {u"not in the tree"_s};
            tree->setCurrentIndex(found);
            f->mainform->findChild<QAction *>(u"N11"_s)->trigger();
        } else {
            f->browser1->simulateNavigation(u"http://site.test/x/"_s + title + u"_play.html"_s);
        }
        QStringList movies;
        for (qsizetype i = before; i < f->movies.created.size(); ++i)
            movies.append(f->movies.created.at(i)->calls.value(0));
        return movies;
    }

    FakeTitleLookup *catalogue = nullptr;
    std::unique_ptr<FormFixture> f;
};

} // namespace

class tst_MainFormOffline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offlineMark();
    void playsOffline_data();
    void playsOffline();
    void keptTitles_data();
    void keptTitles();
    void offlineMovieNotStored();
};

// "离线" shows while the connectivity is offline, whole and in the skin's warning colour, in the
// bar's free room: nothing placed in the bar moves or lies under it.
void tst_MainFormOffline::offlineMark()
{
    QFile skin(u":/skin/neonnight.qss"_s);
    QVERIFY(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    FormFixture f;
    Connectivity connectivity;
    f.mainform->attachConnectivity(connectivity);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    auto *mark = f.find<QLabel>("offlineLabel");
    QVERIFY(mark);
    QVERIFY(!mark->isVisible());

    const auto placed = [&] {
        QMap<QString, QRect> rects;
        for (const QWidget *widget : f.find<QWidget>("sPanel2")->findChildren<QWidget *>()) {
            if (widget != mark && widget->isVisible())
                rects.insert(widget->objectName(), QRect(widget->mapTo(f.mainform.get(), QPoint()), widget->size()));
        }
        return rects;
    };
    const QMap<QString, QRect> before = placed();
    connectivity.unreachable();
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->text(), u"离线"_s);
    QVERIFY(mark->width() >= mark->sizeHint().width());
    QCOMPARE(mark->palette().color(QPalette::WindowText), QColor(255, 196, 64));
    QCOMPARE(placed(), before);
    const QRect markRect(mark->mapTo(f.mainform.get(), QPoint()), mark->size());
    QVERIFY(f.find<QWidget>("sPanel2")->geometry().contains(markRect));
    for (const char *name : {"sSpeedButton1", "parentsButton", "sLabel3", "sPanel9", "sPanel8", "sPanel6"})
        QVERIFY2(!before.value(QLatin1String(name)).intersects(markRect), name);

    connectivity.reached();
    QVERIFY(!mark->isVisible());

    // A window given a connectivity that is offline already shows it from the start.
    connectivity.unreachable();
    FormFixture later;
    later.mainform->attachConnectivity(connectivity);
    QVERIFY(later.find<QLabel>("offlineLabel")->isVisibleTo(later.mainform.get()));
    qApp->setStyleSheet(QString());
}

void tst_MainFormOffline::playsOffline_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("neverPlayed");

    QTest::newRow("playlist") << u"playlist"_s << u"两只老虎"_s;
    QTest::newRow("history") << u"history"_s << u"两只老虎"_s;
    QTest::newRow("tree") << u"tree"_s << QString();
    QTest::newRow("play link") << u"play link"_s << u"2345"_s;
}

// A title played once plays again in a later run whose catalogue cannot be reached, with no
// message; the bar says offline. One never played says so once and plays nothing.
void tst_MainFormOffline::playsOffline()
{
    QFETCH(QString, route);
    QFETCH(QString, neverPlayed);
    QTemporaryDir folder;
    LocalStore answers(LocalStore::pathIn(folder.path()));
    Connectivity connectivity;
    const QString title = route == u"play link" ? u"567"_s : Title;
    {
        Run online(answers, connectivity);
        QCOMPARE(online.play(route, title), QStringList{Movie});
        QVERIFY(online.f->errors.isEmpty());
        // The tree's titles are kept a moment after the window has shown them.
        QTRY_VERIFY(answers.keptClassTitles(u"童谣"_s) || route != u"tree");
    }

    Run offline(answers, connectivity);
    offline.serverGone();
    QVERIFY(!offline.f->find<QLabel>("offlineLabel")->isVisibleTo(offline.f->mainform.get()));
    QCOMPARE(offline.play(route, title), QStringList{Movie});
    QVERIFY2(offline.f->errors.isEmpty(), qPrintable(offline.f->errors.join(u'\n')));
    QVERIFY(connectivity.isOffline());
    QVERIFY(offline.f->find<QLabel>("offlineLabel")->isVisibleTo(offline.f->mainform.get()));

    if (neverPlayed.isEmpty())
        return;
    QCOMPARE(offline.play(route, neverPlayed), QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(offline.f->errors, QStringList{u"现在连不上节目单，这个节目以前没有打开过，连上网以后再看吧."_s});
}

void tst_MainFormOffline::keptTitles_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("forget");

    QTest::newRow("history") << u"sListBox1"_s << u"PopupMenu1"_s << u"keepHistoryTitle"_s << u"forgetHistoryTitle"_s;
    QTest::newRow("playlist") << u"sListBox4"_s << u"PopupMenu3"_s << u"keepPlaylistTitle"_s << u"forgetPlaylistTitle"_s;
}

// The list's menu offers 保存到本机 for a title not kept and 不再保存 for a kept one, keeps it in
// the movie store and marks it in both lists; a window without a store offers neither.
void tst_MainFormOffline::keptTitles()
{
    QFETCH(QString, list);
    QFETCH(QString, menu);
    QFETCH(QString, keep);
    QFETCH(QString, forget);
    FormFixture f;
    auto *titles = f.mainform->findChild<TitleListView *>(list);
    auto *popup = f.mainform->findChild<QMenu *>(menu);
    auto *keepAction = f.mainform->findChild<QAction *>(keep);
    auto *forgetAction = f.mainform->findChild<QAction *>(forget);
    titles->titles()->append(QStringList{u"两只老虎"_s, Title});
    const auto select = [&](int row) {
        titles->setCurrentIndex(titles->model()->index(row, 0));
        Q_EMIT popup->aboutToShow();
    };
    select(0);
    QVERIFY(!keepAction->isVisible() && !forgetAction->isVisible());

    QTemporaryDir folder;
    MovieStore movies(*f.store, folder.path());
    movies.setKept(u"两只老虎"_s, true);
    f.mainform->attachMovieStore(movies);
    f.mainform->refreshKeptMarks();
    auto *other = f.find<TitleListView>(list == u"sListBox1" ? "sListBox4" : "sListBox1");
    other->titles()->append(Title);
    QVERIFY(titles->isMarked(titles->model()->index(0, 0)));
    QVERIFY(!titles->isMarked(titles->model()->index(1, 0)));

    select(0);
    QVERIFY(!keepAction->isVisible() && forgetAction->isVisible());
    select(1);
    QVERIFY(keepAction->isVisible() && !forgetAction->isVisible());
    keepAction->trigger();
    QVERIFY(movies.isKept(Title));
    QVERIFY(titles->isMarked(titles->model()->index(1, 0)));
    QVERIFY(other->isMarked(other->model()->index(0, 0)));

    select(0);
    forgetAction->trigger();
    QVERIFY(!movies.isKept(u"两只老虎"_s));
    QVERIFY(!titles->isMarked(titles->model()->index(0, 0)));
    QCOMPARE(movies.keptTitles(), QStringList{Title});
    QVERIFY(f.errors.isEmpty());
}

// Offline, a title whose movie is not on this machine says so before any player opens; once the
// movie is stored it plays.
void tst_MainFormOffline::offlineMovieNotStored()
{
    QTemporaryDir folder;
    LocalStore answers(LocalStore::pathIn(folder.path()));
    Connectivity connectivity;
    Run run(answers, connectivity);
    MovieStore movies(*run.f->store, folder.filePath(u"movies"_s));
    run.f->mainform->attachMovieStore(movies);
    QCOMPARE(run.play(u"history"_s, Title), QStringList{Movie});

    run.serverGone();
    QCOMPARE(run.play(u"history"_s, Title), QStringList());
    QCOMPARE(run.f->errors, QStringList{u"现在连不上网站，这个动画还没有存到这台电脑上，连上网以后再看吧."_s});
    MovieStore::Download download;
    download.address = u"http://site.test/d/file/tingerge/tongyao/567.swf"_s;
    download.body = MovieBytes::fws(64);
    QVERIFY(movies.put(download));
    QCOMPARE(run.play(u"history"_s, Title), QStringList{Movie});
    QCOMPARE(run.f->errors.size(), 1);
}

QTEST_MAIN(tst_MainFormOffline)
#include "tst_mainform_offline.moc"
