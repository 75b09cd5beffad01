/*
 * Checks how the history is turned into bytes and back, and how it is saved, loaded and placed on
 * disk. The codec tests compare decode and encode with hex byte fixtures. The file tests run save
 * and load in temporary folders, and writer processes killed part-way through a save show that the
 * file is left whole. The helpers read and write raw bytes and turn a thrown Error into its
 * message, so failure cases compare strings. Read-only cases are skipped when ReadOnly's
 * stillWritable() returns text.
 */
#include "bighistory.h"
#include "support/readonly.h"

#include "core/error.h"
#include "core/historyfile.h"
#include "core/historystore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Byte fixtures are written in hex; spaces only group them.
QByteArray hex(const char *digits)
{
    // fromHex skips characters that are not hex digits, so the grouping spaces add no bytes: "fffe
    // 3dd8" gives the same four bytes as "fffe3dd8".
    return QByteArray::fromHex(digits);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare the same here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QVERIFY2 and QCOMPARE only return from this helper; the failure is recorded, but the calling
// test goes on running.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The message of the Error that save() raises, or a null string if it raises none.
QString saveError(const QString &path, const QStringList &entries)
{
    try {
        HistoryFile::save(path, entries);
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// Same as saveError but for load(); the loaded entries are dropped and only the message counts.
QString loadError(const QString &path)
{
    try {
        HistoryFile::load(path);
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// What listview.dat is beside the executable before the history's location is decided.
enum ExistingFile { NoFile, WritableFile, ReadOnlyFile };

} // namespace

// QTest runs these slots in the order declared, each x once per row that x_data adds, with QFETCH
// reading that row's columns.
class tst_HistoryFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void saveAndLoad_data();
    void saveAndLoad();
    void everyCharacterSurvives();
    void emptyHistorySavesZeroBytes();
    void loadMissingFile();
    void loadUnreadableFile();
    void saveIntoReadOnlyFolder_data();
    void saveIntoReadOnlyFolder();
    void saveUnderARegularFile();
    void killedSaveLeavesOldOrNew();
    void killedInPlaceSave_data();
    void killedInPlaceSave();
    void storeSaves_data();
    void storeSaves();
    void pathBeside_data();
    void pathBeside();
    void location_data();
    void location();
};

void tst_HistoryFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    // A byte-order mark at the start picks UTF-16 LE, UTF-16 BE or UTF-8 and is not part of the
    // first entry; with no mark the bytes are read as GBK, code page 936's single-byte euro
    // included.
    QTest::newRow("UTF-16 LE mark") << hex("fffe 3f51 4c6b 0d00 0a00 6100") << QStringList{u"儿歌"_s, u"a"_s};
    QTest::newRow("UTF-16 LE surrogate pair") << hex("fffe 3dd8 00de") << QStringList{u"😀"_s};
    QTest::newRow("UTF-16 BE mark") << hex("feff 513f 6b4c 000d 000a 0061") << QStringList{u"儿歌"_s, u"a"_s};
    QTest::newRow("UTF-8 mark") << hex("efbbbf e584bf e6ad8c 0d0a f09f9880") << QStringList{u"儿歌"_s, u"😀"_s};
    QTest::newRow("GBK without mark") << hex("d6d0 cec4 b6f9 b8e8 0d0a 61") << QStringList{u"中文儿歌"_s, u"a"_s};
    QTest::newRow("euro sign at 80 as in code page 936") << hex("80") << QStringList{u"€"_s};
    // CR, LF and CR LF each end an entry, but LF followed by CR counts as two breaks and leaves an
    // empty entry between them.
    QTest::newRow("CR LF, CR and LF mixed") << hex("61 0d0a 62 0d 63 0a 64") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("LF then CR is two breaks") << hex("61 0a0d 62") << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("empty line between breaks") << hex("61 0d0a 0d0a 62") << QStringList{u"a"_s, QString(), u"b"_s};
    // A break at the end closes the last entry without opening another; only a second break adds
    // one empty entry, and a lone CR at the end adds none.
    QTest::newRow("final break gives no extra entry") << hex("61 0d0a 62 0d0a") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no final break") << hex("61 0d0a 62") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR LF CR LF at the end") << hex("61 0d0a 62 0d0a 0d0a") << QStringList{u"a"_s, u"b"_s, QString()};
    QTest::newRow("lone CR at the end") << hex("61 0d") << QStringList{u"a"_s};
    QTest::newRow("a break alone") << hex("0d0a") << QStringList{QString()};
    // An empty file and a file holding only a mark both give no entries, unlike a single break,
    // which gives one empty entry.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("a mark alone") << hex("efbbbf") << QStringList();
    // Only the first mark is consumed; a second one stays in the text as U+FEFF.
    QTest::newRow("second mark is text") << hex("efbbbf efbbbf 61") << QStringList{u"\uFEFFa"_s};
    // Decoding stops at a NUL: what follows is dropped, and a NUL as the very first byte gives an
    // empty list, not one empty entry.
    QTest::newRow("NUL in the middle") << hex("61 0d0a 62 00 63 0d0a 64") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("NUL first") << hex("00 61 0d0a") << QStringList();
    QTest::newRow("NUL in UTF-16") << hex("fffe 6100 0000 6200") << QStringList{u"a"_s};
    // Bytes that form no character become U+FFFD: the odd last byte of UTF-16, or a GBK lead byte
    // with a bad trail. The trail byte itself is kept, so a following space or break still counts.
    QTest::newRow("UTF-16 of odd length") << hex("fffe 6100 62") << QStringList{u"a\uFFFD"_s};
    QTest::newRow("invalid GBK pair") << hex("81 20 62 0d0a 63") << QStringList{u"\uFFFD b"_s, u"c"_s};
    QTest::newRow("GBK lead byte before a break") << hex("81 0d0a 62") << QStringList{u"\uFFFD"_s, u"b"_s};
    QTest::newRow("FF as Windows reads it") << hex("ff 0d0a 61") << QStringList{u"\uF8F5"_s, u"a"_s};
}

void tst_HistoryFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);

    // decode works on bytes in memory, so these rows test encoding detection and line splitting
    // without touching the disk.
    QCOMPARE(HistoryFile::decode(bytes), entries);
}

void tst_HistoryFile::encode_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");

    // An empty history is no bytes, while one empty entry is a lone break, so the two stay
    // distinct after a round trip.
    QTest::newRow("empty history") << QStringList() << QByteArray();
    QTest::newRow("one empty entry") << QStringList{QString()} << hex("0d0a");
    // Every entry, the last one included, is followed by CR LF.
    QTest::newRow("ASCII") << QStringList{u"a"_s, u"b"_s} << hex("61 0d0a 62 0d0a");
    QTest::newRow("Chinese in GBK") << QStringList{u"中文儿歌"_s, u"儿歌"_s} << hex("d6d0 cec4 b6f9 b8e8 0d0a b6f9 b8e8 0d0a");
    QTest::newRow("euro sign in GBK") << QStringList{u"€"_s} << hex("80 0d0a");
    // One character outside GBK makes the whole file UTF-8 with a mark, not just that entry;
    // otherwise the file is GBK with no mark.
    QTest::newRow("emoji turns the file into UTF-8 with mark")
        << QStringList{u"儿歌"_s, u"😀"_s} << hex("efbbbf e584bf e6ad8c 0d0a f09f9880 0d0a");
    QTest::newRow("Hangul turns the file into UTF-8 with mark") << QStringList{u"a"_s, u"한"_s} << hex("efbbbf 61 0d0a ed959c 0d0a");
}

void tst_HistoryFile::encode()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);

    QCOMPARE(HistoryFile::encode(entries), bytes);
}

void tst_HistoryFile::saveAndLoad_data()
{
    QTest::addColumn<QStringList>("entries");

    // A repeated title comes back twice and in order, so save removes no duplicates.
    QTest::newRow("Chinese titles") << QStringList{u"小兔子乖乖"_s, u"两只老虎"_s, u"中文儿歌"_s, u"小兔子乖乖"_s};
    QTest::newRow("a title outside GBK") << QStringList{u"小兔子乖乖"_s, u"睡前故事 🐰"_s, u"两只老虎"_s};
    QTest::newRow("empty entries at both ends") << QStringList{QString(), u"两只老虎"_s, QString(), QString()};
    // Leading and trailing spaces and a lone tab survive, so neither save nor load trims entries.
    QTest::newRow("spaces kept") << QStringList{u" 两只老虎 "_s, u"\t"_s};
}

void tst_HistoryFile::saveAndLoad()
{
    QFETCH(QStringList, entries);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    // An existing file is written first so that save has to replace it; any of its bytes left over
    // would show in readAll below.
    writeAll(path, "old title\r\nanother old title\r\n");

    HistoryFile::save(path, entries);

    // The file must hold exactly encode(entries), with nothing added around it.
    QCOMPARE(readAll(path), HistoryFile::encode(entries));
    QCOMPARE(HistoryFile::load(path), entries);
    // After a successful save only listview.dat may remain, so no temporary file is left beside
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"listview.dat"_s});
}

// Any title, whatever its characters, comes back from the file as it went in.
// Line breaks and NUL cannot stand inside an entry.
void tst_HistoryFile::everyCharacterSurvives()
{
    QStringList lost;
    // Covers every code point from U+0001 to U+10FFFF. NUL is left out by starting at 1, CR and LF
    // split entries, and the surrogate range holds no characters of its own.
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c == u'\r' || c == u'\n' || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        const QStringList entry{QString::fromUcs4(&c, 1)};
        // At most ten failures are collected to keep the message short, but every code point is
        // still round-tripped.
        if (HistoryFile::decode(HistoryFile::encode(entry)) != entry && lost.size() < 10)
            lost.append(u"U+%1"_s.arg(uint(c), 4, 16, QChar(u'0')).toUpper());
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u", ")));
}

void tst_HistoryFile::emptyHistorySavesZeroBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    // A non-empty history is saved first, so the empty save must shrink an existing file to zero
    // bytes rather than just create an empty one.
    HistoryFile::save(path, {u"两只老虎"_s});

    HistoryFile::save(path, {});

    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(HistoryFile::load(path), QStringList());
}

void tst_HistoryFile::loadMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A missing file is no error: load returns an empty history.
    QCOMPARE(HistoryFile::load(dir.filePath(u"listview.dat"_s)), QStringList());
}

void tst_HistoryFile::loadUnreadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    // A folder in the file's place makes opening it fail, which reaches load's error path without
    // changing any permissions.
    QVERIFY(QDir().mkdir(path));

    const QString message = loadError(path);

    const QString prefix = u"Cannot open file \"%1\". "_s.arg(path);
    // Only the prefix quoting the path is fixed; the message must also give some reason after it.
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    QVERIFY2(message.size() > prefix.size(), "the message gives no reason");
}

void tst_HistoryFile::saveIntoReadOnlyFolder_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("over a writable file: written in place") << true;
    QTest::newRow("no file yet: cannot create") << false;
}

// A folder that takes no new file: a writable file in it is rewritten in place, a missing one
// cannot be created.
void tst_HistoryFile::saveIntoReadOnlyFolder()
{
    QFETCH(bool, fileExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    // The file is made before the folder turns read-only, because afterwards no new file can be
    // created there.
    if (fileExists)
        HistoryFile::save(path, {u"两只老虎"_s, u"小兔子乖乖"_s});

    // The ReadOnly object lives until the test ends; text from stillWritable() means the folder
    // still takes writes, and the case is skipped with that text.
    const ReadOnly folder(dir.path());
    const QString writable = folder.stillWritable();
    if (!writable.isEmpty())
        QSKIP(qPrintable(writable));

    const QString message = saveError(path, {u"中文儿歌"_s});

    if (fileExists) {
        // Over an existing file the save must succeed by rewriting it in place, leaving exactly
        // the new encoding.
        QVERIFY2(message.isNull(), qPrintable(message));
        QCOMPARE(readAll(path), HistoryFile::encode({u"中文儿歌"_s}));
    } else {
        const QString prefix = u"Cannot create file \"%1\". "_s.arg(path);
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        QVERIFY2(message.size() > prefix.size(), "the message gives no reason");
        // A failed create leaves no file at all, not even an empty one.
        QVERIFY(!QFile::exists(path));
    }
    const QStringList left = fileExists ? QStringList{u"listview.dat"_s} : QStringList();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), left);
}

void tst_HistoryFile::saveUnderARegularFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString parent = dir.filePath(u"folder"_s);
    // A regular file stands where the parent folder should be, so listview.dat cannot be created
    // under it.
    writeAll(parent, "a file, not a folder");
    const QString path = parent + u"/listview.dat"_s;

    const QString message = saveError(path, {u"中文儿歌"_s});

    const QString prefix = u"Cannot create file \"%1\". "_s.arg(path);
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    QVERIFY2(message.size() > prefix.size(), "the message gives no reason");
}

// A writer process saves two big histories in turn and is killed at random
// moments; every time, the file must hold one of the two histories whole.
void tst_HistoryFile::killedSaveLeavesOldOrNew()
{
    constexpr int Kills = 50;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    const QStringList histories[] = {bigHistory(0), bigHistory(1)};
    const QByteArray files[] = {HistoryFile::encode(histories[0]), HistoryFile::encode(histories[1])};

    // The slower of the two saves sets the span in which the kills land.
    qint64 saveMs = 0;
    // Saving history 0 last leaves it in the file, so the check after the full writer run proves
    // the writer wrote history 1 rather than finding it there.
    for (const int which : {1, 0}) {
        QElapsedTimer timer;
        timer.start();
        HistoryFile::save(path, histories[which]);
        saveMs = std::max(saveMs, timer.elapsed());
    }

    // One save run to its end shows that the writer works at all.
    QProcess oneSave;
    // The arguments are the path, the index of the history to write and a third value; with "1",
    // "1" the run must exit normally with history 1 saved.
    oneSave.start(QStringLiteral(HISTORYFILE_WRITER), {path, u"1"_s, u"1"_s});
    QVERIFY2(oneSave.waitForFinished(60'000), qPrintable(oneSave.errorString()));
    QVERIFY2(oneSave.exitStatus() == QProcess::NormalExit && oneSave.exitCode() == 0, oneSave.readAllStandardError().constData());
    QVERIFY(HistoryFile::load(path) == histories[1]);

    // inFile is the history the file held after the previous kill; it starts at 1 because the
    // writer run above left history 1.
    int inFile = 1;
    int changes = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess writer;
        // Each writer is given the other history, 1 - inFile, so a save that finished before the
        // kill shows up as a change.
        writer.start(QStringLiteral(HISTORYFILE_WRITER), {path, QString::number(1 - inFile), u"0"_s});
        // Waits for the writer's first output, so the sleep counts from a ready writer, not from
        // process start-up.
        QVERIFY2(writer.waitForReadyRead(60'000), qPrintable(writer.errorString()));
        // A random moment within the writer's next save or two.
        QTest::qSleep(int(QRandomGenerator::global()->bounded(2 * saveMs + 2)));
        writer.kill();
        QVERIFY(writer.waitForFinished(60'000));
        // CrashExit shows the kill took effect; a writer that had already ended would fail here
        // with its stderr as the message.
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());

        const QByteArray bytes = readAll(path);
        // -1 when the bytes match neither history, as a half-written file would.
        const int which = bytes == files[0] ? 0 : bytes == files[1] ? 1 : -1;
        QVERIFY2(which >= 0, qPrintable(u"after kill %1 the file holds %2 bytes of neither history"_s.arg(kill).arg(bytes.size())));
        // The bool adds 0 or 1; changes is only reported, never checked.
        changes += which != inFile;
        inFile = which;
    }

    QCOMPARE(HistoryFile::load(path), histories[inFile]);

    // Where Qt can write through an unnamed O_TMPFILE, a killed save leaves
    // nothing behind; elsewhere its "listview.dat.XXXXXX" stays until removed.
    QStringList leftovers = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Only the history itself is removed from the list; the rest are counted for the report, and
    // leftovers do not fail the test.
    leftovers.removeOne(u"listview.dat"_s);
    qInfo("%d kills at most %lld ms after the writer was ready; the file had changed after %d of them; "
          "%lld temporary files left behind (%s)",
          Kills, qlonglong(2 * saveMs + 1), changes, qlonglong(leftovers.size()), qPrintable(leftovers.mid(0, 3).join(u", ")));
}

void tst_HistoryFile::killedInPlaceSave_data()
{
    // step is where the writer stops, old is the history already in the file, and readsNew says
    // whether the file must read as the other one after the kill.
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("old");
    QTest::addColumn<bool>("readsNew");

    // Big history 1 is the longer file.
    QTest::newRow("opened, nothing written") << u"opened"_s << 1 << false;
    QTest::newRow("written over a longer file") << u"written"_s << 1 << true;
    QTest::newRow("written over a shorter file") << u"written"_s << 0 << true;
    QTest::newRow("cut to size, not synced") << u"resized"_s << 1 << true;
}

// In a folder that takes no new file the history is rewritten in place. A writer killed between
// its steps leaves the old file whole until the new bytes are written, and from then on a file
// that starts with the new one whole and reads as the new history.
void tst_HistoryFile::killedInPlaceSave()
{
    QFETCH(QString, step);
    QFETCH(int, old);
    QFETCH(bool, readsNew);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    const QByteArray files[] = {HistoryFile::encode(bigHistory(0)), HistoryFile::encode(bigHistory(1))};
    // The rows depend on history 1 being longer, so writing history 0 over it leaves old bytes
    // past the new end.
    QVERIFY(files[1].size() > files[0].size());
    // The old file is written before the folder turns read-only, which forces save to rewrite it
    // in place.
    writeAll(path, files[old]);
    const ReadOnly folder(dir.path());
    const QString writable = folder.stillWritable();
    if (!writable.isEmpty())
        QSKIP(qPrintable(writable));

    QProcess writer;
    writer.start(QStringLiteral(HISTORYFILE_WRITER), {path, QString::number(1 - old), u"1"_s, step});
    QByteArray output;
    // Output may arrive in pieces, so it is gathered until the line appears; a 60 s wait with no
    // new output ends the loop.
    while (!output.contains("stopped\n") && writer.waitForReadyRead(60'000))
        output += writer.readAllStandardOutput();
    QVERIFY2(output.contains("stopped\n"), qPrintable(u"the writer never stopped at \"%1\": %2"_s.arg(
        step, QString::fromLocal8Bit(writer.readAllStandardError()))));
    writer.kill();
    QVERIFY(writer.waitForFinished(60'000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    // For example, old 1 with readsNew true expects history 0, written over the longer file.
    const int expected = readsNew ? 1 - old : old;
    const QByteArray bytes = readAll(path);
    // startsWith rather than equality, since bytes of a longer old file may remain past the new
    // end; the message reports how many leading bytes matched.
    QVERIFY2(bytes.startsWith(files[expected]),
             qPrintable(u"%1 bytes in the file, %2 of the expected %3 at its start"_s.arg(bytes.size()).arg(
                 std::mismatch(bytes.begin(), bytes.end(), files[expected].begin(), files[expected].end()).first - bytes.begin()).arg(
                 files[expected].size())));
    // Whatever follows the expected bytes must not change what load returns.
    QVERIFY(HistoryFile::load(path) == bigHistory(expected));
}

void tst_HistoryFile::storeSaves_data()
{
    // An empty optional means no listview.dat at all, which differs from a file holding an empty
    // history.
    QTest::addColumn<std::optional<QStringList>>("file");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("saved");

    const QStringList old{u"两只老虎"_s, u"小兔子乖乖"_s};
    QTest::newRow("first start, no file") << std::optional<QStringList>() << true << QStringList{u"小星星"_s}
                                          << QStringList{u"小星星"_s};
    QTest::newRow("loaded: a removed title stays removed") << std::optional(old) << true
                                                           << QStringList{u"小兔子乖乖"_s, u"小星星"_s}
                                                           << QStringList{u"小兔子乖乖"_s, u"小星星"_s};
    // Without load(), store.save() keeps the file's titles and puts the window's after them: old
    // followed by 小星星.
    QTest::newRow("never loaded: added after the file's") << std::optional(old) << false
                                                          << QStringList{u"小星星"_s} << old + QStringList{u"小星星"_s};
}

// What the window holds stands for the whole file once the file has been read; a history never
// read is added to, not written over.
void tst_HistoryFile::storeSaves()
{
    QFETCH(std::optional<QStringList>, file);
    QFETCH(bool, loaded);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"listview.dat"_s);
    if (file)
        HistoryFile::save(path, *file);

    HistoryStore store(path);
    // load() runs only in the loaded rows; whether it ran decides whether save replaces the file
    // or adds to it.
    if (loaded)
        QCOMPARE(store.load(), file.value_or(QStringList()));
    store.save(titles);
    QCOMPARE(HistoryFile::load(path), saved);
}

void tst_HistoryFile::pathBeside_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");

    QTest::newRow("folder") << u"/opt/zirrabee"_s << u"/opt/zirrabee/listview.dat"_s;
    // The trailing slash and root rows check that the joined path gets no doubled slash.
    QTest::newRow("trailing slash") << u"/opt/zirrabee/"_s << u"/opt/zirrabee/listview.dat"_s;
    QTest::newRow("root") << u"/"_s << u"/listview.dat"_s;
}

void tst_HistoryFile::pathBeside()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);

    QCOMPARE(HistoryFile::pathBeside(folder), path);
}

void tst_HistoryFile::location_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<int>("file");
    QTest::addColumn<bool>("beside");

    QTest::newRow("writable folder") << true << int(NoFile) << true;
    QTest::newRow("read-only folder with a writable file") << false << int(WritableFile) << true;
    QTest::newRow("read-only folder without file") << false << int(NoFile) << false;
    QTest::newRow("read-only folder with a read-only file") << false << int(ReadOnlyFile) << false;
}

// Beside the executable exactly when save() succeeds there; the probe leaves both the folder
// and an existing file as they were.
void tst_HistoryFile::location()
{
    QFETCH(bool, folderWritable);
    QFETCH(int, file);
    QFETCH(bool, beside);

    // exeDir plays the executable's folder and dataDir the other choice; location() must return
    // one of these two paths.
    QTemporaryDir exeDir;
    QTemporaryDir dataDir;
    QVERIFY(exeDir.isValid() && dataDir.isValid());
    const QString path = HistoryFile::pathBeside(exeDir.path());
    const QByteArray old = HistoryFile::encode({u"两只老虎"_s});
    if (file != NoFile)
        writeAll(path, old);

    // Each optional holds its ReadOnly until the test ends, and only in the rows that need it.
    std::optional<ReadOnly> readOnlyFile;
    if (file == ReadOnlyFile) {
        readOnlyFile.emplace(path);
        const QString writable = readOnlyFile->stillWritable();
        if (!writable.isEmpty())
            QSKIP(qPrintable(writable));
    }
    std::optional<ReadOnly> readOnlyFolder;
    if (!folderWritable) {
        readOnlyFolder.emplace(exeDir.path());
        const QString writable = readOnlyFolder->stillWritable();
        if (!writable.isEmpty())
            QSKIP(qPrintable(writable));
    }
    // The listing is taken after setup, so any probe file that location() left behind would show
    // as a difference.
    const QStringList before = QDir(exeDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString folder = HistoryFile::location(exeDir.path(), dataDir.path());

    QCOMPARE(folder, beside ? exeDir.path() : dataDir.path());
    QCOMPARE(QDir(exeDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (file != NoFile)
        QCOMPARE(readAll(path), old);
    // The chosen folder must then take a real save, which ties location()'s answer to what save()
    // can do there.
    QCOMPARE(saveError(HistoryFile::pathBeside(folder), {u"中文儿歌"_s}), QString());
}

// QTEST_GUILESS_MAIN starts a QCoreApplication, because these tests need no widgets.
QTEST_GUILESS_MAIN(tst_HistoryFile)
#include "tst_historyfile.moc"
