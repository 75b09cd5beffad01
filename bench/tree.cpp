// Fills a category of 100,000 titles in the main window's tree (a click on the
// category, through to the filled and repainted tree) and sets it against a plain
// QSqlQuery loop over the same TitlesByClass statement, in the same run, round by round. Every
// fill needs a category never filled before, so each round builds a new window,
// outside the timing. The window is the program's: its lookup keeps the answers in a local
// store, and the program's skin is on. The plain loop's connection is open before its timing, so
// the window's is too: a click on a small category opens it first, as any click
// of the family's before this one would have, and its titles are kept before the timed click.
// Expects the server that bench/run-catalogue starts.

#include "catalogue/cataloguelookup.h"
#include "catalogue/keptanswerslookup.h"
#include "catalogue/statements.h"
#include "core/connectivity.h"
#include "core/localstore.h"
#include "doubles/fakebrowser.h"
#include "forms/main/tmainform.h"
#include "benchsupport.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString Category = u"外文儿歌"_s;
const QString ClassId = u"14"_s;
// A category of the seed's few titles, clicked first.
const QString SmallCategory = u"中文儿歌"_s;

// A click on a category, opened as a family opens it, down to the category, through
// to the filled and repainted tree, in ms. expandAll() would also mark the empty
// category expanded, and the click would then lay out all its titles.
double clickCategory(QTreeView *tree, const QString &name)
{
    const QModelIndex category = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive).value(0);
    if (!category.isValid())
        Bench::fail(u"no category "_s + name);
    for (QModelIndex node = category.parent(); node.isValid(); node = node.parent())
        tree->expand(node);
    tree->scrollTo(category);
    QCoreApplication::processEvents();
    const QPoint pos = tree->visualRect(category).center();

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
    // Include the repaint the family waits for.
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFile skin(u":/skin/neonnight.qss"_s);
    if (!skin.open(QIODevice::ReadOnly))
        Bench::fail(u"no skin"_s);
    app.setStyleSheet(QString::fromUtf8(skin.readAll()));
    const CatalogueSettings settings = TestDatabase::settings();
    QTemporaryDir storeFolder;
    LocalStore store(LocalStore::pathIn(storeFolder.path()));
    store.open();
    Connectivity connectivity;

    // Each round's window sides build their window outside their own timing. The kept answers
    // write a class's titles half a second after it filled, with any others waiting then: the
    // small category's are written in a pause before the timed click, as a family's next click
    // some seconds later would find them, and the timed category's when the window goes, after
    // its timing.
    int filled = 0;
    std::vector<double> firstClickTimes;
    const auto windowSide = [&](bool keptAnswers) {
        std::unique_ptr<TitleLookup> lookup = std::make_unique<CatalogueLookup>(settings);
        if (keptAnswers)
            lookup = std::make_unique<KeptAnswersLookup>(std::move(lookup), store, connectivity);
        auto mainform = std::make_unique<Tmainform>(std::move(lookup), u"http://site.test/"_s, new FakeBrowser,
                                                    new FakeBrowser, QString());
        mainform->show();
        auto *tree = mainform->findChild<QTreeView *>(u"sTreeView1"_s);
        const double firstClick = clickCategory(tree, SmallCategory);
        if (keptAnswers)
            firstClickTimes.push_back(firstClick);
        // Both windows pause alike, so that they differ in their lookup only.
        QTest::qWait(2 * int(KeptAnswersLookup::ClassWriteDelay.count()));
        const double click = clickCategory(tree, Category);
        const QModelIndex category = tree->currentIndex();
        if (category.data().toString() != Category)
            Bench::fail(u"the click did not select "_s + Category);
        filled = tree->model()->rowCount(category);
        return click;
    };

    // The window's statements alone, without the tree: the rest of the click is the tree's.
    CatalogueLookup lookup(settings);
    QSqlDatabase db = Bench::plainConnection(settings);
    qsizetype fetched = 0;
    const std::vector<std::vector<double>> times = Bench::interleaved({
        [&] { return windowSide(true); },
        Bench::timed([&] { lookup.titlesOfClass(Category); }),
        Bench::timed([&] {
            fetched = Bench::plainLoop(db, Statements::TitlesByClass.preparedText(), ClassId.toLongLong());
        }),
        [&] { return windowSide(false); },
    });
    const Bench::Figures windowMs = Bench::figures(times[0]);
    const Bench::Figures lookupMs = Bench::figures(times[1]);
    const Bench::Figures plainMs = Bench::figures(times[2]);
    const Bench::Figures serverOnlyMs = Bench::figures(times[3]);
    // The unmeasured first round's click is left out, as its fill is.
    firstClickTimes.erase(firstClickTimes.begin());
    const Bench::Figures firstClickMs = Bench::figures(firstClickTimes);

    if (filled != fetched)
        Bench::fail(u"row counts differ: %1 in the tree, %2 fetched"_s.arg(filled).arg(fetched));

    std::printf("Tree fill of \"%s\", %d titles, %d rounds of the four in turn, median (min-max), ratios by round:\n",
                qPrintable(Category), filled, Bench::Runs);
    std::printf("  click to filled and painted      %s\n", Bench::text(windowMs, "ms").c_str());
    std::printf("  titlesOfClass alone (no window)  %s\n", Bench::text(lookupMs, "ms").c_str());
    std::printf("  plain QSqlQuery next() loop      %s\n", Bench::text(plainMs, "ms").c_str());
    std::printf("  (the run's first click, on \"%s\", connecting to the server: %s)\n", qPrintable(SmallCategory),
                Bench::text(firstClickMs, "ms").c_str());
    std::printf("  (the click in a window on the server's lookup alone, without the kept answers: %s, %.2f)\n",
                Bench::text(serverOnlyMs, "ms").c_str(), Bench::ratio(times[3], times[2]));
    std::printf("  tree fill / plain loop           %8.2f (goal <= 1.1)\n", Bench::ratio(times[0], times[2]));
    return 0;
}
