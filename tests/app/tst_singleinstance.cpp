#include "app/singleinstance.h"

#include "core/error.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr char Name[] = "zirrabee-test";

// How a later start ended: as the first copy, handed over, or with the error it raised.
struct Outcome
{
    bool first = false;
    QString error;
};

// A later start in a thread of its own: it waits for an answer that this thread's event loop gives.
std::future<Outcome> startLater(const QString &folder, std::chrono::milliseconds patience = 30s)
{
    return std::async(std::launch::async, [folder, patience] {
        SingleInstance later(folder, QLatin1String(Name));
        Outcome outcome;
        try {
            outcome.first = later.claim(patience);
        } catch (const Error &error) {
            outcome.error = error.message();
        }
        return outcome;
    });
}

bool isReady(const std::future<Outcome> &future)
{
    return future.wait_for(0s) == std::future_status::ready;
}

// A first copy that died without letting go: its lock file and socket stay behind.
bool leaveDeadCopy(const QString &folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        SingleInstance dead(folder, QLatin1String(Name));
        ::_exit(dead.claim() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// What the instance logs, for a state that shows nowhere else.
QMutex logMutex;
QStringList logged;

void recordLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&logMutex);
    logged.append(message);
}

bool wasLogged(const QString &message)
{
    const QMutexLocker lock(&logMutex);
    return logged.contains(message);
}

const QStringList Both{u"zirrabee-test.lock"_s, u"zirrabee-test.socket"_s};

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laterStart_data();
    void laterStart();
    void answerWaitsForTheWindow();
    void firstCopyThatNeverAnswers();
    void namesDifferPerHistoryFile();
};

void tst_SingleInstance::laterStart_data()
{
    QTest::addColumn<bool>("deadCopy");
    QTest::addColumn<bool>("closing");
    QTest::newRow("window up") << false << false;
    QTest::newRow("window up, after a copy that died") << true << false;
    QTest::newRow("window closing") << false << true;
}

// With the first copy's window up, a later start hands over and leaves; a lock and a socket left by
// a copy that died do not count. With the window closing, the first copy drops the request and
// lets go of the lock, and the later start becomes the first copy itself.
void tst_SingleInstance::laterStart()
{
    QFETCH(bool, deadCopy);
    QFETCH(bool, closing);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (deadCopy) {
        QVERIFY(leaveDeadCopy(folder.path()));
        QCOMPARE(entries(folder.path()), Both);
    }

    SingleInstance first(folder.path(), QLatin1String(Name));
    QVERIFY(first.claim(1s));
    QCOMPARE(entries(folder.path()), Both);
    int shown = 0;
    first.setShowHandler([&] {
        if (closing)
            QTimer::singleShot(0, &first, &SingleInstance::release);
        else
            ++shown;
        return !closing;
    });

    for (int start = 1; start <= 2; ++start) {
        std::future<Outcome> later = startLater(folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(isReady(later), 30'000);
        const Outcome outcome = later.get();
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.first, closing);
        QCOMPARE(shown, closing ? 0 : start);
        if (closing) {
            // It has gone again, leaving nothing behind.
            QVERIFY(entries(folder.path()).isEmpty());
            break;
        }
    }
}

// A first copy still starting has no window yet: the later start waits for it instead of
// taking the lock or leaving with nothing shown.
void tst_SingleInstance::answerWaitsForTheWindow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SingleInstance first(folder.path(), QLatin1String(Name));
    QVERIFY(first.claim(1s));

    QLoggingCategory::setFilterRules(u"zirrabee.instance.info=true"_s);
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    std::future<Outcome> later = startLater(folder.path());
    QTRY_VERIFY(wasLogged(u"show request: waiting for the window"_s));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    QVERIFY(!isReady(later));

    bool shown = false;
    first.setShowHandler([&] { return shown = true; });
    QTRY_VERIFY_WITH_TIMEOUT(isReady(later), 30'000);
    const Outcome outcome = later.get();
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    QVERIFY(!outcome.first);
    QVERIFY(shown);
}

// A first copy that holds the lock and never answers (this thread runs no event loop meanwhile):
// the later start gives up after its patience with a message, and does not run beside it.
void tst_SingleInstance::firstCopyThatNeverAnswers()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SingleInstance first(folder.path(), QLatin1String(Name));
    QVERIFY(first.claim(1s));
    first.setShowHandler([] { return true; });

    std::future<Outcome> later = startLater(folder.path(), 300ms);
    QVERIFY(later.wait_for(30s) == std::future_status::ready);
    const Outcome outcome = later.get();
    QVERIFY(!outcome.first);
    QVERIFY2(outcome.error.contains(u"没有回应"_s), qPrintable(outcome.error));
}

void tst_SingleInstance::namesDifferPerHistoryFile()
{
    const QString installed = SingleInstance::nameFor(u"/root/.local/share/zirrabee/listview.dat"_s);
    QCOMPARE(SingleInstance::nameFor(u"/root/.local/share/zirrabee/listview.dat"_s), installed);
    QVERIFY(SingleInstance::nameFor(u"/opt/zirrabee/listview.dat"_s) != installed);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
