// Fills a category of 100,000 titles in the main window's tree (a click on the
// category, through to the filled and repainted tree) and sets it against a plain
// QSqlQuery loop over the same TitlesByClass statement, in the same run. Every
// fill needs a category never filled before, so each run builds a new window,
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

    int filled = 0;
    std::vector<double> windowTimes;
    std::vector<double> firstClickTimes;
    for (int run = 0; run <= Bench::Runs; ++run) {
        auto mainform = std::make_unique<Tmainform>(std::make_unique<CatalogueLookup>(settings), u"http://site.test/"_s,
                                                    new FakeBrowser, new FakeBrowser, QString());
        mainform->show();
        auto *tree = mainform->findChild<QTreeView *>(u"sTreeView1"_s);
        const double firstClick = clickCategory(tree, SmallCategory);
        const double click = clickCategory(tree, Category);
        if (run > 0) {
            firstClickTimes.push_back(firstClick);
            windowTimes.push_back(click);
        }
        const QModelIndex category = tree->currentIndex();
        if (category.data().toString() != Category)
            Bench::fail(u"the click did not select "_s + Category);
        filled = tree->model()->rowCount(category);
    }
    const Bench::Figures windowMs = Bench::figures(windowTimes);
    const Bench::Figures firstClickMs = Bench::figures(firstClickTimes);

    // The window's statements alone, without the tree: the rest of the click is the tree's.
    CatalogueLookup lookup(settings);
    const Bench::Figures lookupMs = Bench::timeMs([&] { lookup.titlesOfClass(Category); });

    QSqlDatabase db = Bench::plainConnection(settings);
    qsizetype fetched = 0;
    const Bench::Figures plainMs = Bench::timeMs([&] {
        fetched = Bench::plainLoop(db, Statements::TitlesByClass.preparedText(), ClassId.toLongLong());
    });

    if (filled != fetched)
        Bench::fail(u"row counts differ: %1 in the tree, %2 fetched"_s.arg(filled).arg(fetched));

    std::printf("Tree fill of \"%s\", %d titles, %d runs each, median (min-max):\n", qPrintable(Category), filled,
                Bench::Runs);
    std::printf("  click to filled and painted      %s\n", Bench::text(windowMs, "ms").c_str());
    std::printf("  titlesOfClass alone (no window)  %s\n", Bench::text(lookupMs, "ms").c_str());
    std::printf("  plain QSqlQuery next() loop      %s\n", Bench::text(plainMs, "ms").c_str());
    std::printf("  (the run's first click, on \"%s\", connecting to the server: %s)\n", qPrintable(SmallCategory),
                Bench::text(firstClickMs, "ms").c_str());
    std::printf("  tree fill / plain loop           %8.2f (goal <= 1.1)\n", windowMs.median / plainMs.median);
    return 0;
}
