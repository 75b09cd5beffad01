/*
 * Tests the movie store that keeps downloaded movie files in a folder beside a local store. Files
 * are named by the hex SHA-256 of their bytes and indexed in the local store. The Stores helper
 * gives each test its own temporary folder, local store and movie store, and refers to movies by
 * short names turned into addresses. The tests cover the completeness check, writing and
 * re-reading, repair of damaged files, eviction under a byte cap with kept titles exempt, sharing
 * of identical files, and cleanup after a crash. The crash case runs a separate writer process and
 * kills it.
 */
#include "moviebytes.h"

#include "core/localstore.h"
#include "core/moviestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using MovieBytes::cws;
using MovieBytes::fws;

namespace {

// Byte size of each test movie; caps in the eviction tests are multiples of it, so the number of
// movies that fit is exact.
constexpr qsizetype Size = 4096;

// Each test names movies by a short word, and this turns the word into the address the store is
// keyed by.
QString address(const QString &name)
{
    return u"http://127.0.0.1:8180/flash/%1.swf"_s.arg(name);
}

// Hex SHA-256 of the bytes, which the tests expect to be the name of the file holding them.
QString hashOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Returns an empty array if the file cannot be opened, so a missing file never compares equal to a
// real movie.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; Truncate makes a shorter damaged copy
// replace the whole old file.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A local store and its movie store in a folder of their own.
struct Stores
{
    // Members initialise in declaration order, so the folder exists before the store path, the
    // local store and the movie store are built from it.
    QTemporaryDir dir;
    QString storePath = LocalStore::pathIn(dir.path());
    // Held by pointer so a test can swap in a new LocalStore on the same path and build a second
    // MovieStore, acting as a later run.
    std::unique_ptr<LocalStore> store = std::make_unique<LocalStore>(storePath);
    MovieStore movies{*store, MovieStore::folderBeside(storePath)};

    // Hidden files are included and names are sorted, so comparisons with a fixed QStringList are
    // stable.
    QStringList files() const { return QDir(movies.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Announces exactly the byte count and gives no ETag or Last-Modified.
    bool put(const QString &name, const QByteArray &bytes)
    {
        return movies.put({address(name), bytes, bytes.size(), {}, {}});
    }
    bool has(const QString &name) const { return movies.find(address(name)).has_value(); }
};

} // namespace

class tst_MovieStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkMovie_data();
    void checkMovie();
    void putKeepsAVerifiedFile();
    void putRefusesWhatFailsItsCheck();
    void damagedFileIsRemovedWithItsRow_data();
    void damagedFileIsRemovedWithItsRow();
    void evictsLeastRecentlyPlayedFirst();
    void keptTitlesAreNeverEvicted();
    void sameBytesShareOneFile();
    void leftoversGoAtStart();
    void killedWriter();
};

// "whole" is the expected verdict; a content length of -1 is passed where no length was announced.
void tst_MovieStore::checkMovie_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("contentLength");
    QTest::addColumn<bool>("whole");

    const QByteArray plain = fws(Size);
    const QByteArray packed = cws(plain);
    QTest::newRow("uncompressed") << plain << qint64(-1) << true;
    QTest::newRow("uncompressed, announced") << plain << qint64(Size) << true;
    QTest::newRow("uncompressed cut short") << plain.left(Size - 1) << qint64(-1) << false;
    QTest::newRow("uncompressed with more") << plain + "x" << qint64(-1) << false;
    QTest::newRow("compressed") << packed << qint64(packed.size()) << true;
    QTest::newRow("compressed cut short") << packed.left(packed.size() - 10) << qint64(-1) << false;
    QTest::newRow("compressed cut in half") << packed.left(packed.size() / 2) << qint64(-1) << false;
    QByteArray inflatesShort = packed;
    // Offset 4 holds the declared length; with Size 4096 the header now claims 4196 while the body
    // still inflates to 4096, so the check must fail.
    qToLittleEndian<quint32>(Size + 100, inflatesShort.data() + 4);
    QTest::newRow("compressed, header declares more") << inflatesShort << qint64(-1) << false;
    QByteArray huge = packed;
    // One byte over MaxInflatedBytes must be refused.
    qToLittleEndian<quint32>(quint32(MovieStore::MaxInflatedBytes + 1), huge.data() + 4);
    QTest::newRow("compressed past the limit") << huge << qint64(-1) << false;
    // 4097 bytes are announced, but only 4096 arrive.
    QTest::newRow("fewer bytes than announced") << plain << qint64(Size + 1) << false;
    QTest::newRow("a page, not a movie") << QByteArray("<html>not a movie</html>") << qint64(-1) << false;
    QTest::newRow("empty") << QByteArray() << qint64(-1) << false;
    // ZWS: header, inflated length, LZMA length, 5 bytes of properties, the LZMA data.
    QByteArray lzma("ZWS\x0d\0\0\0\0\0\0\0\0", 12);
    qToLittleEndian<quint32>(5000, lzma.data() + 4);
    qToLittleEndian<quint32>(100, lzma.data() + 8);
    // 5 property bytes plus 100 filler bytes match the declared LZMA length of 100, and the row
    // expects a pass, so the check is expected to go by these lengths here.
    lzma += QByteArray(5 + 100, 'z');
    QTest::newRow("lzma") << lzma << qint64(-1) << true;
    // One byte short of the declared 105 after the 12-byte header.
    QTest::newRow("lzma cut short") << lzma.left(lzma.size() - 1) << qint64(-1) << false;
}

void tst_MovieStore::checkMovie()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, contentLength);
    QFETCH(bool, whole);

    // An empty reason means the movie is whole; on a mismatch QVERIFY2 prints the reason.
    const QString why = MovieStore::checkMovie(bytes, contentLength);
    QVERIFY2(why.isEmpty() == whole, qPrintable(why));
}

// The file is named by its hash, written whole and indexed with its validators; the title given
// before it was stored is in its row.
void tst_MovieStore::putKeepsAVerifiedFile()
{
    Stores s;
    const QByteArray movie = cws(fws(Size));
    // Played before any file exists, so the title is recorded first and the later put must keep
    // it.
    s.movies.played(address(u"a"_s), u"小星星"_s);
    QVERIFY(s.movies.put({address(u"a"_s), movie, movie.size(), u"\"v1\""_s, u"Sun, 13 Dec 2026 10:00:00 GMT"_s}));
    QCOMPARE(s.files(), QStringList{hashOf(movie)});
    QCOMPARE(readAll(QDir(s.movies.folder()).filePath(hashOf(movie))), movie);

    const std::optional<MovieStore::Stored> stored = s.movies.find(address(u"a"_s));
    QVERIFY(stored);
    QCOMPARE(stored->hash, hashOf(movie));
    QCOMPARE(stored->size, movie.size());
    QCOMPARE(stored->title, u"小星星"_s);
    QCOMPARE(stored->etag, u"\"v1\""_s);
    QCOMPARE(stored->lastModified, u"Sun, 13 Dec 2026 10:00:00 GMT"_s);
    QVERIFY(stored->hasValidator());
    // The play time should be within a minute of now.
    QVERIFY(qAbs(stored->played - QDateTime::currentMSecsSinceEpoch()) < 60'000);

    // take returns the bytes together with a Found verdict.
    const MovieStore::Copy copy = s.movies.take(address(u"a"_s));
    QCOMPARE(copy.found, MovieStore::Found::Whole);
    QCOMPARE(copy.bytes, movie);

    // Played again without a title: the title stays, the time moves on.
    s.movies.played(address(u"a"_s));
    QCOMPARE(s.movies.find(address(u"a"_s))->title, u"小星星"_s);
    QVERIFY(s.movies.find(address(u"a"_s))->played > stored->played);

    // A new version of the movie replaces the old file; it kept no validator.
    const QByteArray newer = fws(Size, 2);
    // s.put sends no validators, so the replacing row has none, and only the new hash file may
    // remain in the folder.
    QVERIFY(s.put(u"a"_s, newer));
    QCOMPARE(s.files(), QStringList{hashOf(newer)});
    QCOMPARE(s.movies.find(address(u"a"_s))->title, u"小星星"_s);
    QVERIFY(!s.movies.find(address(u"a"_s))->hasValidator());

    // The index is in the local store: another run finds it.
    s.store = std::make_unique<LocalStore>(s.storePath);
    MovieStore again(*s.store, s.movies.folder());
    QCOMPARE(again.take(address(u"a"_s)).bytes, newer);
    QCOMPARE(again.find(address(u"b"_s)), std::nullopt);
    QCOMPARE(again.take(address(u"b"_s)).found, MovieStore::Found::None);
}

void tst_MovieStore::putRefusesWhatFailsItsCheck()
{
    Stores s;
    const QByteArray packed = cws(fws(Size));
    // Twenty bytes cut from the compressed movie; the next put announces 10 more bytes than it
    // gives.
    QVERIFY(!s.put(u"short"_s, packed.left(packed.size() - 20)));
    QVERIFY(!s.movies.put({address(u"announced"_s), fws(Size), Size + 10, {}, {}}));
    QVERIFY(!s.put(u"page"_s, "<html></html>"));
    QVERIFY(s.files().isEmpty());
    QVERIFY(!s.has(u"short"_s) && !s.has(u"announced"_s) && !s.has(u"page"_s));

    // A refused download leaves what was stored before.
    QVERIFY(s.put(u"a"_s, packed));
    // A refused put of the first 100 bytes must leave the earlier file and row untouched.
    QVERIFY(!s.put(u"a"_s, packed.left(100)));
    QCOMPARE(s.movies.take(address(u"a"_s)).bytes, packed);
}

void tst_MovieStore::damagedFileIsRemovedWithItsRow_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a byte changed") << u"changed"_s;
    QTest::newRow("cut short") << u"short"_s;
    QTest::newRow("gone") << u"gone"_s;
}

void tst_MovieStore::damagedFileIsRemovedWithItsRow()
{
    QFETCH(QString, damage);

    Stores s;
    const QByteArray movie = fws(Size);
    QVERIFY(s.put(u"a"_s, movie));
    QVERIFY(s.put(u"b"_s, fws(Size, 1)));
    const QString file = QDir(s.movies.folder()).filePath(hashOf(movie));
    QByteArray bytes = movie;
    // Flipping the low bit keeps the size but changes the hash; chopping changes both.
    if (damage == "changed"_L1)
        bytes[100] = char(bytes[100] ^ 1);
    if (damage == "short"_L1)
        bytes.chop(1);
    if (damage == "gone"_L1)
        QVERIFY(QFile::remove(file));
    else
        QVERIFY(writeAll(file, bytes));

    // take finds the file no longer matching its row, reports Damaged, and removes the file and
    // the row. The second take therefore finds nothing, while b is unaffected.
    const MovieStore::Copy copy = s.movies.take(address(u"a"_s));
    QCOMPARE(copy.found, MovieStore::Found::Damaged);
    QVERIFY(copy.bytes.isEmpty());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!s.has(u"a"_s));
    QCOMPARE(s.movies.take(address(u"a"_s)).found, MovieStore::Found::None);
    QCOMPARE(s.movies.take(address(u"b"_s)).found, MovieStore::Found::Whole);
}

void tst_MovieStore::evictsLeastRecentlyPlayedFirst()
{
    Stores s;
    // 12288 bytes hold exactly three 4096-byte movies.
    s.movies.setCap(3 * Size);
    QVERIFY(s.put(u"a"_s, fws(Size, 1)));
    QVERIFY(s.put(u"b"_s, fws(Size, 2)));
    QVERIFY(s.put(u"c"_s, fws(Size, 3)));
    QCOMPARE(s.movies.usedBytes(), 3 * Size);
    // Playing a leaves b as the least recently played, so d's put evicts b.
    s.movies.played(address(u"a"_s), u"a"_s);
    QVERIFY(s.put(u"d"_s, fws(Size, 4)));
    QVERIFY(s.has(u"a"_s) && !s.has(u"b"_s) && s.has(u"c"_s) && s.has(u"d"_s));
    QCOMPARE(s.files().size(), 3);
    QCOMPARE(s.movies.usedBytes(), 3 * Size);

    // A smaller cap evicts at once, in the same order.
    s.movies.setCap(2 * Size + 10);
    QVERIFY(s.has(u"a"_s) && !s.has(u"c"_s) && s.has(u"d"_s));
    QCOMPARE(s.files().size(), 2);

    // A movie bigger than the cap is not kept past its own put.
    QVERIFY(s.put(u"big"_s, fws(3 * Size, 5)));
    QVERIFY(!s.has(u"big"_s) && !s.has(u"a"_s) && !s.has(u"d"_s));
    QVERIFY(s.files().isEmpty());
}

void tst_MovieStore::keptTitlesAreNeverEvicted()
{
    Stores s;
    s.movies.setCap(2 * Size);
    s.movies.setKept(u"小星星"_s, true);
    s.movies.setKept(u"两只老虎"_s, true);
    s.movies.setKept(u"两只老虎"_s, false);
    QVERIFY(s.movies.isKept(u"小星星"_s));
    QVERIFY(!s.movies.isKept(u"两只老虎"_s));
    QCOMPARE(s.movies.keptTitles(), QStringList{u"小星星"_s});

    // Playing with a kept title before the put ties that address's row to the title.
    s.movies.played(address(u"kept"_s), u"小星星"_s);
    QVERIFY(s.put(u"kept"_s, fws(Size, 1)));
    // Each later put evicts the oldest movie that is not kept, leaving the kept movie and the last
    // one, "3".
    for (int i = 0; i < 4; ++i) {
        s.movies.played(address(QString::number(i)), u"动画%1"_s.arg(i));
        QVERIFY(s.put(QString::number(i), fws(Size, 10 + i)));
    }
    QVERIFY(s.has(u"kept"_s) && s.has(u"3"_s));
    QCOMPARE(s.files().size(), 2);

    // A cap of nothing: only the kept title's movie stays, until it is no longer kept.
    s.movies.setCap(0);
    QVERIFY(s.has(u"kept"_s) && !s.has(u"3"_s));
    // Un-keeping the title lets the cap of 0 evict its movie immediately.
    s.movies.setKept(u"小星星"_s, false);
    QVERIFY(!s.has(u"kept"_s));
    QVERIFY(s.files().isEmpty());
}

// Two addresses with the same bytes share a file; it goes with the last of them.
void tst_MovieStore::sameBytesShareOneFile()
{
    Stores s;
    const QByteArray movie = fws(Size);
    QVERIFY(s.put(u"a"_s, movie));
    // Identical bytes hash to one name, so the file is stored and counted once: 4096 bytes used.
    QVERIFY(s.put(u"b"_s, movie));
    QCOMPARE(s.files(), QStringList{hashOf(movie)});
    QCOMPARE(s.movies.usedBytes(), Size);
    // 4097 bytes fit one movie; adding c would make 8192, so both rows sharing the old file go
    // with it.
    s.movies.setCap(Size + 1);
    QVERIFY(s.put(u"c"_s, fws(Size, 1)));
    QVERIFY(!s.has(u"a"_s) && !s.has(u"b"_s));
    QCOMPARE(s.files(), QStringList{hashOf(fws(Size, 1))});
}

void tst_MovieStore::leftoversGoAtStart()
{
    Stores s;
    const QByteArray kept = fws(Size, 1);
    const QByteArray lost = fws(Size, 2);
    QVERIFY(s.put(u"kept"_s, kept));
    QVERIFY(s.put(u"lost"_s, lost));
    const QDir folder(s.movies.folder());
    // A row whose file is gone, a half-written .part, a hash-named file with no row, and a file
    // whose name is not a hash.
    QVERIFY(QFile::remove(folder.filePath(hashOf(lost))));
    const QByteArray half = fws(Size, 3).left(Size / 2);
    QVERIFY(writeAll(folder.filePath(hashOf(fws(Size, 3)) + u".part"_s), half));
    QVERIFY(writeAll(folder.filePath(hashOf(fws(Size, 4))), fws(Size, 4)));
    QVERIFY(writeAll(folder.filePath(u"notes.txt"_s), "not ours to remove"));

    s.store = std::make_unique<LocalStore>(s.storePath);
    MovieStore next(*s.store, s.movies.folder());
    // Expected to drop the row without a file, the .part and the unindexed hash file, and to leave
    // notes.txt.
    next.removeLeftovers();
    QCOMPARE(s.files(), (QStringList{hashOf(kept), u"notes.txt"_s}));
    QVERIFY(next.find(address(u"kept"_s)));
    QVERIFY(!next.find(address(u"lost"_s)));

    // A store that never kept a movie has no folder, and nothing to do.
    Stores fresh;
    // A fresh store has never created the folder, and removeLeftovers must not create it.
    fresh.movies.removeLeftovers();
    QVERIFY(!QFileInfo::exists(fresh.movies.folder()));
}

// A writer killed at random moments, 20 times: after the next start's removeLeftovers there is
// no ".part" and the index names exactly the files there are, each holding the bytes its name
// hashes.
void tst_MovieStore::killedWriter()
{
    // Each round starts the writer, kills it after a random delay, then checks the folder and
    // index from a new start.
    constexpr int Kills = 20;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString storePath = LocalStore::pathIn(dir.path());
    const QString folder = MovieStore::folderBeside(storePath);
    int puts = 0;
    int partsSeen = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess writer;
        // MOVIESTORE_WRITER is the writer program's path, given at build time; the first output
        // shows it is running.
        writer.start(QStringLiteral(MOVIESTORE_WRITER), {dir.path()});
        QVERIFY2(writer.waitForReadyRead(60'000), qPrintable(writer.errorString() + u' ' + writer.readAllStandardError()));
        // A delay of 20 to 319 ms lands the kill at different points in the writer's work.
        QTest::qSleep(20 + int(QRandomGenerator::global()->bounded(300)));
        writer.kill();
        QVERIFY(writer.waitForFinished(60'000));
        // CrashExit confirms the writer was killed rather than finishing by itself.
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());
        // Counts the "put " lines the writer printed before it died.
        puts += int(writer.readAllStandardOutput().count("put "));
        const QStringList before = QDir(folder).entryList(QDir::Files);
        // .part files left before cleanup show that kills landed mid-write.
        partsSeen += int(before.filter(u".part"_s).size());

        LocalStore store(storePath);
        // The store is expected to open with no notice, even after the kill.
        QCOMPARE(store.takeNotice(), QString());
        MovieStore movies(store, folder);
        movies.removeLeftovers();
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(files.filter(u".part"_s).isEmpty(), qPrintable(files.join(u' ')));
        QSet<QString> named;
        // Each indexed file must exist with the size its row records.
        for (const LocalStore::StoredMovie &row : store.storedMovies()) {
            named.insert(row.hash);
            QCOMPARE(QFileInfo(QDir(folder).filePath(row.hash)).size(), row.size);
        }
        // Equal sets mean no file lacks a row and no row lacks a file.
        QCOMPARE(QSet<QString>(files.cbegin(), files.cend()), named);
        // Every remaining file must hold exactly the bytes its name hashes.
        for (const QString &file : files)
            QCOMPARE(hashOf(readAll(QDir(folder).filePath(file))), file);
    }
    qInfo("%d kills, %d puts reported, %d writes cut off in a .part", Kills, puts, partsSeen);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_MovieStore)
#include "tst_moviestore.moc"
