// Every catalogue action of the main window while the real server is stopped, killed, frozen,
// or replaced by a listener that never answers or a port that drops every packet: one message
// with the driver's text, nothing else changes, each action waits out exactly the timeouts its
// fault costs, and the first action once the server is back succeeds on the same window.
#include "forms/formfixture.h"
#include "core/titlelistmodel.h"
#include "core/titletreemodel.h"
#include "forms/main/titlelistview.h"
#include "support/blackhole.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTreeView>

#include <functional>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// What a catalogue action may change in the windows.
struct WindowState
{
    QStringList tree;
    QStringList results;
    bool resultsShown = false;
    QStringList history;
    QStringList playlist;
    QStringList navigations;
    qsizetype movies = 0;
    QString caption;
    bool playerShown = false;
};

QStringList texts(const TitleListView *list)
{
    QStringList result;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        result.append(list->model()->index(i, 0).data().toString());
    return result;
}

void collect(const QModelIndex &node, const QString &indent, QStringList &out)
{
    out.append(indent + node.data().toString());
    for (int i = 0; i < node.model()->rowCount(node); ++i)
        collect(node.model()->index(i, 0, node), indent + u' ', out);
}

WindowState stateOf(FormFixture &f)
{
    WindowState s;
    const auto *tree = f.find<QTreeView>("sTreeView1");
    for (int i = 0; i < tree->model()->rowCount(); ++i)
        collect(tree->model()->index(i, 0), QString(), s.tree);
    const auto *results = f.find<TitleListView>("sListBox3");
    s.results = texts(results);
    s.resultsShown = !results->isHidden();
    s.history = texts(f.find<TitleListView>("sListBox1"));
    s.playlist = texts(f.find<TitleListView>("sListBox4"));
    s.navigations = f.browser1->calls;
    s.movies = f.movies.created.size();
    s.caption = f.showform->windowTitle();
    s.playerShown = f.showform->isVisible();
    return s;
}

QModelIndex category(FormFixture &f, const QString &name)
{
    const QAbstractItemModel *nodes = f.find<QTreeView>("sTreeView1")->model();
    const auto found = nodes->match(nodes->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void trigger(FormFixture &f, const char *action)
{
    f.mainform->findChild<QAction *>(QLatin1String(action))->trigger();
}

void selectHistoryEntry(FormFixture &f, const QString &title)
{
    auto *history = f.find<TitleListView>("sListBox1");
    const auto found = history->model()->match(history->model()->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly);
    history->setCurrentIndex(found.isEmpty() ? QModelIndex() : found.first());
}

// A catalogue action as the user starts it, and what success looks like afterwards.
struct Action
{
    std::function<void(FormFixture &)> run;
    std::function<bool(FormFixture &)> succeeded;
    // The search empties its results before it asks the server.
    bool emptiesResults = false;
};

const QString SongsCategory = u"中文儿歌"_s;
const QString Cartoon = u"喜羊羊与灰太狼"_s;

Action treeFill()
{
    return {[](FormFixture &f) {
                auto *tree = f.find<QTreeView>("sTreeView1");
                const QModelIndex node = category(f, SongsCategory);
                tree->scrollTo(node);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
            },
            [](FormFixture &f) {
                const QModelIndex songs = category(f, SongsCategory);
                return songs.model()->rowCount(songs) == 7;
            }};
}

Action search()
{
    return {[](FormFixture &f) {
                f.find<QLineEdit>("sEdit1")->setText(u"小%"_s);
                f.find<QPushButton>("sButton1")->click();
            },
            [](FormFixture &f) { return f.find<TitleListView>("sListBox3")->model()->rowCount() == 8; }, true};
}

Action detailPage()
{
    return {[](FormFixture &f) {
                selectHistoryEntry(f, Cartoon);
                trigger(f, "N1");
            },
            [](FormFixture &f) { return f.browser1->calls.endsWith(u"Navigate http://site.test/donghuapian/1234.htm"_s); }};
}

Action treeShowDetails()
{
    return {[](FormFixture &f) {
                auto *tree = f.find<QTreeView>("sTreeView1");
                const QModelIndex rhymes = category(f, u"童谣"_s);
                tree->setCurrentIndex(rhymes.model()->index(0, 0, rhymes));
                trigger(f, "N6");
            },
            [](FormFixture &f) { return f.browser1->calls.endsWith(u"Navigate http://site.test/tingerge/tongyao/567.html"_s); }};
}

Action play()
{
    return {[](FormFixture &f) {
                selectHistoryEntry(f, Cartoon);
                trigger(f, "N18");
            },
            [](FormFixture &f) { return !f.movies.created.isEmpty() && f.showform->isVisible(); }};
}

Action playLink()
{
    return {[](FormFixture &f) {
                QVERIFY(f.browser1->simulateNavigation(u"http://site.test/tingerge/tongyao/567_play.html"_s));
                // The box follows once the engine's call has returned.
                QCoreApplication::processEvents();
            },
            [](FormFixture &f) { return f.showform->windowTitle() == u"小老鼠上灯台"_s && !f.movies.created.isEmpty(); }};
}

QList<std::pair<const char *, Action>> actions()
{
    return {{"tree fill", treeFill()}, {"search", search()}, {"detail page", detailPage()},
            {"tree show details", treeShowDetails()}, {"play", play()}, {"play link", playLink()}};
}

// The window as a family has it: the tree open with one title under 童谣, a history to act on.
void prepare(FormFixture &f)
{
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.mainform.get()));
    f.find<QTreeView>("sTreeView1")->expandAll();
    qobject_cast<TitleTreeModel *>(f.find<QTreeView>("sTreeView1")->model())->append(category(f, u"童谣"_s), {u"小老鼠上灯台"_s});
    f.find<TitleListView>("sListBox1")->titles()->append({u"两只老虎"_s, Cartoon});
    f.find<TitleListView>("sListBox4")->titles()->append(u"小星星"_s);
}

void compareUnchanged(const WindowState &after, const WindowState &before, bool emptiesResults)
{
    QCOMPARE(after.tree, before.tree);
    QCOMPARE(after.results, emptiesResults ? QStringList() : before.results);
    QCOMPARE(after.resultsShown, before.resultsShown);
    QCOMPARE(after.history, before.history);
    QCOMPARE(after.playlist, before.playlist);
    QCOMPARE(after.navigations, before.navigations);
    QCOMPARE(after.movies, before.movies);
    QCOMPARE(after.caption, before.caption);
    QCOMPARE(after.playerShown, before.playerShown);
}

qint64 serverPid()
{
    QFile env(QDir(qEnvironmentVariable("ZIRRABEE_TESTDB_DIR")).filePath(u"server.env"_s));
    if (!env.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : env.readAll().split('\n')) {
        if (line.startsWith("pid="))
            return line.mid(4).toLongLong();
    }
    return 0;
}

// Gone, or a zombie nobody has reaped yet.
bool processGone(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype paren = text.lastIndexOf(')');
    return paren >= 0 && text.mid(paren + 2, 1) == "Z";
}

// The timeouts a fault makes an action wait out.
struct Timeouts
{
    int connects = 0;
    int reads = 0;
};

// Empty when an action took its fault's timeouts, no fewer, and less than one connect timeout
// more: the least a second attempt or a server tried twice would add.
QString wrongWait(qint64 ms, Timeouts timeouts, const CatalogueSettings &settings)
{
    const qint64 expected = 1000 * qint64(timeouts.connects * settings.connectTimeoutSeconds + timeouts.reads * settings.readTimeoutSeconds);
    if (ms >= expected - 100 && ms < expected + 1000 * settings.connectTimeoutSeconds)
        return QString();
    return u"%1 ms, %2 ms expected"_s.arg(ms).arg(expected);
}

const Timeouts noTimeout;
const Timeouts oneConnectTimeout{1, 0};

#define QVERIFY_WAITED(ms, timeouts, settings) \
    do { \
        const QString wrongWait_ = wrongWait(ms, timeouts, settings); \
        QVERIFY2(wrongWait_.isEmpty(), qPrintable(wrongWait_)); \
    } while (false)

// Every thread of the process stopped. SIGSTOP stops a multi-threaded process only once one of
// its threads has run to take the signal; until then the server may still answer a statement.
bool processStopped(qint64 pid)
{
    const QStringList threads = QDir(u"/proc/%1/task"_s.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile stat(u"/proc/%1/task/%2/stat"_s.arg(pid).arg(thread));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype paren = text.lastIndexOf(')');
        if (paren < 0 || text.mid(paren + 2, 1) != "T")
            return false;
    }
    return !threads.isEmpty();
}

enum class Fault { Stopped, Killed, Frozen };

// Injects a fault into the fixture's server for its lifetime; the server is whole again after.
class ServerFault
{
public:
    explicit ServerFault(Fault fault) : m_fault(fault), m_pid(serverPid())
    {
        switch (fault) {
        case Fault::Stopped:
            TestDatabase::stopServer();
            break;
        case Fault::Killed:
            ::kill(pid_t(m_pid), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(processGone(m_pid), 10'000);
            break;
        case Fault::Frozen:
            ::kill(pid_t(m_pid), SIGSTOP);
            QTRY_VERIFY_WITH_TIMEOUT(processStopped(m_pid), 10'000);
            break;
        }
    }
    ~ServerFault() { end(); }
    ServerFault(const ServerFault &) = delete;
    ServerFault &operator=(const ServerFault &) = delete;

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_fault == Fault::Frozen)
            ::kill(pid_t(m_pid), SIGCONT);
        else
            TestDatabase::startServer();
    }

private:
    Fault m_fault;
    qint64 m_pid;
    bool m_ended = false;
};

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Timeouts)

class tst_CatalogueFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverAway_data();
    void serverAway();
    void serverNeverAnswers_data();
    void serverNeverAnswers();
    void firstServerBlackHoled_data();
    void firstServerBlackHoled();
};

void tst_CatalogueFaults::serverAway_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Timeouts>("timeouts");
    QTest::addColumn<Action>("action");

    // A stopped or killed server refuses the new connection at once. A frozen one lets the
    // statement wait out the read timeout, then accepts the new connection and never greets.
    const QList<std::tuple<const char *, Fault, Timeouts>> faults{
        {"stopped", Fault::Stopped, {}}, {"killed", Fault::Killed, {}}, {"frozen", Fault::Frozen, {1, 1}}};
    for (const auto &[faultName, fault, timeouts] : faults) {
        for (const auto &[actionName, action] : actions())
            QTest::addRow("%s: %s", faultName, actionName) << fault << timeouts << action;
    }
}

void tst_CatalogueFaults::serverAway()
{
    QFETCH(Fault, fault);
    QFETCH(Timeouts, timeouts);
    QFETCH(Action, action);

    CatalogueSettings settings = TestDatabase::settings();
    settings.connectTimeoutSeconds = 2;
    settings.readTimeoutSeconds = 3;
    FormFixture f(settings);
    prepare(f);
    // In the middle of a run: the connection is open when the fault strikes. The page is none
    // of those the actions open.
    selectHistoryEntry(f, u"两只老虎"_s);
    trigger(f, "N1");
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    const WindowState before = stateOf(f);

    {
        ServerFault away(fault);
        QElapsedTimer timer;
        timer.start();
        action.run(f);
        const qint64 ms = timer.elapsed();
        qInfo("failed after %lld ms: %s", ms, qPrintable(f.errors.value(0)));
        QVERIFY_WAITED(ms, timeouts, settings);
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(!f.errors.first().trimmed().isEmpty());
        compareUnchanged(stateOf(f), before, action.emptiesResults);
        if (QTest::currentTestFailed())
            return;
    }

    action.run(f);
    QVERIFY2(f.errors.size() == 1, qPrintable(f.errors.join(u'\n')));
    QVERIFY(action.succeeded(f));
}

void tst_CatalogueFaults::serverNeverAnswers_data()
{
    QTest::addColumn<bool>("blackHoled");
    QTest::addColumn<Action>("action");
    for (const auto &[name, action] : actions()) {
        QTest::addRow("never greets: %s", name) << false << action;
        QTest::addRow("black-holed: %s", name) << true << action;
    }
}

// The kernel completes the handshake for a listening socket that nobody accepts from; a
// black-holed port answers nothing at all. Either costs one connect timeout.
void tst_CatalogueFaults::serverNeverAnswers()
{
    QFETCH(bool, blackHoled);
    QFETCH(Action, action);

    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    BlackHole hole;
    QVERIFY2(hole.isReady(), qPrintable(hole.error()));
    CatalogueSettings settings = TestDatabase::settings();
    settings.port = blackHoled ? hole.port() : silent.serverPort();
    settings.connectTimeoutSeconds = 2;
    settings.readTimeoutSeconds = 3;
    FormFixture f(settings);
    prepare(f);
    const WindowState before = stateOf(f);

    QElapsedTimer timer;
    timer.start();
    action.run(f);
    const qint64 ms = timer.elapsed();
    qInfo("failed after %lld ms: %s", ms, qPrintable(f.errors.value(0)));
    QVERIFY_WAITED(ms, oneConnectTimeout, settings);
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(!f.errors.first().trimmed().isEmpty());
    compareUnchanged(stateOf(f), before, action.emptiesResults);
}

void tst_CatalogueFaults::firstServerBlackHoled_data()
{
    QTest::addColumn<Action>("action");
    for (const auto &[name, action] : actions())
        QTest::newRow(name) << action;
}

// The first server of the list drops every packet and the second is up: every action works
// without a message and within one connect timeout, and once the connection is lost, a search
// goes straight back to the second server without waiting on the first.
void tst_CatalogueFaults::firstServerBlackHoled()
{
    QFETCH(Action, action);

    BlackHole hole;
    QVERIFY2(hole.isReady(), qPrintable(hole.error()));
    CatalogueSettings settings = TestDatabase::settings();
    settings.host = u"%1, %2:%3"_s.arg(hole.entry(), settings.host).arg(settings.port);
    settings.connectTimeoutSeconds = 3;
    FormFixture f(settings);
    prepare(f);

    QElapsedTimer timer;
    timer.start();
    action.run(f);
    qint64 ms = timer.elapsed();
    qInfo("connected after %lld ms", ms);
    QVERIFY_WAITED(ms, noTimeout, settings);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QVERIFY(action.succeeded(f));

    TestDatabase::stopServer();
    TestDatabase::startServer();
    const Action searchAgain = search();
    timer.start();
    searchAgain.run(f);
    ms = timer.elapsed();
    qInfo("reconnected after %lld ms", ms);
    QVERIFY_WAITED(ms, noTimeout, settings);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
    QVERIFY(searchAgain.succeeded(f));
}

QTEST_MAIN(tst_CatalogueFaults)
#include "tst_cataloguefaults.moc"
