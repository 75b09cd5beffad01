#include "core/connectivity.h"
#include "core/localstore.h"
#include "core/moviestore.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "platform/ruffleschemehandler.h"
#include "testsite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The movie store behind the real player: a movie played once plays again from this machine,
// asked about with its ETag while the site is up, without the site when it is down or silent,
// and a damaged copy is fetched again or named in the movie's area. The steps build on each
// other, in order.
class TestOfflineMovies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playedOnceIsStored();
    void notModifiedPlaysFromDisk();
    void siteDownPlaysFromDiskAndGoesOffline();
    void damagedCopyIsFetchedAgain();
    void damagedCopyWithTheSiteDownIsNamed();
    void notStoredWithTheSiteDownIsNamed();
    void silentSitePlaysFromDiskAfterTheTimeout();

private:
    // Opens url in a shown window.
    RuffleMovie *open(const QString &url);
    // Whether the movie plays: its first frames come.
    static bool playsFrames(RuffleMovie *movie);
    // The movie's message, once it failed.
    static QString failure(RuffleMovie *movie);
    void damageStoredCopy(const QString &url);
    // The site's answers to path since the last look.
    QStringList answersTo(const QString &path);

    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR), true};
    QTemporaryDir m_data;
    QString m_storePath = LocalStore::pathIn(m_data.path());
    LocalStore m_store{m_storePath};
    MovieStore m_movies{m_store, MovieStore::folderBeside(m_storePath)};
    Connectivity m_connectivity;
    RuffleMovieFactory m_factory{QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR), &m_movies,
                                 &m_connectivity};
    std::unique_ptr<QWidget> m_window;
    qsizetype m_requestsSeen = 0;
    QString m_cartoon;
};

void TestOfflineMovies::initTestCase()
{
    QVERIFY(m_site.isRunning());
    QVERIFY(m_data.isValid());
    const QStringList moving{u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s};
    m_site.addFile(u"movies/cartoon.swf"_s, makeSwf(moving + QStringList{u"--compressed"_s}));
    m_site.addFile(u"movies/never-played.swf"_s, makeSwf(moving));
    m_cartoon = m_site.url(u"movies/cartoon.swf"_s);
}

RuffleMovie *TestOfflineMovies::open(const QString &url)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    auto *movie = static_cast<RuffleMovie *>(m_factory.create(m_window.get()));
    movie->widget()->setGeometry(0, 0, 320, 240);
    m_window->show();
    movie->setMovie(url);
    return movie;
}

bool TestOfflineMovies::playsFrames(RuffleMovie *movie)
{
    QSignalSpy commands(movie, &RuffleMovie::fsCommand);
    for (int i = 0; commands.size() < 3 && i < 100; ++i)
        commands.wait(200);
    return commands.size() >= 3 && commands.first().first().toString() == "frame"_L1;
}

QString TestOfflineMovies::failure(RuffleMovie *movie)
{
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    if (!failed.wait(30000))
        return u"no failure"_s;
    const auto *shown = movie->widget()->findChild<QLabel *>(u"movieMessage"_s);
    if (!shown || !shown->isVisible() || shown->text() != failed.first().first().toString())
        return u"not shown: "_s + failed.first().first().toString();
    return shown->text();
}

void TestOfflineMovies::damageStoredCopy(const QString &url)
{
    const std::optional<MovieStore::Stored> stored = m_movies.find(url);
    QVERIFY(stored);
    QFile file(QDir(m_movies.folder()).filePath(stored->hash));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(stored->size / 2));
    QVERIFY(file.write("damage") == 6);
}

QStringList TestOfflineMovies::answersTo(const QString &path)
{
    const QStringList requests = m_site.requests();
    const QStringList fresh = requests.mid(m_requestsSeen);
    m_requestsSeen = requests.size();
    QStringList answers;
    for (const QString &request : fresh) {
        if (request.startsWith(u"GET /"_s + path + u' '))
            answers << request.section(u' ', 2);
    }
    return answers;
}

void TestOfflineMovies::playedOnceIsStored()
{
    // The player window names the title as the movie opens, before it is stored.
    m_movies.played(m_cartoon, u"小星星"_s);
    RuffleMovie *movie = open(m_cartoon);
    QVERIFY(playsFrames(movie));
    QCOMPARE(answersTo(u"movies/cartoon.swf"_s), QStringList{u"200"_s});
    QTRY_VERIFY(m_movies.find(m_cartoon).has_value());
    const MovieStore::Stored stored = *m_movies.find(m_cartoon);
    QCOMPARE(stored.title, u"小星星"_s);
    QVERIFY(!stored.etag.isEmpty());
    QCOMPARE(m_movies.take(m_cartoon).found, MovieStore::Found::Whole);
    QVERIFY(!m_connectivity.isOffline());
}

void TestOfflineMovies::notModifiedPlaysFromDisk()
{
    const qint64 played = m_movies.find(m_cartoon)->played;
    RuffleMovie *movie = open(m_cartoon);
    QVERIFY(playsFrames(movie));
    QCOMPARE(answersTo(u"movies/cartoon.swf"_s), QStringList{u"304"_s});
    QVERIFY(m_movies.find(m_cartoon)->played > played);
}

void TestOfflineMovies::siteDownPlaysFromDiskAndGoesOffline()
{
    QSignalSpy offline(&m_connectivity, &Connectivity::offlineChanged);
    m_site.stop();
    RuffleMovie *movie = open(m_cartoon);
    QVERIFY(playsFrames(movie));
    QVERIFY(m_connectivity.isOffline());
    QCOMPARE(offline.size(), 1);

    // Known to be offline, the next time asks nobody.
    QVERIFY(playsFrames(open(m_cartoon)));
    QVERIFY(m_connectivity.isOffline());
}

// Offline still, as far as the program knows: a damaged copy is no copy, so the site is asked.
void TestOfflineMovies::damagedCopyIsFetchedAgain()
{
    QVERIFY(m_site.start());
    answersTo(QString());
    damageStoredCopy(m_cartoon);
    RuffleMovie *movie = open(m_cartoon);
    QVERIFY(playsFrames(movie));
    QCOMPARE(answersTo(u"movies/cartoon.swf"_s), QStringList{u"200"_s});
    QVERIFY(!m_connectivity.isOffline());
    QCOMPARE(m_movies.take(m_cartoon).found, MovieStore::Found::Whole);
}

void TestOfflineMovies::damagedCopyWithTheSiteDownIsNamed()
{
    damageStoredCopy(m_cartoon);
    m_site.stop();
    const QString message = failure(open(m_cartoon));
    QCOMPARE(message, u"存在这台电脑上的这个动画坏了，连上网以后会重新下载。\n"_s + m_cartoon);
    QVERIFY(!m_movies.find(m_cartoon));
    QVERIFY(QDir(m_movies.folder()).isEmpty());
    QVERIFY(m_connectivity.isOffline());
}

void TestOfflineMovies::notStoredWithTheSiteDownIsNamed()
{
    const QString url = m_site.url(u"movies/never-played.swf"_s);
    const QString message = failure(open(url));
    QCOMPARE(message, u"现在连不上网站，这个动画还没有存到这台电脑上。\n"_s + url);
    QVERIFY(QDir(m_movies.folder()).isEmpty());
}

// A host that takes the connection and never answers: the stored copy plays once the connect
// timeout is over.
void TestOfflineMovies::silentSitePlaysFromDiskAfterTheTimeout()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    const QString url = u"http://127.0.0.1:%1/cartoon.swf"_s.arg(silent.serverPort());
    const QByteArray bytes = makeSwf({u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s});
    QVERIFY(m_movies.put({url, bytes, bytes.size(), u"\"kept\""_s, {}}));
    m_connectivity.reached();

    QElapsedTimer timer;
    timer.start();
    RuffleMovie *movie = open(url);
    QVERIFY(playsFrames(movie));
    QVERIFY(timer.elapsed() >= RuffleSchemeHandler::ConnectTimeoutMs);
    QVERIFY(!held.isEmpty());
    QVERIFY(m_connectivity.isOffline());
}

int main(int argc, char **argv)
{
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestOfflineMovies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offlinemovies.moc"
