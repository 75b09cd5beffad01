// Opens a local store holding 1,000 kept positions and a year of watched seconds (365 days of
// 20 titles) in a fresh process each time, as the program does once per run: LocalStore's own
// open, the same after LocalStore::check() ran on a worker thread (the program's way: only the
// open is timed, on the main thread), and the same steps on a plain connection with and without
// the quick check. Each child opens twice, so that the second open shows the cost without
// loading the driver.

#include "core/localstore.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 5;
constexpr int Titles = 20;
constexpr int Days = 365;

struct Side
{
    const char *mode;
    const char *name;
    std::vector<double> first = {};
    std::vector<double> second = {};
    // The worker's check before the first open, for the side that has one.
    std::vector<double> check = {};
};

void fill(const QString &path)
{
    LocalStore store(path);
    for (int i = 0; i < LocalStore::MaxPositions; ++i)
        store.keepPosition(u"一首很长很长的儿歌的名字%1"_s.arg(i), i * 10);
    const QDate first(2026, 1, 1);
    for (int day = 0; day < Days; ++day) {
        for (int title = 0; title < Titles; ++title)
            store.addWatchedSeconds(u"一首很长很长的儿歌的名字%1"_s.arg(title), first.addDays(day), 60 + title);
    }
}

// LocalStore's opening steps on a plain connection, the quick check only when asked.
void plainOpen(const QString &path, bool check)
{
    static int connections;
    const QString name = u"plain-%1"_s.arg(++connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (!db.open())
            Bench::fail(db.lastError().text());
        QSqlQuery query(db);
        QStringList pragmas = {u"PRAGMA journal_mode = WAL"_s, u"PRAGMA synchronous = NORMAL"_s};
        if (check)
            pragmas.append(u"PRAGMA quick_check"_s);
        pragmas.append(u"PRAGMA user_version"_s);
        for (const QString &pragma : pragmas) {
            if (!query.exec(pragma))
                Bench::fail(query.lastError().text());
            query.next();
        }
        if (query.value(0).toInt() != 1)
            Bench::fail(u"the store's version is not 1"_s);
    }
    QSqlDatabase::removeDatabase(name);
}

// The child: opens the store twice in the way mode names and prints both times, then the
// worker's first check for the "checked" mode.
int child(const QString &mode, const QString &path)
{
    std::vector<double> times;
    std::vector<double> checks;
    for (int i = 0; i < 2; ++i) {
        LocalStore::Checkup checkup;
        if (mode == "checked"_L1) {
            std::thread worker([&] { checks.push_back(Bench::timed([&] { checkup = LocalStore::check(path); })()); });
            worker.join();
            if (checkup.health != LocalStore::Health::Sound)
                Bench::fail(u"the check found the store not sound: "_s + checkup.reason);
        }
        times.push_back(Bench::timed([&] {
            if (mode == "store"_L1 || mode == "checked"_L1) {
                LocalStore store(path);
                store.open(checkup);
                if (!store.isOnDisk())
                    Bench::fail(store.takeNotice());
            } else {
                plainOpen(path, mode == "check"_L1);
            }
        })());
    }
    std::printf("%f %f %f\n", times[0], times[1], checks.empty() ? 0.0 : checks[0]);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--child"_L1)
        return child(args[2], args[3]);

    QTemporaryDir dir;
    if (!dir.isValid())
        Bench::fail(u"no temporary folder: "_s + dir.errorString());
    const QString path = LocalStore::pathIn(dir.path());
    fill(path);

    Side sides[] = {
        {"store", "LocalStore::open"},
        {"checked", "LocalStore::open after a worker's check"},
        {"check", "plain steps with quick_check"},
        {"nocheck", "plain steps without quick_check"},
    };
    // One unmeasured round, then the sides take turns at going first.
    for (int round = 0; round <= Rounds; ++round) {
        for (size_t i = 0; i < std::size(sides); ++i) {
            Side &side = sides[(size_t(round) + i) % std::size(sides)];
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(), {u"--child"_s, QString::fromLatin1(side.mode), path});
            if (!process.waitForFinished(60'000) || process.exitCode() != 0)
                Bench::fail(u"%1: %2"_s.arg(QString::fromLatin1(side.mode), process.readAllStandardError()));
            const QList<QByteArray> times = process.readAllStandardOutput().trimmed().split(' ');
            if (round > 0) {
                side.first.push_back(times.value(0).toDouble());
                side.second.push_back(times.value(1).toDouble());
                side.check.push_back(times.value(2).toDouble());
            }
        }
    }

    std::printf("store of %d positions and %d watched rows (%lld KiB), %d fresh processes each, median (min-max)\n",
                LocalStore::MaxPositions, Titles * Days, qlonglong(QFileInfo(path).size() / 1024), Rounds);
    std::printf("  %-40s %-28s %s\n", "", "first open (driver loads)", "second open");
    for (const Side &side : sides) {
        std::printf("  %-40s %-28s %s\n", side.name, Bench::text(Bench::figures(side.first), "ms", 3).c_str(),
                    Bench::text(Bench::figures(side.second), "ms", 3).c_str());
    }
    std::printf("  the worker's check before the first open: %s\n",
                Bench::text(Bench::figures(sides[1].check), "ms", 3).c_str());
    std::printf("  quick_check, by the medians: %.3f ms on a first open, %.3f ms on a second\n",
                Bench::figures(sides[2].first).median - Bench::figures(sides[3].first).median,
                Bench::figures(sides[2].second).median - Bench::figures(sides[3].second).median);
    return 0;
}
