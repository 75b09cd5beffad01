// Lists a 100,000-row title search in the main window (the search button,
// through to the filled results list) and sets it against a plain QSqlQuery
// loop fetching the same rows, in the same run, round by round. Also weighs the listed results:
// the heap the window holds with them against the window after a search that
// found nothing, set against the titles' own characters. Expects the server
// that bench/run-catalogue starts.

#include "catalogue/cataloguelookup.h"
#include "doubles/fakebrowser.h"
#include "forms/main/tmainform.h"
#include "benchsupport.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <malloc.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString Pattern = u"快乐儿歌第%"_s;

double heapMB()
{
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const CatalogueSettings settings = TestDatabase::settings();

    Tmainform mainform(std::make_unique<CatalogueLookup>(settings), u"http://site.test/"_s, new FakeBrowser, new FakeBrowser, QString());
    mainform.show();
    auto *edit = mainform.findChild<QLineEdit *>(u"sEdit1"_s);
    auto *button = mainform.findChild<QPushButton *>(u"sButton1"_s);
    auto *results = mainform.findChild<TitleListView *>(u"sListBox3"_s);
    // The connection and the window's lazy parts are made by a first search.
    edit->setText(u"没有这样的歌%"_s);
    button->click();
    QCoreApplication::processEvents();
    const double emptyMB = heapMB();

    // Weighed after one search, before the timing: the list holds one search's titles at a time.
    edit->setText(Pattern);
    button->click();
    QCoreApplication::processEvents();
    const int listed = results->titles()->rowCount();
    const double listedMB = heapMB() - emptyMB;
    qsizetype titleBytes = 0;
    for (const QString &title : results->titles()->titles())
        titleBytes += title.size() * qsizetype(sizeof(QChar));
    const double titlesMB = double(titleBytes) / (1024 * 1024);

    // The window's statement alone, without the list: the rest of the click is the list's.
    CatalogueLookup lookup(settings);
    QSqlDatabase db = Bench::plainConnection(settings);
    qsizetype fetched = 0;
    const std::vector<std::vector<double>> times = Bench::interleaved({
        Bench::timed([&] {
            button->click();
            // Include the repaint the family waits for.
            QCoreApplication::processEvents();
        }),
        Bench::timed([&] { lookup.titlesLike(Pattern); }),
        Bench::timed([&] {
            fetched =
                Bench::plainLoop(db, u"SELECT `title` FROM`morrowick_ecms_game` where    title  like ?"_s, Pattern);
        }),
    });
    const Bench::Figures windowMs = Bench::figures(times[0]);
    const Bench::Figures lookupMs = Bench::figures(times[1]);
    const Bench::Figures plainMs = Bench::figures(times[2]);

    if (listed != fetched)
        Bench::fail(u"row counts differ: %1 listed, %2 fetched"_s.arg(listed).arg(fetched));

    std::printf("TitlesLike \"%s\", %d rows, %d rounds of the three in turn, median (min-max), ratios by round:\n",
                qPrintable(Pattern), listed, Bench::Runs);
    std::printf("  search button to filled list     %s\n", Bench::text(windowMs, "ms").c_str());
    std::printf("  titlesLike alone (no window)     %s\n", Bench::text(lookupMs, "ms").c_str());
    std::printf("  plain QSqlQuery next() loop      %s\n", Bench::text(plainMs, "ms").c_str());
    std::printf("  search / plain loop              %8.2f (goal <= 1.1)\n", Bench::ratio(times[0], times[2]));
    std::printf("Memory (heap in use) of the window listing them:\n");
    std::printf("  window after a search listing nothing  %8.2f MB\n", emptyMB);
    std::printf("  added by the listed results            %8.2f MB\n", listedMB);
    std::printf("  the titles' own characters (UTF-16)    %8.2f MB\n", titlesMB);
    std::printf("  results / titles                       %8.2f (goal <= 1.5)\n", listedMB / titlesMB);
    return 0;
}
