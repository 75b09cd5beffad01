// Loads and saves a history of 100,000 titles, all timed in the same run. Loading is set
// against reading and decoding the same file with a plain loop; each save against encoding
// the same bytes plainly, writing them with QFile and syncing them to disk. The window's
// steps, the file loaded into the shown history list and saved from it, are set against
// the same steps on the item-widget list (QListWidget) the history used to be.

#include "core/historyfile.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"
#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Entries = 100'000;
constexpr int Runs = 15;

struct Measure
{
    const char *name;
    std::function<void()> run;
    // The measure this one is set against; -1 for a reference.
    int reference = -1;
    std::vector<double> times = {};
};

QStringList titles(const QString &pattern)
{
    QStringList entries;
    entries.reserve(Entries);
    for (int i = 0; i < Entries; ++i)
        entries.append(pattern.arg(i));
    return entries;
}

// The history file's bytes the plain way: each title and CR LF, after an optional mark.
QByteArray plainEncode(QStringEncoder encoder, const QStringList &entries, QByteArrayView mark = {})
{
    return mark.toByteArray() + encoder.encode(entries.join(u"\r\n"_s) + u"\r\n"_s);
}

void writeSynced(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        Bench::fail(u"cannot write %1: %2"_s.arg(path, file.errorString()));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Bench::fail(u"cannot read %1: %2"_s.arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        Bench::fail(u"no temporary folder: "_s + dir.errorString());
    const QString path = HistoryFile::pathBeside(dir.path());
    const QString utf8Path = dir.filePath(u"utf8.dat"_s);
    const QString plainPath = dir.filePath(u"plain.dat"_s);
    const QString plainUtf8Path = dir.filePath(u"plain-utf8.dat"_s);
    const QStringList gbk = titles(u"中文儿歌 小兔子乖乖 第%1首"_s);
    const QStringList outside = titles(u"睡前故事 小兔子乖乖 %1 🐰"_s);

    const auto plainGbk = [&] { writeSynced(plainPath, plainEncode(QStringEncoder("GBK"), gbk)); };
    const auto plainUtf8 = [&] {
        writeSynced(plainUtf8Path, plainEncode(QStringEncoder(QStringConverter::Utf8), outside, "\xEF\xBB\xBF"));
    };
    // The references must write exactly what the program writes.
    HistoryFile::save(path, gbk);
    HistoryFile::save(utf8Path, outside);
    plainGbk();
    plainUtf8();
    if (contents(path) != contents(plainPath) || contents(utf8Path) != contents(plainUtf8Path))
        Bench::fail(u"the plain writes differ from the saved history files"_s);
    const qint64 bytes = QFileInfo(path).size();

    TitleListView history;
    QListWidget former;
    former.setUniformItemSizes(true);
    for (QAbstractItemView *list : {static_cast<QAbstractItemView *>(&history), static_cast<QAbstractItemView *>(&former)}) {
        list->resize(218, 699);
        list->show();
    }

    qsizetype sink = 0;
    Measure measures[] = {
        {"plain read + decode + split", [&] {
             QFile file(path);
             if (!file.open(QIODevice::ReadOnly))
                 return;
             QStringDecoder decoder("GBK");
             const QString text = decoder.decode(file.readAll());
             sink += text.split(u"\r\n"_s).size();
         }},
        {"load", [&] { sink += HistoryFile::load(path).size(); }, 0},
        {"plain GBK encode + write + fsync", plainGbk},
        {"save in GBK", [&] { HistoryFile::save(path, gbk); }, 2},
        {"plain UTF-8 encode + write + fsync", plainUtf8},
        {"save as UTF-8 (emoji titles)", [&] { HistoryFile::save(utf8Path, outside); }, 4},
        // As the window had it before: items cleared and added with repainting held back.
        {"former list: load + fill + paint", [&] {
             former.setUpdatesEnabled(false);
             former.clear();
             former.addItems(HistoryFile::load(path));
             former.setUpdatesEnabled(true);
             QCoreApplication::processEvents();
         }},
        {"show: load + fill + paint", [&] {
             history.titles()->setTitles(HistoryFile::load(path));
             QCoreApplication::processEvents();
         }, 6},
        {"former list: collect + save", [&] {
             QStringList entries;
             entries.reserve(former.count());
             for (int i = 0; i < former.count(); ++i)
                 entries.append(former.item(i)->text());
             HistoryFile::save(path, entries);
         }},
        {"close: collect + save", [&] { HistoryFile::save(path, history.titles()->titles()); }, 8},
    };

    // The measures take turns, so that the heap and the page cache treat them
    // alike; the first round warms up and is not counted.
    for (int run = 0; run <= Runs; ++run) {
        for (Measure &measure : measures) {
            QElapsedTimer timer;
            timer.start();
            measure.run();
            if (run > 0)
                measure.times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    std::printf("history of %d titles, %lld bytes in GBK, %d runs each, median (min-max) (%lld)\n", Entries,
                qlonglong(bytes), Runs, qlonglong(sink));
    for (const Measure &measure : measures) {
        const Bench::Figures f = Bench::figures(measure.times);
        std::printf("  %-36s %s", measure.name, Bench::text(f, "ms").c_str());
        if (measure.reference >= 0) {
            const Measure &reference = measures[measure.reference];
            std::printf("   ratio %.2f to %s", f.median / Bench::figures(reference.times).median, reference.name);
        }
        std::printf("\n");
    }
    return 0;
}
