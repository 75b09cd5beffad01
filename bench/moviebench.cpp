// Movie benchmark: time from setting a movie to its first frame, and peak
// memory, for the player control against a bare page with Ruffle showing the
// same movie. Each measurement runs in a fresh process; the figures are medians
// with their spread.

#include "benchsupport.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "platform/webenginebrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Without the child flag, the program builds a temporary site (a copied bare page, a blank page
// and a 24-frame movie made by a Python script), starts a Python test server on it, and then runs
// itself Rounds times for each kind as "--child kind site ruffle". Each child, in measure(), warms
// up a browser engine on the blank page. It then starts the clock and loads the movie, either
// through the player control, where fsCommand ends the wait, or through the bare page, where a
// navigation to ".../firstframe" ends it. After that it waits two seconds and prints the elapsed
// milliseconds and the peak resident kB of its process tree. The parent collects both figures for
// each kind and prints their medians, spread and the player-to-bare ratios.
constexpr int Rounds = 5;
constexpr int TimeoutMs = 60000;

// Peak resident memory in kB of this process and all its descendants (the
// engine's helper processes).
qint64 peakMemoryKb()
{
    // Maps each parent pid to its child pids. After the last ')' of /proc/<pid>/stat, field 0 is
    // the state and field 1 is the parent pid. Names that don't parse as a nonzero number, such as
    // "self", are skipped.
    QMultiMap<qint64, qint64> children;
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!pid.toLongLong() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields.at(1).toLongLong(), pid.toLongLong());
    }
    qint64 total = 0;
    // Walks the tree from this process, always taking the last pid pushed, and adds up each
    // process's own VmHWM. These peaks need not have happened at the same moment. A process that
    // exits between the scan and this read fails the open and is skipped.
    QList<qint64> todo{QCoreApplication::applicationPid()};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeLast();
        todo += children.values(pid);
        QFile status(u"/proc/%1/status"_s.arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                total += line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return total;
}

// Pumps events, waiting up to 50 ms at a time, until the flag is set or TimeoutMs has passed. A
// false result means the wait timed out.
bool waitFor(bool &flag)
{
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < TimeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return flag;
}

// One measurement in this process; prints "<milliseconds> <peak kB>".
int measure(const QString &kind, const QString &site, const QString &rufflePath)
{
    QWidget window;
    window.resize(640, 480);
    window.show();

    // Start the engine before the clock runs: both sides pay that alike.
    bool warm = false;
    // The first CommandStateChange from the blank page counts as the engine being up; if none
    // comes, the child exits with 2.
    WebEngineBrowser warmUp;
    QObject::connect(&warmUp, &BrowserControl::CommandStateChange, [&] { warm = true; });
    warmUp.Navigate(site + "blank.html"_L1);
    if (!waitFor(warm))
        return 2;

    const QString movieUrl = site + "movie.swf"_L1;
    bool shown = false;
    QElapsedTimer clock;
    RuffleMovieFactory factory{QUrl(site), rufflePath};
    std::unique_ptr<MovieControl> movie;
    std::unique_ptr<WebEngineBrowser> bare;
    // The clock starts after the factory is built, so it times creating the control or browser,
    // navigating, and reaching the first frame.
    clock.start();
    if (kind == "player"_L1) {
        movie.reset(factory.create(&window));
        movie->widget()->setGeometry(0, 0, 640, 480);
        movie->widget()->show();
        QObject::connect(static_cast<RuffleMovie *>(movie.get()), &RuffleMovie::fsCommand, [&] { shown = true; });
        movie->setMovie(movieUrl);
    } else {
        bare = std::make_unique<WebEngineBrowser>();
        bare->widget()->setParent(&window);
        bare->widget()->setGeometry(0, 0, 640, 480);
        bare->widget()->show();
        QObject::connect(bare.get(), &BrowserControl::BeforeNavigate2, [&](const QString &url, bool *cancel) {
            // The bare page reports its first frame by navigating to a URL ending in
            // "/firstframe"; cancelling that navigation keeps the page showing.
            if (url.endsWith("/firstframe"_L1)) {
                shown = true;
                *cancel = true;
            }
        });
        bare->Navigate(site + "bare.html?movie="_L1 + QString::fromUtf8(QUrl::toPercentEncoding(movieUrl)));
    }
    // Exit code 3 means no first frame arrived within TimeoutMs.
    if (!waitFor(shown))
        return 3;
    const qint64 elapsed = clock.elapsed();
    // Let the movie play on a while so that memory reaches its working level.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("%lld %lld\n", static_cast<long long>(elapsed), static_cast<long long>(peakMemoryKb()));
    return 0;
}

int run(const QString &rufflePath)
{
    QTemporaryDir root;
    QFile::copy(QString::fromUtf8(ZIRRABEE_BARE_PAGE), root.filePath(u"bare.html"_s));
    QFile blank(root.filePath(u"blank.html"_s));
    if (!blank.open(QIODevice::WriteOnly))
        return 1;
    blank.write("<!DOCTYPE html><title>blank</title>");
    blank.close();
    // If the movie script fails, run returns 1 before the server is started.
    const int made = QProcess::execute(u"python3"_s, {QString::fromUtf8(ZIRRABEE_MAKESWF), root.filePath(u"movie.swf"_s),
                                                      u"--frames"_s, u"24"_s, u"--report-frames"_s, u"--compressed"_s,
                                                      u"--colors"_s, u"e62828,28a0e6,f0c020"_s});
    if (made != 0)
        return 1;

    QProcess server;
    server.start(u"python3"_s, {QString::fromUtf8(ZIRRABEE_TESTSITE), root.path(), u"--ruffle"_s, rufflePath});
    // The server's first line of output is read as its port; run gives up with 1 if nothing
    // arrives within 10 s.
    if (!server.waitForReadyRead(10000))
        return 1;
    const QString site = u"http://127.0.0.1:%1/"_s.arg(QString::fromUtf8(server.readLine().trimmed()));

    QMap<QString, std::vector<double>> times;
    QMap<QString, std::vector<double>> memory;
    // Each round measures player, then bare, each in a fresh child. A child that exits nonzero or
    // prints anything other than two figures ends the whole run with 1.
    for (int round = 0; round < Rounds; ++round) {
        for (const QString &kind : {u"player"_s, u"bare"_s}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, kind, site, rufflePath});
            child.waitForFinished(TimeoutMs * 2);
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (child.exitCode() != 0 || figures.size() != 2) {
                std::fprintf(stderr, "%s measurement failed (exit %d)\n", qPrintable(kind), child.exitCode());
                return 1;
            }
            times[kind].push_back(figures.at(0).toDouble());
            // kB to MB, e.g. 524288 kB becomes 512 MB.
            memory[kind].push_back(figures.at(1).toDouble() / 1024);
        }
    }
    server.kill();
    server.waitForFinished();

    const Bench::Figures playerTime = Bench::figures(times[u"player"_s]);
    const Bench::Figures bareTime = Bench::figures(times[u"bare"_s]);
    const Bench::Figures playerMemory = Bench::figures(memory[u"player"_s]);
    const Bench::Figures bareMemory = Bench::figures(memory[u"bare"_s]);
    std::printf("Movie set to first frame, %d runs each, median (min-max):\n", Rounds);
    std::printf("  player control  %s   peak memory %s\n", Bench::text(playerTime, "ms", 0).c_str(),
                Bench::text(playerMemory, "MB", 0).c_str());
    std::printf("  bare Ruffle     %s   peak memory %s\n", Bench::text(bareTime, "ms", 0).c_str(),
                Bench::text(bareMemory, "MB", 0).c_str());
    // Ratios of the medians; for example, 600 ms against 500 ms gives 1.20, just inside the goal.
    std::printf("  ratio (goal <= 1.2): time %.2f, memory %.2f\n", playerTime.median / bareTime.median,
                playerMemory.median / bareMemory.median);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString defaultRuffle = QString::fromUtf8(ZIRRABEE_RUFFLE_DIR);
    // A child is recognised by exactly four arguments after the program name, the first being
    // --child. Otherwise an optional first argument names the Ruffle folder.
    if (arguments.size() == 5 && arguments.at(1) == "--child"_L1)
        return measure(arguments.at(2), arguments.at(3), arguments.at(4));
    return run(arguments.size() > 1 ? arguments.at(1) : defaultRuffle);
}
