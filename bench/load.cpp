// Many families at once against one catalogue server: each simulated client holds one
// connection of its own through the client's catalogue classes, as the program does, and
// clicks through the catalogue with think time in between (fill a tree node, open a title's
// page, play a title, follow a play link, search). Prints per-statement p50/p99, errors, the
// clicks per second and the server's memory, for two runs side by side. A statement belongs to
// the measured time by when it started, and one that fails counts in the times as well as in
// the errors, so the slowest ones stay in p99. Bounded in time; the server is the one that
// bench/run-load starts on the loopback.
//
//   bench_load HOST PORT PASSWORD CLIENTS SECONDS SERVER_PID

#include "catalogue/catalogueerror.h"
#include "catalogue/cataloguequery.h"
#include "catalogue/uniconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {
// The catalogue that bench/load-catalogue.sql generates.
constexpr int Titles = 1000000;
constexpr int Classes = 1000;
// A family reads a page or watches a bit between two clicks.
constexpr int ThinkMinMs = 1000;
constexpr int ThinkMaxMs = 5000;
// Clients open their connections spread over this time, as families arrive.
constexpr int RampSeconds = 10;
// Time left to the clicks under way when the run ends; a statement is bounded by the read timeout.
constexpr int GraceSeconds = 45;

const std::array<const Statement *, 7> statements{&Statements::ClassIdByName, &Statements::TitlesByClass,
                                                  &Statements::DetailByTitle, &Statements::ClassNameById,
                                                  &Statements::FlashUrlByTitle, &Statements::MovieById,
                                                  &Statements::TitlesLike};
// Row 0 is the connect; rows 1 to 7 the statements in the order above.
constexpr int Kinds = 1 + int(statements.size());

int kindOf(const Statement &statement)
{
    return 1 + int(std::find(statements.begin(), statements.end(), &statement) - statements.begin());
}

QString title(int id)
{
    return u"快乐儿歌第%1集"_s.arg(id);
}

struct Samples
{
    std::array<std::vector<float>, Kinds> ms;
    std::array<int, Kinds> errors{};
    int clicks = 0;
};

struct Run
{
    CatalogueSettings settings;
    Clock::time_point measureFrom;
    Clock::time_point measureUntil;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    QMap<QString, int> messages; // under mutex
};

class Family
{
public:
    Family(Run &run, Samples &samples, unsigned seed) : m_run(run), m_samples(samples), m_random(seed) {}

    void live()
    {
        UniConnection connection(m_run.settings);
        UniQuery query(connection);
        m_query = &query;
        if (!pause(std::uniform_int_distribution<int>(0, RampSeconds * 1000)(m_random)))
            return;
        const auto started = Clock::now();
        try {
            connection.Connect();
            record(0, started, true);
        } catch (const CatalogueError &error) {
            record(0, started, true);
            fail(0, started, error, true);
        }
        while (pause(std::uniform_int_distribution<int>(ThinkMinMs, ThinkMaxMs)(m_random)))
            click();
        query.Close();
        connection.Disconnect();
    }

private:
    // False when the run has ended.
    bool pause(int ms)
    {
        std::unique_lock lock(m_run.mutex);
        return !m_run.wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_run.stop.load(); });
    }

    bool measuring(Clock::time_point at) const { return at >= m_run.measureFrom && at < m_run.measureUntil; }

    void record(int kind, Clock::time_point started, bool always = false)
    {
        const auto now = Clock::now();
        if (always || measuring(started))
            m_samples.ms[kind].push_back(std::chrono::duration<float, std::milli>(now - started).count());
    }

    // Counted by when the statement started, as its time is: one that fails late belongs to the
    // window it was sent in.
    void fail(int kind, Clock::time_point started, const CatalogueError &error, bool always = false)
    {
        if (!always && !measuring(started))
            return;
        ++m_samples.errors[kind];
        std::lock_guard lock(m_run.mutex);
        ++m_run.messages[u"%1 (%2)"_s.arg(error.message()).arg(error.nativeCode())];
    }

    // Runs one statement and reads every wanted column of every row, as the client does. A
    // failure is timed too: the family waited for it, and the slowest statements are those
    // that end in a timeout.
    QStringList statement(const Statement &statement, const QString &value, const QString &column, bool allRows)
    {
        const int kind = kindOf(statement);
        const auto started = Clock::now();
        try {
            CatalogueQuery::open(*m_query, statement, value);
            QStringList values = allRows ? CatalogueQuery::allValues(*m_query, column)
                                         : QStringList{CatalogueQuery::firstValue(*m_query, column)};
            m_query->Close();
            record(kind, started);
            return values;
        } catch (const CatalogueError &error) {
            record(kind, started);
            fail(kind, started, error);
            throw;
        }
    }

    void click()
    {
        const int id = std::uniform_int_distribution<int>(1, Titles)(m_random);
        const int roll = std::uniform_int_distribution<int>(0, 99)(m_random);
        try {
            if (measuring(Clock::now()))
                ++m_samples.clicks;
            if (roll < 30) {
                const int node = std::uniform_int_distribution<int>(1, Classes)(m_random);
                const QString classId =
                    statement(Statements::ClassIdByName, u"儿歌分类%1"_s.arg(node), u"classid"_s, false).first();
                statement(Statements::TitlesByClass, classId, u"title"_s, true);
            } else if (roll < 50) {
                const QString classId = statement(Statements::DetailByTitle, title(id), u"classid"_s, false).first();
                statement(Statements::ClassNameById, classId, u"classname"_s, false);
            } else if (roll < 75) {
                statement(Statements::FlashUrlByTitle, title(id), u"flashurl"_s, false);
            } else if (roll < 90) {
                statement(Statements::MovieById, QString::number(id), u"flashurl"_s, false);
            } else {
                // What a family types: a whole title, or its beginning and a "%".
                const QString text = roll < 95 ? title(id) : u"快乐儿歌第%1%"_s.arg(id % 9000 + 1000);
                statement(Statements::TitlesLike, text, u"title"_s, true);
            }
        } catch (const CatalogueError &) {
            // Timed and counted by statement(); the family's click ends there.
        }
    }

    Run &m_run;
    Samples &m_samples;
    std::mt19937 m_random;
    UniQuery *m_query = nullptr;
};

// "VmRSS", "VmHWM" in MB, "Threads" as a count; -1 when the process is gone.
double procStatus(qint64 pid, const char *field)
{
    QFile file(u"/proc/%1/status"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const double value = line.mid(key.size()).trimmed().split(' ').first().toDouble();
            return line.endsWith("kB") ? value / 1024 : value;
        }
    }
    return -1;
}

// User and system CPU time of a process in seconds; -1 when it is gone.
double cpuSeconds(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

float percentile(const std::vector<float> &sorted, double q)
{
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

// What one run measured. Failed statements are in ms too, timed until they failed.
struct Result
{
    std::array<std::vector<float>, Kinds> ms;
    std::array<int, Kinds> errors{};
    std::vector<float> all;
    int allErrors = 0;
    int clicks = 0;
    double serverCpu = 0;
    double ownCpu = 0;
    double serverRss = 0;
    double serverPeak = 0;
    double serverThreads = 0;
    QMap<QString, int> messages;
};

// Every client arrives within the ramp, thinks once, and is then measured for the given seconds.
Result measure(const CatalogueSettings &settings, int clients, int seconds, qint64 serverPid)
{
    Run run;
    run.settings = settings;
    const auto start = Clock::now();
    run.measureFrom = start + std::chrono::seconds(RampSeconds) + std::chrono::milliseconds(ThinkMaxMs);
    run.measureUntil = run.measureFrom + std::chrono::seconds(seconds);
    std::vector<Samples> samples(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    threads.reserve(size_t(clients));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&run, &samples, i] { Family(run, samples[size_t(i)], unsigned(i) + 1).live(); });

    Result result;
    std::this_thread::sleep_until(run.measureFrom);
    const double serverCpuBefore = cpuSeconds(serverPid);
    const double ownCpuBefore = cpuSeconds(QCoreApplication::applicationPid());
    std::this_thread::sleep_until(run.measureUntil);
    result.serverCpu = (cpuSeconds(serverPid) - serverCpuBefore) / seconds;
    result.ownCpu = (cpuSeconds(QCoreApplication::applicationPid()) - ownCpuBefore) / seconds;
    result.serverRss = procStatus(serverPid, "VmRSS");
    result.serverPeak = procStatus(serverPid, "VmHWM");
    result.serverThreads = procStatus(serverPid, "Threads");
    {
        std::lock_guard lock(run.mutex);
        run.stop = true;
    }
    run.wake.notify_all();
    std::mutex joinedMutex;
    std::condition_variable joinedWake;
    bool joined = false;
    std::thread watchdog([&] {
        std::unique_lock lock(joinedMutex);
        if (joinedWake.wait_for(lock, std::chrono::seconds(GraceSeconds), [&] { return joined; }))
            return;
        std::fprintf(stderr, "bench_load: clients still busy %d s after the end, giving up\n", GraceSeconds);
        std::fflush(stdout);
        std::_Exit(3);
    });
    for (std::thread &thread : threads)
        thread.join();
    {
        std::lock_guard lock(joinedMutex);
        joined = true;
    }
    joinedWake.notify_all();
    watchdog.join();

    for (const Samples &s : samples) {
        for (int k = 0; k < Kinds; ++k) {
            result.ms[k].insert(result.ms[k].end(), s.ms[k].begin(), s.ms[k].end());
            result.errors[k] += s.errors[k];
        }
        result.clicks += s.clicks;
    }
    for (int k = 0; k < Kinds; ++k)
        std::sort(result.ms[k].begin(), result.ms[k].end());
    for (int k = 1; k < Kinds; ++k) {
        result.all.insert(result.all.end(), result.ms[k].begin(), result.ms[k].end());
        result.allErrors += result.errors[k];
    }
    std::sort(result.all.begin(), result.all.end());
    result.messages = run.messages;
    return result;
}

// "a / b" of two runs' figures, right-aligned in a column.
std::string pair(double a, double b, const char *format)
{
    char one[32];
    char two[32];
    char both[72];
    std::snprintf(one, sizeof one, format, a);
    std::snprintf(two, sizeof two, format, b);
    std::snprintf(both, sizeof both, "%s / %s", one, two);
    return both;
}

void printRow(const char *name, const std::vector<float> &a, const std::vector<float> &b, int errorsA, int errorsB)
{
    const auto max = [](const std::vector<float> &ms) { return ms.empty() ? 0.f : ms.back(); };
    std::printf("  %-16s %17s %17s %19s %19s %13s\n", name, pair(double(a.size()), double(b.size()), "%.0f").c_str(),
                pair(percentile(a, 0.5), percentile(b, 0.5), "%.1f").c_str(),
                pair(percentile(a, 0.99), percentile(b, 0.99), "%.1f").c_str(), pair(max(a), max(b), "%.1f").c_str(),
                pair(errorsA, errorsB, "%.0f").c_str());
}

// How far two runs' figures lie apart, as a share of the smaller one.
double spread(double a, double b)
{
    return std::min(a, b) > 0 ? (std::max(a, b) / std::min(a, b) - 1) * 100 : 0;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_load HOST PORT PASSWORD CLIENTS SECONDS SERVER_PID\n");
        return 2;
    }
    CatalogueSettings settings;
    settings.host = QString::fromLocal8Bit(argv[1]);
    settings.port = std::atoi(argv[2]);
    settings.password = QString::fromLocal8Bit(argv[3]);
    const int clients = std::atoi(argv[4]);
    const int seconds = std::atoi(argv[5]);
    const qint64 serverPid = std::atoll(argv[6]);

    // The driver sets its library up once, before any thread opens a connection.
    { UniConnection warmUp(settings); warmUp.Connect(); }

    // Two runs one after the other against the same server: a shared machine moves one run's
    // tail by itself, and the gap between the two shows how far to trust either.
    const std::array<Result, 2> runs{measure(settings, clients, seconds, serverPid),
                                     measure(settings, clients, seconds, serverPid)};
    const Result &a = runs[0];
    const Result &b = runs[1];

    std::printf("N = %d clients, think %d-%d s, %d s measured, two runs (first / second)\n", clients,
                ThinkMinMs / 1000, ThinkMaxMs / 1000, seconds);
    std::printf("  %-16s %17s %17s %19s %19s %13s\n", "statement", "count", "p50 ms", "p99 ms", "max ms", "errors");
    printRow("connect", a.ms[0], b.ms[0], a.errors[0], b.errors[0]);
    for (int k = 1; k < Kinds; ++k)
        printRow(statements[size_t(k - 1)]->name, a.ms[k], b.ms[k], a.errors[k], b.errors[k]);
    printRow("all statements", a.all, b.all, a.allErrors, b.allErrors);
    std::printf("  spread between the runs, all statements: p50 %.0f %%, p99 %.0f %%\n",
                spread(percentile(a.all, 0.5), percentile(b.all, 0.5)),
                spread(percentile(a.all, 0.99), percentile(b.all, 0.99)));
    for (const Result &r : runs) {
        std::printf("  run %d: clicks %.1f/s, statements %.1f/s; CPU: server %.0f %%, clients %.0f %% of one core; "
                    "server %.0f MB resident (peak %.0f MB), %.0f threads\n",
                    int(&r - runs.data()) + 1, r.clicks / double(seconds), double(r.all.size()) / seconds,
                    r.serverCpu * 100, r.ownCpu * 100, r.serverRss, r.serverPeak, r.serverThreads);
        for (auto it = r.messages.cbegin(); it != r.messages.cend(); ++it)
            std::printf("    error x%d: %s\n", it.value(), qPrintable(it.key()));
    }
    std::printf("  this process: peak %.0f MB\n", procStatus(QCoreApplication::applicationPid(), "VmHWM"));
    std::fflush(stdout);
    return 0;
}
