// The parents' watch report: its days and titles read from a real store, and its CSV, which a
// spreadsheet must open as two plain tables whatever a title holds.
#include "doubles/fakewatchclock.h"

#include "core/error.h"
#include "core/localstore.h"
#include "core/watchreport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks CSV field escaping, the rounding of seconds to minutes, and a weekly report read from a
// LocalStore in a temporary folder, both as data and as CSV.
class tst_WatchReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A field holding a comma, a quote, a CR or an LF is put in double quotes, with inner quotes
    // doubled. A field starting with =, +, -, @, a tab or a CR gets an apostrophe first. When both
    // rules apply, the apostrophe is added and then the field is quoted.
    void csvField_data();
    void csvField();
    void minutes_data();
    void minutes();
    void lastSevenDaysFromTheStore();
    void csvOfTheReport();
    void savesTheCsvOrSaysWhyNot();
};

void tst_WatchReport::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << u"两只老虎"_s << u"两只老虎"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("comma") << u"小兔子,乖乖"_s << u"\"小兔子,乖乖\""_s;
    QTest::newRow("quotes") << u"说\"你好\""_s << u"\"说\"\"你好\"\"\""_s;
    QTest::newRow("line feed") << u"上\n下"_s << u"\"上\n下\""_s;
    QTest::newRow("carriage return inside") << u"上\r下"_s << u"\"上\r下\""_s;
    QTest::newRow("equals") << u"=1+2"_s << u"'=1+2"_s;
    QTest::newRow("plus") << u"+86"_s << u"'+86"_s;
    QTest::newRow("minus") << u"-1"_s << u"'-1"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab first") << u"\t=1"_s << u"'\t=1"_s;
    // The leading CR gets the apostrophe, and because the CR is then inside the field, the field
    // is also quoted.
    QTest::newRow("carriage return first") << u"\r=1"_s << u"\"'\r=1\""_s;
    QTest::newRow("formula with comma and quote")
        << u"=HYPERLINK(\"http://x\",\"看\")"_s << u"\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\""_s;
    // Only the first character is checked for a formula sign.
    QTest::newRow("sign later is fine") << u"1+1=2"_s << u"1+1=2"_s;
    // A leading apostrophe is not doubled.
    QTest::newRow("apostrophe first stays") << u"'ok"_s << u"'ok"_s;
}

void tst_WatchReport::csvField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(WatchReport::csvField(text), field);
}

// Halves round up: 29 s gives 0, 30 s gives 1, 89 s gives 1 and 90 s gives 2.
void tst_WatchReport::minutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("minutes");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("under half a minute") << 29 << 0;
    QTest::newRow("half a minute") << 30 << 1;
    QTest::newRow("one and a half less a second") << 89 << 1;
    QTest::newRow("one and a half") << 90 << 2;
    QTest::newRow("a day") << 86400 << 1440;
}

void tst_WatchReport::minutes()
{
    QFETCH(int, seconds);
    QFETCH(int, minutes);
    QCOMPARE(WatchReport::minutes(seconds), minutes);
}

namespace {

const QString A = u"两只老虎"_s;
// B starts with = and holds a comma and quotes, so its CSV field needs both the apostrophe and the
// quoting.
const QString B = u"=拔萝卜,\"大\""_s;
const QString C = u"小燕子"_s;

// A week in the store, seen on its last day: C only on the day before the week, A and B over
// the week with days of nothing between.
WatchReport weekReport(LocalStore &store, FakeWatchClock &clock)
{
    // C falls on the day before the seven days that the report covers.
    store.addWatchedSeconds(C, clock.today(), 3600);
    clock.nextDay();
    store.addWatchedSeconds(A, clock.today(), 90);
    clock.nextDay();
    clock.nextDay();
    store.addWatchedSeconds(A, clock.today(), 600);
    store.addWatchedSeconds(B, clock.today(), 1200);
    // Four more days lead from A and B's shared day to the report's last day.
    for (int i = 0; i < 4; ++i)
        clock.nextDay();
    store.addWatchedSeconds(B, clock.today(), 29);
    // The report is read with the final day as its last day.
    return WatchReport::read(store, clock.today());
}

} // namespace

void tst_WatchReport::lastSevenDaysFromTheStore()
{
    QTemporaryDir folder;
    LocalStore store(LocalStore::pathIn(folder.path()));
    FakeWatchClock clock;
    const WatchReport report = weekReport(store, clock);

    QList<int> seconds;
    QList<QDate> dates;
    for (const WatchReport::Day &day : report.days()) {
        dates.append(day.date);
        seconds.append(day.seconds);
    }
    // Every one of the Days entries is present, including days with nothing watched, in order,
    // each one day after the last.
    QCOMPARE(dates.size(), WatchReport::Days);
    QCOMPARE(dates.first(), QDate(2026, 12, 14));
    QCOMPARE(dates.last(), clock.today());
    for (int i = 1; i < dates.size(); ++i)
        QCOMPARE(dates.at(i), dates.at(i - 1).addDays(1));
    // A day's total sums all titles: 600 + 1200 gives 1800 on the third day.
    QCOMPARE(seconds, (QList<int>{90, 0, 1800, 0, 0, 0, 29}));

    // C is left out. B's 1229 s (1200 + 29) come before A's 690 s (90 + 600).
    QCOMPARE(report.titles().size(), 2);
    QCOMPARE(report.titles().at(0).title, B);
    QCOMPARE(report.titles().at(0).seconds, 1229);
    QCOMPARE(report.titles().at(1).title, A);
    QCOMPARE(report.titles().at(1).seconds, 690);
}

void tst_WatchReport::csvOfTheReport()
{
    QTemporaryDir folder;
    LocalStore store(LocalStore::pathIn(folder.path()));
    FakeWatchClock clock;
    const QByteArray csv = weekReport(store, clock).toCsv();

    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    // The output is two tables separated by a blank line, with CRLF line ends. Minutes are
    // rounded: 90 s gives 2, 1800 s gives 30, 29 s gives 0, 1229 s gives 20 and 690 s gives 12.
    const QString expected = u"日期,分钟\r\n"
                             "2026-12-14,2\r\n"
                             "2026-12-15,0\r\n"
                             "2026-12-16,30\r\n"
                             "2026-12-17,0\r\n"
                             "2026-12-18,0\r\n"
                             "2026-12-19,0\r\n"
                             "2026-12-20,0\r\n"
                             "\r\n"
                             "动画,分钟\r\n"
                             "\"'=拔萝卜,\"\"大\"\"\",20\r\n"
                             "两只老虎,12\r\n"_s;
    // mid(3) drops the three prefix bytes checked above before decoding.
    QCOMPARE(QString::fromUtf8(csv.mid(3)), expected);
}

void tst_WatchReport::savesTheCsvOrSaysWhyNot()
{
    QTemporaryDir folder;
    LocalStore store(LocalStore::pathIn(folder.path()));
    FakeWatchClock clock;
    const WatchReport report = weekReport(store, clock);

    const QString path = folder.filePath(u"观看记录.csv"_s);
    // The saved file must hold exactly the bytes that toCsv returns.
    report.saveCsv(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), report.toCsv());

    const QString missing = folder.filePath(u"没有的文件夹/观看记录.csv"_s);
    // Saving into a folder that does not exist must throw Error, and its message must name the
    // path.
    try {
        report.saveCsv(missing);
        QFAIL("saved into a folder that is not there");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(tst_WatchReport)
#include "tst_watchreport.moc"
