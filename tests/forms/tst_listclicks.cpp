// How the mouse buttons on a list's viewport become its clicks and
// double-clicks, with the button sequences a real mouse delivers.
#include "forms/main/listclicks.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Each row of sorting_data is replayed on a two-row QListWidget, and the signals that ListClicks
// emits for it are counted.
class tst_ListClicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a step string, the number of clicked and doubleClicked signals it must raise,
    // and the row that must be current afterwards.
    void sorting_data();
    void sorting();
};

void tst_ListClicks::sorting_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");
    QTest::addColumn<int>("selected");

    // p press, r release, d double-click; upper case for the right button, m the middle one.
    QTest::newRow("click") << u"pr"_s << 1 << 0 << 1;
    // Press and release give one click, and d gives the double-click. The final release must not
    // add a second click, so the counts are 1 and 1.
    QTest::newRow("double-click: its last release is no click") << u"prdr"_s << 1 << 1 << 1;
    // After a double-click whose release never came, the next press and release still count, which
    // gives 2 clicks.
    QTest::newRow("release lost to an error box: next click counts") << u"prdpr"_s << 2 << 1 << 1;
    QTest::newRow("two double-clicks") << u"prdrprdr"_s << 2 << 2 << 1;
    // Upper case selects the right button. Row 0, set before the steps, must stay current.
    QTest::newRow("right click keeps the selection") << u"PR"_s << 0 << 0 << 0;
    // The middle press still makes row 1 current, as the expected row shows, but it raises no
    // signal.
    QTest::newRow("middle click: no signal") << u"m"_s << 0 << 0 << 1;
}

void tst_ListClicks::sorting()
{
    QFETCH(QString, steps);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);
    QFETCH(int, selected);

    QListWidget list;
    list.addItems({u"one"_s, u"two"_s});
    list.resize(200, 100);
    list.show();
    // The window has to be exposed before item rectangles are taken and events are sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Starting on row 0 lets the selected column tell a step that selected row 1 apart from one
    // that did not.
    list.setCurrentRow(0);
    ListClicks *watched = ListClicks::watch(&list);
    QSignalSpy clicked(watched, &ListClicks::clicked);
    QSignalSpy doubleClicked(watched, &ListClicks::doubleClicked);

    QWidget *viewport = list.viewport();
    // Every event lands on the centre of row 1.
    const QPoint pos = list.visualItemRect(list.item(1)).center();
    for (const QChar step : steps) {
        const Qt::MouseButton button = step.isUpper() ? Qt::RightButton : Qt::LeftButton;
        // Characters other than p, r, d and m are skipped by the switch.
        switch (step.toLower().unicode()) {
        case 'p': QTest::mousePress(viewport, button, {}, pos); break;
        case 'r': QTest::mouseRelease(viewport, button, {}, pos); break;
        case 'd': QTest::mouseDClick(viewport, button, {}, pos); break;
        case 'm': QTest::mouseClick(viewport, Qt::MiddleButton, {}, pos); break;
        }
    }
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(doubleClicked.size(), doubleClicks);
    QCOMPARE(list.currentRow(), selected);
}

QTEST_MAIN(tst_ListClicks)
#include "tst_listclicks.moc"
