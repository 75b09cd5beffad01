// The playlist and history commands of the main window, and the list
// operations they rest on.
#include "formfixture.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelist.h"
#include "forms/main/titlelistview.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Data-driven tests: each _data slot fills a table, and its partner slot runs once per row of that
// table, so a new case needs only one more newRow line.
class tst_TitleList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void operations_data();
    void operations();
};

namespace {

// Reads every row of the view's model in order, column 0 with the default role, into a list that
// QCOMPARE can print whole when a check fails.
QStringList entries(const TitleListView &list)
{
    QStringList result;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        result.append(list.model()->index(i, 0).data().toString());
    return result;
}

} // namespace

// The columns are the list's object name, its titles and selected row before, the object name of
// the button or action to fire, and the titles and selected row expected after; -1 means nothing
// is selected.
void tst_TitleList::commands_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selectedAfter");

    // The three titles differ, so each move or removal shows in the order; the duplicate cases use
    // A and B so the test can see which of two equal entries moved or went.
    const QStringList xyz{u"X"_s, u"Y"_s, u"Z"_s};
    const QStringList none;
    // Playlist: up (sSpeedButton4), down (sSpeedButton5), delete button (sSpeedButton6),
    // menu "删除" (N16) and "清空" (N20).
    QTest::newRow("up: middle") << "sListBox4" << xyz << 1 << "sSpeedButton4" << QStringList{u"Y"_s, u"X"_s, u"Z"_s} << 0;
    // Up on row 2 swaps it with row 1, and the selection follows it: X Y Z becomes X Z Y with row
    // 1 selected.
    QTest::newRow("up: last") << "sListBox4" << xyz << 2 << "sSpeedButton4" << QStringList{u"X"_s, u"Z"_s, u"Y"_s} << 1;
    // Starts from the result of "up: middle", so down is seen to undo up exactly.
    QTest::newRow("down: back again") << "sListBox4" << QStringList{u"Y"_s, u"X"_s, u"Z"_s} << 0 << "sSpeedButton5" << xyz << 1;
    QTest::newRow("up: first stays") << "sListBox4" << xyz << 0 << "sSpeedButton4" << xyz << 0;
    QTest::newRow("down: last stays") << "sListBox4" << xyz << 2 << "sSpeedButton5" << xyz << 2;
    QTest::newRow("up: nothing selected") << "sListBox4" << xyz << -1 << "sSpeedButton4" << xyz << -1;
    QTest::newRow("down: nothing selected") << "sListBox4" << xyz << -1 << "sSpeedButton5" << xyz << -1;
    // In A A B with row 1 selected, down swaps rows 1 and 2 to give A B A, and row 2 is selected;
    // the selection follows the row, not the first entry with the same text.
    QTest::newRow("down: duplicates keep order") << "sListBox4" << QStringList{u"A"_s, u"A"_s, u"B"_s} << 1 << "sSpeedButton5" << QStringList{u"A"_s, u"B"_s, u"A"_s} << 2;
    // The delete button keeps the selection at the same index, which now holds the next entry:
    // deleting Y from X Y Z leaves Z selected at row 1.
    QTest::newRow("delete button: middle selects next") << "sListBox4" << xyz << 1 << "sSpeedButton6" << QStringList{u"X"_s, u"Z"_s} << 1;
    QTest::newRow("delete button: first selects next") << "sListBox4" << xyz << 0 << "sSpeedButton6" << QStringList{u"Y"_s, u"Z"_s} << 0;
    // No entry follows the last one, so nothing is selected, rather than the entry before it.
    QTest::newRow("delete button: last selects none") << "sListBox4" << xyz << 2 << "sSpeedButton6" << QStringList{u"X"_s, u"Y"_s} << -1;
    QTest::newRow("delete button: only entry") << "sListBox4" << QStringList{u"X"_s} << 0 << "sSpeedButton6" << none << -1;
    QTest::newRow("delete button: nothing selected") << "sListBox4" << xyz << -1 << "sSpeedButton6" << xyz << -1;
    // Unlike the button, the menu delete leaves no selection, whichever row went.
    QTest::newRow("delete menu: middle leaves none") << "sListBox4" << xyz << 1 << "N16" << QStringList{u"X"_s, u"Z"_s} << -1;
    QTest::newRow("delete menu: first leaves none") << "sListBox4" << xyz << 0 << "N16" << QStringList{u"Y"_s, u"Z"_s} << -1;
    QTest::newRow("delete menu: nothing selected") << "sListBox4" << xyz << -1 << "N16" << xyz << -1;
    // Clearing ignores the selection and empties the list in every case.
    QTest::newRow("clear playlist") << "sListBox4" << xyz << 1 << "N20" << none << -1;
    QTest::newRow("clear playlist: nothing selected") << "sListBox4" << xyz << -1 << "N20" << none << -1;
    QTest::newRow("clear empty playlist") << "sListBox4" << none << -1 << "N20" << none << -1;
    // History: menu "删除" (N2) and "清空" (N5).
    QTest::newRow("history delete: middle selects next") << "sListBox1" << xyz << 1 << "N2" << QStringList{u"X"_s, u"Z"_s} << 1;
    // History delete acts like the playlist delete button: the next entry is selected, and none
    // after the last.
    QTest::newRow("history delete: last selects none") << "sListBox1" << xyz << 2 << "N2" << QStringList{u"X"_s, u"Y"_s} << -1;
    QTest::newRow("history delete: nothing selected") << "sListBox1" << xyz << -1 << "N2" << xyz << -1;
    // Row 2 is the second A; A B remains, so the removal goes by index and not by the first
    // matching text.
    QTest::newRow("history delete: duplicates, the selected one goes") << "sListBox1" << QStringList{u"A"_s, u"B"_s, u"A"_s} << 2 << "N2" << QStringList{u"A"_s, u"B"_s} << -1;
    QTest::newRow("clear history") << "sListBox1" << xyz << 1 << "N5" << none << -1;
    QTest::newRow("clear history: nothing selected") << "sListBox1" << xyz << -1 << "N5" << none << -1;
}

// Each command through its real button or menu item on the main window; the
// other list is filled too and must stay exactly as it was.
void tst_TitleList::commands()
{
    QFETCH(QString, list);
    QFETCH(QStringList, before);
    QFETCH(int, selected);
    QFETCH(QString, command);
    QFETCH(QStringList, after);
    QFETCH(int, selectedAfter);

    // The fixture's errors and browser1->calls are checked again at the end, so a command that
    // reports an error or adds a call fails the row.
    FormFixture f;
    auto *target = f.mainform->findChild<TitleListView *>(list);
    // Each list is the other's "other", so every row also checks that a command reaches only its
    // own list.
    const QString otherName = list == u"sListBox4" ? u"sListBox1"_s : u"sListBox4"_s;
    auto *other = f.mainform->findChild<TitleListView *>(otherName);
    QVERIFY(target);
    QVERIFY(other);
    // Two titles with row 1 selected; after the command, both the titles and that selection must
    // be unchanged.
    const QStringList untouched{u"两只老虎"_s, u"小星星"_s};
    other->titles()->append(untouched);
    TitleList::select(other, 1);
    target->titles()->append(before);
    // Selecting -1 sets up the rows with nothing selected; the check below proves select took the
    // value before the command runs.
    TitleList::select(target, selected);
    QCOMPARE(TitleList::selected(target), selected);
    // Copied before the command, so any call the command adds shows as a mismatch at the end.
    const QStringList navigations = f.browser1->calls;

    // The command is looked up first as a button by object name; any other name must be an action,
    // or the row fails with that name in its message.
    if (auto *button = f.mainform->findChild<QToolButton *>(command)) {
        button->click();
    } else {
        auto *action = f.mainform->findChild<QAction *>(command);
        QVERIFY2(action, qPrintable(command));
        action->trigger();
    }

    QCOMPARE(entries(*target), after);
    QCOMPARE(TitleList::selected(target), selectedAfter);
    QCOMPARE(entries(*other), untouched);
    QCOMPARE(TitleList::selected(other), 1);
    QCOMPARE(f.errors, QStringList());
    QCOMPARE(f.browser1->calls, navigations);
}

// What the other windows' code relies on besides the commands above.
void tst_TitleList::operations_data()
{
    // Same shape as commands_data without the list and command columns; the operation text picks a
    // branch in operations().
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selectedAfter");

    const QStringList xyz{u"X"_s, u"Y"_s, u"Z"_s};
    // Removing row 0 while row 2 is selected moves the selected Z up to row 1, so the selection
    // stays on the same title.
    QTest::newRow("delete before selection moves it up") << xyz << 2 << "deleteFirst" << QStringList{u"Y"_s, u"Z"_s} << 1;
    QTest::newRow("delete after selection keeps it") << xyz << 0 << "deleteLast" << QStringList{u"X"_s, u"Y"_s} << 0;
    // Rows 7 and -1 do not exist in a list of three; both removes must leave the titles and the
    // selection as they were.
    QTest::newRow("delete outside is ignored") << xyz << 1 << "deleteOutside" << xyz << 1;
    // append adds at the end even when the text is already in the list, and the selected index
    // does not move.
    QTest::newRow("append keeps selection") << xyz << 1 << "append" << QStringList{u"X"_s, u"Y"_s, u"Z"_s, u"Y"_s} << 1;
    QTest::newRow("replace keeps selection") << xyz << 1 << "replace" << QStringList{u"X"_s, u"W"_s, u"Z"_s} << 1;
    // Row 3 is one past the end of three titles; selecting it clears the selection instead of
    // keeping the old row.
    QTest::newRow("select outside selects none") << xyz << 1 << "selectOutside" << xyz << -1;
    // clearSelection leaves the current index on row 1 but selects nothing; selected() must then
    // report -1.
    QTest::newRow("deselected current entry is no selection") << xyz << 1 << "deselect" << xyz << -1;
}

void tst_TitleList::operations()
{
    QFETCH(QStringList, before);
    QFETCH(int, selected);
    QFETCH(QString, operation);
    QFETCH(QStringList, after);
    QFETCH(int, selectedAfter);

    // A bare view that is never shown: these operations need only the view and its model.
    TitleListView list;
    list.titles()->append(before);
    TitleList::select(&list, selected);
    QCOMPARE(TitleList::selected(&list), selected);

    if (operation == u"deleteFirst") {
        TitleList::remove(&list, 0);
    } else if (operation == u"deleteLast") {
        TitleList::remove(&list, list.titles()->rowCount() - 1);
    } else if (operation == u"deleteOutside") {
        TitleList::remove(&list, 7);
        TitleList::remove(&list, -1);
    } else if (operation == u"append") {
        TitleList::append(&list, u"Y"_s);
    } else if (operation == u"replace") {
        TitleList::replace(&list, 1, u"W"_s);
    } else if (operation == u"selectOutside") {
        TitleList::select(&list, 3);
    } else if (operation == u"deselect") {
        list.clearSelection();
    }

    QCOMPARE(entries(list), after);
    QCOMPARE(TitleList::selected(&list), selectedAfter);
    // selectedTitle must agree with selected(): empty when nothing is selected, otherwise the
    // expected text at that row, such as Y at row 1 after append.
    QCOMPARE(TitleList::selectedTitle(&list), selectedAfter < 0 ? std::nullopt : std::optional(after.at(selectedAfter)));
}

// QTEST_MAIN supplies main() and runs the private slots in the order they are declared, with each
// _data slot before its test.
QTEST_MAIN(tst_TitleList)
#include "tst_titlelist.moc"
