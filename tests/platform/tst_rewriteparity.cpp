#include "testsite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::Literals::StringLiterals;

// A page that hands on what its script writes to the console.
class ConsolePage : public QWebEnginePage
{
    Q_OBJECT

public:
    using QWebEnginePage::QWebEnginePage;

Q_SIGNALS:
    void said(const QString &line);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        Q_EMIT said(message);
    }
};

// Every movie of the project's own set plays in real Ruffle alike as it is
// served and as the player's rewriter makes it: the same trace() output and
// FSCommands, and the same frames in the same order (each movie traces every
// frame of every timeline), over its first frames.
class TestRewriteParity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsAlike_data();
    void playsAlike();

private:
    struct Run
    {
        // "rewritten", "unchanged", or empty when the page played the bytes as served.
        QString route;
        // What the movie said, up to the end of its Frames-th frame.
        QStringList said;
        // Why the page did not play the movie; empty when it did.
        QString failure;
    };
    Run play(const QString &file, bool rewrite);

    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    // name, file, "rewritten" or "unchanged", as tests/swf/movieset.py lists them.
    QList<QStringList> m_movies;
};

// Frames run, counted over every timeline; a movie that halts before says all it has.
constexpr int Frames = 40;
constexpr int QuietMs = 2000;
constexpr int LoadMs = 30000;
const auto FrameTrace = "movie:trace frame "_L1;

// Where two runs part, e.g. "line 7: "  zirrabeeLeak: number" as rewritten, "frame / 1" as served".
QString firstDifference(const QStringList &served, const QStringList &rewritten)
{
    qsizetype line = 0;
    while (line < served.size() && line < rewritten.size() && served.at(line) == rewritten.at(line))
        ++line;
    const auto at = [line](const QStringList &said) {
        return line < said.size() ? u"\"%1\""_s.arg(said.at(line)) : u"nothing"_s;
    };
    return u"line %1: %2 as rewritten, %3 as served"_s.arg(line + 1).arg(at(rewritten), at(served));
}

void TestRewriteParity::initTestCase()
{
    QVERIFY(m_site.isRunning());
    QTemporaryDir folder;
    QProcess set;
    set.start(u"python3"_s, {QString::fromUtf8(ZIRRABEE_MOVIESET), folder.path()});
    QVERIFY(set.waitForFinished(60000));
    QCOMPARE(set.exitCode(), 0);
    for (const QString &line : QString::fromUtf8(set.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        QFile movie(folder.filePath(fields.at(1)));
        QVERIFY(movie.open(QIODevice::ReadOnly));
        m_site.addFile(u"movies/"_s + fields.at(1), movie.readAll());
        m_movies << fields;
    }
    QVERIFY(!m_movies.isEmpty());

    const auto serve = [this](const QString &from, const QString &as) {
        QFile file(from);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(from));
        m_site.addFile(as, file.readAll());
    };
    const QDir tests(QString::fromUtf8(ZIRRABEE_PARITY_DIR));
    serve(tests.filePath(u"parity.html"_s), u"parity.html"_s);
    const QDir player(QString::fromUtf8(ZIRRABEE_PLAYER_DIR));
    for (const QString &file : player.entryList(QDir::Files))
        serve(player.filePath(file), u"player/"_s + file);
}

TestRewriteParity::Run TestRewriteParity::play(const QString &file, bool rewrite)
{
    QWebEngineView view;
    view.resize(320, 240);
    auto *page = new ConsolePage(&view);
    view.setPage(page);
    QSignalSpy said(page, &ConsolePage::said);
    view.show();
    view.load(QUrl(m_site.url(u"parity.html?movie=movies/"_s + file + (rewrite ? u"&rewrite"_s : QString()))));

    Run run;
    int frames = 0;
    bool loaded = false;
    // The page first loads and compiles Ruffle; then the movie talks until it
    // has run its frames or falls quiet.
    QElapsedTimer lastWord;
    lastWord.start();
    for (int heard = 0; run.failure.isEmpty();) {
        const qint64 left = (loaded ? QuietMs : LoadMs) - lastWord.elapsed();
        if (left <= 0 || !said.wait(int(left)))
            break;
        for (; heard < said.size(); ++heard) {
            const QString line = said.at(heard).at(0).toString();
            if (line.startsWith("movie:"_L1)) {
                lastWord.restart();
                run.said << line;
                if (line.startsWith(FrameTrace) && ++frames == Frames)
                    return run;
            } else if (line == "page:loaded"_L1) {
                lastWord.restart();
                loaded = true;
            } else if (line == "page:rewritten"_L1 || line == "page:unchanged"_L1) {
                run.route = line.mid(5);
            } else if (line.startsWith("page:failed"_L1)) {
                run.failure = line;
            }
        }
        if (run.said.size() > 100 * Frames)
            run.failure = u"the movie talks without running its frames"_s;
    }
    if (!loaded)
        run.failure = u"the page never loaded the movie"_s;
    return run;
}

void TestRewriteParity::playsAlike_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("route");

    for (const QStringList &movie : std::as_const(m_movies))
        QTest::newRow(qPrintable(movie.at(0))) << movie.at(1) << movie.at(2);
}

void TestRewriteParity::playsAlike()
{
    QFETCH(QString, file);
    QFETCH(QString, route);

    const Run served = play(file, false);
    QVERIFY2(served.failure.isEmpty(), qPrintable(served.failure));
    const Run rewritten = play(file, true);
    QVERIFY2(rewritten.failure.isEmpty(), qPrintable(rewritten.failure));
    QCOMPARE(rewritten.route, route);
    // A movie left as it came may say nothing (ActionScript 3 runs none of the frame traces).
    if (route == "rewritten"_L1)
        QVERIFY2(!served.said.filter(FrameTrace).isEmpty(), qPrintable(served.said.join(u'\n')));
    QVERIFY2(rewritten.said == served.said, qPrintable(firstDifference(served.said, rewritten.said)));
}

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestRewriteParity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rewriteparity.moc"
