// The hub every layer hands its errors to, with and without a reporter installed.
#include "core/error.h"
#include "core/errorreport.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Checks that ErrorReport::run returns false when its handler throws, hands what was thrown to the
// installed reporter or, with none, to the critical log, and that reportLater holds the report
// back until the event loop runs.
class tst_ErrorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void withoutReporterTheLogHasIt_data();
    void withoutReporterTheLogHasIt();
    void runReportsWhatTheHandlerRaises();
    void reportLaterWaitsForTheLoop();

private:
    // Rethrows the captured exception to read it: an Error gives its message, and anything else
    // gives the placeholder "?".
    static QString messageOf(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const Error &e) {
            return e.message();
        } catch (...) {
            return u"?"_s;
        }
    }
};

void tst_ErrorReport::cleanup()
{
    // Runs after each test, so a reporter lambda holding a reference to a finished test's local
    // list is never called later.
    ErrorReport::setReporter({});
}

void tst_ErrorReport::withoutReporterTheLogHasIt_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("Error") << 0 << u"数据库无法连接"_s;
    QTest::newRow("std::exception") << 1 << u"bad thing"_s;
    // SilentAbort still makes run return false, but the empty message means nothing may reach the
    // log.
    QTest::newRow("SilentAbort: nothing") << 2 << QString();
}

namespace {
// collect is a plain function handler, so what it gathers lives at file scope; it keeps only
// critical messages.
QStringList logged;
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        logged << message;
}
} // namespace

void tst_ErrorReport::withoutReporterTheLogHasIt()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    logged.clear();
    // The old handler is put back before any check, since a failing QVERIFY returns at once and
    // would leave collect installed.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const bool ran = ErrorReport::run([&] {
        if (kind == 0)
            throw Error(u"数据库无法连接"_s);
        if (kind == 1)
            throw std::runtime_error("bad thing");
        throw SilentAbort();
    });
    qInstallMessageHandler(previous);
    QVERIFY(!ran);
    QCOMPARE(logged, message.isEmpty() ? QStringList() : QStringList{message});
}

void tst_ErrorReport::runReportsWhatTheHandlerRaises()
{
    QStringList reported;
    ErrorReport::setReporter([&](std::exception_ptr error) { reported << messageOf(error); });
    int steps = 0;
    // A handler that returns normally makes run return true and reports nothing; steps shows both
    // handlers ran once each.
    QVERIFY(ErrorReport::run([&] { ++steps; }));
    QVERIFY(!ErrorReport::run([&] {
        ++steps;
        throw Error(u"出错了"_s);
    }));
    QCOMPARE(steps, 2);
    QCOMPARE(reported, QStringList{u"出错了"_s});
}

// Inside the web engine's call nothing may open a box: the report waits until the loop runs.
void tst_ErrorReport::reportLaterWaitsForTheLoop()
{
    QStringList reported;
    ErrorReport::setReporter([&](std::exception_ptr error) { reported << messageOf(error); });
    ErrorReport::reportLater(std::make_exception_ptr(Error(u"稍后"_s)));
    // Checked straight after the call, before the reporter may have run; QTRY_COMPARE then spins
    // the event loop until the queued report arrives.
    QVERIFY(reported.isEmpty());
    QTRY_COMPARE(reported, QStringList{u"稍后"_s});
}

QTEST_GUILESS_MAIN(tst_ErrorReport)
#include "tst_errorreport.moc"
