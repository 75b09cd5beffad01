// Broken movies in the real player (Ruffle in Qt WebEngine): what each one shows, and that the
// control keeps taking commands and the next movie plays. Ruffle plays whatever frames a file
// holds, so a cut or padded movie plays its intact part rather than failing; a compressed one
// cut short never gets that far, and the player says so, in the interface's language.
#include "app/translations.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "platform/testsite.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class tst_BrokenMovies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void brokenMovie_data();
    void brokenMovie();
    void messageInInterfaceLanguage_data();
    void messageInInterfaceLanguage();

private:
    RuffleMovie *open(const QString &path);

    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    RuffleMovieFactory m_factory{QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    std::unique_ptr<QWidget> m_window;
    QByteArray m_good;
    // How long the player page waits for a movie's frames before it gives up on the movie.
    int m_frameWaitMs = 0;
};

namespace {
// The little-endian file length in an SWF header.
QByteArray withLength(QByteArray swf, quint32 length)
{
    for (int i = 0; i < 4; ++i)
        swf[4 + i] = char((length >> (8 * i)) & 0xFF);
    return swf;
}

// The player page's own wait, read from its script as the program carries it; 0 when not found.
int pageFrameWaitMs()
{
    QFile script(u":/platform/player/player.js"_s);
    if (!script.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression constant(uR"(\bconst frameWaitMs = (\d+);)"_s);
    return constant.match(QString::fromUtf8(script.readAll())).captured(1).toInt();
}
}

void tst_BrokenMovies::initTestCase()
{
    QVERIFY(m_site.isRunning());
    m_frameWaitMs = pageFrameWaitMs();
    QVERIFY(m_frameWaitMs > 0);
    const QStringList moving{u"--frames"_s, u"10"_s, u"--fps"_s, u"20"_s, u"--report-frames"_s};
    m_good = makeSwf(moving);
    const QByteArray packed = makeSwf(moving + QStringList{u"--compressed"_s});
    QVERIFY(m_good.startsWith("FWS") && packed.startsWith("CWS"));
    m_site.addFile(u"good.swf"_s, m_good);

    m_site.addFile(u"empty.swf"_s, {});
    m_site.addFile(u"header-only.swf"_s, m_good.left(8));
    m_site.addFile(u"half.swf"_s, m_good.left(m_good.size() / 2));
    m_site.addFile(u"packed-half.swf"_s, packed.left(packed.size() / 2));
    m_site.addFile(u"packed-all-but-end.swf"_s, packed.chopped(4));
    // Two slow frames: on its first frame half of the time.
    m_site.addFile(u"two-frames-all-but-end.swf"_s,
                   makeSwf({u"--frames"_s, u"2"_s, u"--fps"_s, u"2"_s, u"--report-frames"_s, u"--compressed"_s}).chopped(4));
    m_site.addFile(u"packed-garbage.swf"_s, packed.left(8) + QByteArray(4096, '\x5A'));
    m_site.addFile(u"claims-1gib.swf"_s, withLength(m_good, 1u << 30));
    m_site.addFile(u"png.swf"_s, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    // 128 MiB: a valid movie followed by zeros, its header telling the true length.
    QByteArray huge = m_good + QByteArray(128 << 20, '\0');
    m_site.addFile(u"huge.swf"_s, withLength(huge, quint32(huge.size())));
    // A decompression bomb: about 260 KiB that inflate past the player's limit of 256 MiB.
    const QByteArray inflated = m_good.mid(8) + QByteArray((256 << 20) + 1, '\0');
    const QByteArray bombHeader = withLength(m_good.left(8).replace(0, 1, "C"), quint32(8 + inflated.size()));
    m_site.addFile(u"bomb.swf"_s, bombHeader + qCompress(inflated, 9).mid(4));
}

RuffleMovie *tst_BrokenMovies::open(const QString &path)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    auto *movie = static_cast<RuffleMovie *>(m_factory.create(m_window.get()));
    movie->widget()->setGeometry(0, 0, 320, 240);
    m_window->show();
    movie->setMovie(m_site.url(path));
    movie->Play();
    return movie;
}

enum class Outcome { Message, Plays };
Q_DECLARE_METATYPE(Outcome)

void tst_BrokenMovies::brokenMovie_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Outcome>("outcome");
    // The first line of the message, under which the movie's address follows.
    QTest::addColumn<QString>("says");

    QTest::newRow("missing") << u"missing.swf"_s << Outcome::Message << u"这个动画无法载入。"_s;
    QTest::newRow("empty file") << u"empty.swf"_s << Outcome::Message << u"这个动画无法播放。"_s;
    QTest::newRow("header only") << u"header-only.swf"_s << Outcome::Message << u"这个动画无法播放。"_s;
    QTest::newRow("cut in half") << u"half.swf"_s << Outcome::Plays << QString();
    // Ruffle waits for the rest of the stream and never reports; the player gives up on it.
    QTest::newRow("compressed, cut in half") << u"packed-half.swf"_s << Outcome::Message << u"这个动画无法播放。"_s;
    // Only the stream's checksum is missing: every frame is there.
    QTest::newRow("compressed, checksum cut off") << u"packed-all-but-end.swf"_s << Outcome::Plays << QString();
    QTest::newRow("compressed, checksum cut off, a short loop") << u"two-frames-all-but-end.swf"_s << Outcome::Plays
                                                                << QString();
    QTest::newRow("compressed, garbage stream") << u"packed-garbage.swf"_s << Outcome::Message << u"这个动画无法播放。"_s;
    QTest::newRow("header claims 1 GiB") << u"claims-1gib.swf"_s << Outcome::Plays << QString();
    QTest::newRow("not a SWF") << u"png.swf"_s << Outcome::Message << u"这个动画无法播放。"_s;
    QTest::newRow("128 MiB") << u"huge.swf"_s << Outcome::Plays << QString();
    QTest::newRow("compressed, inflates past 256 MiB") << u"bomb.swf"_s << Outcome::Message << u"这个动画无法播放。"_s;
}

void tst_BrokenMovies::brokenMovie()
{
    QFETCH(QString, path);
    QFETCH(Outcome, outcome);
    QFETCH(QString, says);

    RuffleMovie *movie = open(path);
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    QSignalSpy frames(movie, &RuffleMovie::fsCommand);
    switch (outcome) {
    case Outcome::Message:
        QVERIFY(failed.wait(60'000));
        QCOMPARE(failed.first().first().toString().section(u'\n', 0, 0), says);
        break;
    case Outcome::Plays:
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 60'000);
        // Past the page's wait for a stalled movie, and the look at the movie that ends it.
        QVERIFY(!failed.wait(m_frameWaitMs + 3'000));
        break;
    }
    // Commands on a broken movie raise nothing.
    movie->Rewind();
    movie->Forward();
    movie->StopPlay();

    // The program goes on: the next movie plays in a fresh control.
    RuffleMovie *next = open(u"good.swf"_s);
    QSignalSpy nextFrames(next, &RuffleMovie::fsCommand);
    QTRY_VERIFY_WITH_TIMEOUT(nextFrames.size() >= 2, 30'000);
}

// The page's own messages are given to it in the interface's language.
void tst_BrokenMovies::messageInInterfaceLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("says");
    QTest::newRow("not a SWF") << u"png.swf"_s << u"This cartoon cannot be played."_s;
    QTest::newRow("missing") << u"missing.swf"_s << u"This cartoon cannot be loaded."_s;
}

void tst_BrokenMovies::messageInInterfaceLanguage()
{
    QFETCH(QString, path);
    QFETCH(QString, says);
    Translations::install(*qApp, {u"en"_s});
    const auto chineseAgain = qScopeGuard([] { Translations::install(*qApp, {}); });

    RuffleMovie *movie = open(path);
    QSignalSpy failed(movie, &RuffleMovie::movieFailed);
    QVERIFY(failed.wait(60'000));
    QCOMPARE(failed.first().first().toString().section(u'\n', 0, 0), says);
}

int main(int argc, char **argv)
{
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_BrokenMovies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brokenmovies.moc"
