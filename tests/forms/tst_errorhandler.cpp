// The one handler that shows errors raised by event handlers.
#include "app/application.h"
#include "app/errorhandler.h"
#include "core/error.h"
#include "core/errorreport.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ErrorHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with empty records. The presenter records the title and text of each error
    // box instead of showing one, so a test compares only the errors it raised itself.
    void init();
    void cleanup();
    void fullStop_data();
    void fullStop();
    void reportsWhatHandlersRaise_data();
    void reportsWhatHandlersRaise();
    void eventHandlerErrorsDoNotCrossTheLoop();
    void eventsAreDeliveredInsideTheHandler();

private:
    QStringList m_shown;
    QStringList m_titles;
};

void tst_ErrorHandler::init()
{
    m_shown.clear();
    m_titles.clear();
    ErrorHandler::setPresenter([this](const QString &title, const QString &text) {
        m_titles.append(title);
        m_shown.append(text);
    });
}

// The presenter captures this test object. Clearing it after each test keeps later errors from
// writing into the lists of a finished test.
void tst_ErrorHandler::cleanup()
{
    ErrorHandler::setPresenter({});
}

void tst_ErrorHandler::fullStop_data()
{
    // The rows expect a stop only when the message's last character has a code above the full
    // stop's. A comma or a closing parenthesis stays as it is, a slash or "。" gets a stop, and an
    // empty message stays empty.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter gets a stop") << u"Can't connect"_s << u"Can't connect."_s;
    QTest::newRow("digit gets a stop") << u"error 2002"_s << u"error 2002."_s;
    QTest::newRow("stop stays single") << u"Done."_s << u"Done."_s;
    QTest::newRow("comma is below the stop") << u"list,"_s << u"list,"_s;
    QTest::newRow("closing parenthesis is below") << u"(2013)"_s << u"(2013)"_s;
    QTest::newRow("slash is above") << u"path/"_s << u"path/."_s;
    QTest::newRow("Chinese full stop is above") << u"无法连接。"_s << u"无法连接。."_s;
    QTest::newRow("empty stays empty") << QString() << QString();
}

void tst_ErrorHandler::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorHandler::messageText(message), shown);
}

void tst_ErrorHandler::reportsWhatHandlersRaise_data()
{
    // The kind column picks what the handler throws: 0 the program's Error, 1 SilentAbort, 2 a
    // standard exception, 3 nothing. Only kind 3 expects run() to return true.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("program error") << 0 << false << QStringList{u"Cannot create file \"x\". Permission denied."_s};
    QTest::newRow("silent abort shows nothing") << 1 << false << QStringList{};
    QTest::newRow("standard exception") << 2 << false << QStringList{u"bad thing."_s};
    QTest::newRow("no error shows nothing") << 3 << true << QStringList{};
}

void tst_ErrorHandler::reportsWhatHandlersRaise()
{
    QFETCH(int, kind);
    QFETCH(bool, completes);
    QFETCH(QStringList, shown);

    const auto step = [kind] {
        if (kind == 0)
            throw Error(u"Cannot create file \"x\". Permission denied"_s);
        if (kind == 1)
            throw SilentAbort();
        if (kind == 2)
            throw std::runtime_error("bad thing");
    };
    // An error ends the handler at the step that raised it.
    int steps = 0;
    // steps ends at 1 when step() throws, because the second increment is skipped, and at 2 when
    // it returns. That difference shows run() leaves the handler at the throw rather than carrying
    // on past it.
    const bool ran = ErrorReport::run([&] {
        ++steps;
        step();
        ++steps;
    });
    QCOMPARE(ran, completes);
    QCOMPARE(steps, completes ? 2 : 1);
    QCOMPARE(m_shown, shown);
    // Every shown message has exactly one title; a silent abort or a clean run records neither.
    QCOMPARE(m_titles.size(), shown.size());
    if (!shown.isEmpty())
        QCOMPARE(m_titles.first(), u"Zirrabee儿歌大全"_s);
}

void tst_ErrorHandler::eventHandlerErrorsDoNotCrossTheLoop()
{
    // A handler connected through run() reports and the program goes on.
    QPushButton button;
    int clicks = 0;
    // Two clicks must give two increments and two boxes. The first throw is caught by run() inside
    // the slot, so the button still answers the second click.
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ErrorReport::run([&] {
            ++clicks;
            throw Error(u"数据库无法连接"_s);
        });
    });
    button.click();
    button.click();
    QCOMPARE(clicks, 2);
    QCOMPARE(m_shown, (QStringList{u"数据库无法连接."_s, u"数据库无法连接."_s}));
}

namespace {

class Throwing : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Error(u"出错了"_s);
        return QWidget::event(e);
    }
};

} // namespace

void tst_ErrorHandler::eventsAreDeliveredInsideTheHandler()
{
    // An event override that raises is caught where the application delivers it.
    Throwing widget;
    QEvent event(QEvent::User);
    // No run() wraps this throw. The box appears only if the Application delivering the event
    // catches it, so sendEvent returns here with the message recorded.
    QCoreApplication::sendEvent(&widget, &event);
    QCOMPARE(m_shown, QStringList{u"出错了."_s});
}

int main(int argc, char *argv[])
{
    // The program's own Application is built here instead of using QTEST_MAIN, because the event
    // test relies on that class delivering the events.
    Application app(argc, argv);
    tst_ErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorhandler.moc"
