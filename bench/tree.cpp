// Fills a category of 100,000 titles in the main window's tree (a click on the
// category, through to the filled and repainted tree) and sets it against a plain
// QSqlQuery loop over the same TitlesByClass statement, in the same run, round by round. Every
// fill needs a category never filled before, so each round builds a new window,
// outside the timing. The plain loop's connection is open before its timing, so
// the window's is too: a click on a small category opens it first, as any click
// of the family's before this one would have. Expects the server that
// bench/run-catalogue starts.

#include "catalogue/cataloguelookup.h"
#include "catalogue/statements.h"
#include "doubles/fakebrowser.h"
#include "forms/main/tmainform.h"
#include "benchsupport.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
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
    const CatalogueSettings settings = TestDatabase::settings();

    // Each round's window side builds its window outside its own timing.
    int filled = 0;
    std::vector<double> firstClickTimes;
    const auto windowSide = [&] {
        auto mainform = std::make_unique<Tmainform>(std::make_unique<CatalogueLookup>(settings), u"http://site.test/"_s,
                                                    new FakeBrowser, new FakeBrowser, QString());
        mainform->show();
        auto *tree = mainform->findChild<QTreeView *>(u"sTreeView1"_s);
        firstClickTimes.push_back(clickCategory(tree, SmallCategory));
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
        windowSide,
        Bench::timed([&] { lookup.titlesOfClass(Category); }),
        Bench::timed([&] {
            fetched = Bench::plainLoop(db, Statements::TitlesByClass.preparedText(), ClassId.toLongLong());
        }),
    });
    const Bench::Figures windowMs = Bench::figures(times[0]);
    const Bench::Figures lookupMs = Bench::figures(times[1]);
    const Bench::Figures plainMs = Bench::figures(times[2]);
    // The unmeasured first round's click is left out, as its fill is.
    firstClickTimes.erase(firstClickTimes.begin());
    const Bench::Figures firstClickMs = Bench::figures(firstClickTimes);

    if (filled != fetched)
        Bench::fail(u"row counts differ: %1 in the tree, %2 fetched"_s.arg(filled).arg(fetched));

    std::printf("Tree fill of \"%s\", %d titles, %d rounds of the three in turn, median (min-max), ratios by round:\n",
                qPrintable(Category), filled, Bench::Runs);
    std::printf("  click to filled and painted      %s\n", Bench::text(windowMs, "ms").c_str());
    std::printf("  titlesOfClass alone (no window)  %s\n", Bench::text(lookupMs, "ms").c_str());
    std::printf("  plain QSqlQuery next() loop      %s\n", Bench::text(plainMs, "ms").c_str());
    std::printf("  (the run's first click, on \"%s\", connecting to the server: %s)\n", qPrintable(SmallCategory),
                Bench::text(firstClickMs, "ms").c_str());
    std::printf("  tree fill / plain loop           %8.2f (goal <= 1.1)\n", Bench::ratio(times[0], times[2]));
    return 0;
}
