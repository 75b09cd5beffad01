// Many families at once against one catalogue server: each simulated client holds one
// connection of its own through the client's catalogue classes, as the program does, and
// clicks through the catalogue with think time in between (fill a tree node, open a title's
// page, play a title, follow a play link, search). Prints per-statement p50/p99, errors, the
// clicks per second and the server's memory. Bounded in time; the server is the one that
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
            fail(0, error, true);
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

    void fail(int kind, const CatalogueError &error, bool always = false)
    {
        if (!always && !measuring(Clock::now()))
            return;
        ++m_samples.errors[kind];
        std::lock_guard lock(m_run.mutex);
        ++m_run.messages[u"%1 (%2)"_s.arg(error.message()).arg(error.nativeCode())];
    }

    // Runs one statement and reads every wanted column of every row, as the client does.
    QStringList statement(const Statement &statement, const QString &value, const QString &column, bool allRows)
    {
        const auto started = Clock::now();
        CatalogueQuery::open(*m_query, statement, value);
        QStringList values = allRows ? CatalogueQuery::allValues(*m_query, column)
                                     : QStringList{CatalogueQuery::firstValue(*m_query, column)};
        m_query->Close();
        record(kindOf(statement), started);
        return values;
    }

    void click()
    {
        const int id = std::uniform_int_distribution<int>(1, Titles)(m_random);
        const int roll = std::uniform_int_distribution<int>(0, 99)(m_random);
        const Statement *current = nullptr;
        try {
            if (measuring(Clock::now()))
                ++m_samples.clicks;
            if (roll < 30) {
                const int node = std::uniform_int_distribution<int>(1, Classes)(m_random);
                current = &Statements::ClassIdByName;
                const QString classId = statement(*current, u"儿歌分类%1"_s.arg(node), u"classid"_s, false).first();
                current = &Statements::TitlesByClass;
                statement(*current, classId, u"title"_s, true);
            } else if (roll < 50) {
                current = &Statements::DetailByTitle;
                const QString classId = statement(*current, title(id), u"classid"_s, false).first();
                current = &Statements::ClassNameById;
                statement(*current, classId, u"classname"_s, false);
            } else if (roll < 75) {
                current = &Statements::FlashUrlByTitle;
                statement(*current, title(id), u"flashurl"_s, false);
            } else if (roll < 90) {
                current = &Statements::MovieById;
                statement(*current, QString::number(id), u"flashurl"_s, false);
            } else {
                // What a family types: a whole title, or its beginning and a "%".
                current = &Statements::TitlesLike;
                const QString text = roll < 95 ? title(id) : u"快乐儿歌第%1%"_s.arg(id % 9000 + 1000);
                statement(*current, text, u"title"_s, true);
            }
        } catch (const CatalogueError &error) {
            fail(kindOf(*current), error);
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

void printRow(const char *name, std::vector<float> ms, int errors)
{
    std::sort(ms.begin(), ms.end());
    std::printf("  %-16s %8zu %9.1f %9.1f %9.1f %7d\n", name, ms.size(), percentile(ms, 0.5), percentile(ms, 0.99),
                ms.empty() ? 0.f : ms.back(), errors);
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_load HOST PORT PASSWORD CLIENTS SECONDS SERVER_PID\n");
        return 2;
    }
    Run run;
    run.settings.host = QString::fromLocal8Bit(argv[1]);
    run.settings.port = std::atoi(argv[2]);
    run.settings.password = QString::fromLocal8Bit(argv[3]);
    const int clients = std::atoi(argv[4]);
    const int seconds = std::atoi(argv[5]);
    const qint64 serverPid = std::atoll(argv[6]);

    // The driver sets its library up once, before any thread opens a connection.
    { UniConnection warmUp(run.settings); warmUp.Connect(); }

    const auto start = Clock::now();
    // Measured once every client has arrived and thought once.
    run.measureFrom = start + std::chrono::seconds(RampSeconds) + std::chrono::milliseconds(ThinkMaxMs);
    run.measureUntil = run.measureFrom + std::chrono::seconds(seconds);
    std::vector<Samples> samples(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    threads.reserve(size_t(clients));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&run, &samples, i] { Family(run, samples[size_t(i)], unsigned(i) + 1).live(); });

    std::this_thread::sleep_until(run.measureFrom);
    const double serverCpuBefore = cpuSeconds(serverPid);
    const double ownCpuBefore = cpuSeconds(QCoreApplication::applicationPid());
    std::this_thread::sleep_until(run.measureUntil);
    const double serverCpu = (cpuSeconds(serverPid) - serverCpuBefore) / seconds;
    const double ownCpu = (cpuSeconds(QCoreApplication::applicationPid()) - ownCpuBefore) / seconds;
    const double serverRss = procStatus(serverPid, "VmRSS");
    const double serverPeak = procStatus(serverPid, "VmHWM");
    const double serverThreads = procStatus(serverPid, "Threads");
    {
        std::lock_guard lock(run.mutex);
        run.stop = true;
    }
    run.wake.notify_all();
    std::thread watchdog([] {
        std::this_thread::sleep_for(std::chrono::seconds(GraceSeconds));
        std::fprintf(stderr, "bench_load: clients still busy %d s after the end, giving up\n", GraceSeconds);
        std::fflush(stdout);
        std::_Exit(3);
    });
    watchdog.detach();
    for (std::thread &thread : threads)
        thread.join();

    std::array<std::vector<float>, Kinds> ms;
    std::array<int, Kinds> errors{};
    int clicks = 0;
    for (const Samples &s : samples) {
        for (int k = 0; k < Kinds; ++k) {
            ms[k].insert(ms[k].end(), s.ms[k].begin(), s.ms[k].end());
            errors[k] += s.errors[k];
        }
        clicks += s.clicks;
    }
    std::vector<float> all;
    int allErrors = 0;
    for (int k = 1; k < Kinds; ++k) {
        all.insert(all.end(), ms[k].begin(), ms[k].end());
        allErrors += errors[k];
    }

    std::printf("N = %d clients, think %d-%d s, %d s measured\n", clients, ThinkMinMs / 1000, ThinkMaxMs / 1000, seconds);
    std::printf("  %-16s %8s %9s %9s %9s %7s\n", "statement", "count", "p50 ms", "p99 ms", "max ms", "errors");
    printRow("connect", ms[0], errors[0]);
    for (int k = 1; k < Kinds; ++k)
        printRow(statements[size_t(k - 1)]->name, ms[k], errors[k]);
    printRow("all statements", all, allErrors);
    std::printf("  clicks %.1f/s, statements %.1f/s; CPU: server %.0f %%, clients %.0f %% of one core\n",
                clicks / double(seconds), all.size() / double(seconds), serverCpu * 100, ownCpu * 100);
    std::printf("  server: %.0f MB resident (peak %.0f MB), %.0f threads; this process: peak %.0f MB\n", serverRss,
                serverPeak, serverThreads, procStatus(QCoreApplication::applicationPid(), "VmHWM"));
    for (auto it = run.messages.cbegin(); it != run.messages.cend(); ++it)
        std::printf("  error x%d: %s\n", it.value(), qPrintable(it.key()));
    std::fflush(stdout);
    return 0;
}
