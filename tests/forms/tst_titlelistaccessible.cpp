// What a screen reader is told of a title list: its rows as list items, found by number in a
// long list, their state, the events as the keyboard moves, rows that follow their titles, and
// the tooltip of a cut title. Runs with Qt's accessibility bridge on, which alone turns
// QAccessible active.
#include "core/titlelistmodel.h"
#include "forms/formsupport.h"
#include "forms/main/titlelistview.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// A hundred thousand rows, so lookups by number and the last row are tested far past what the view
// shows.
constexpr int Rows = 100000;

// One accessibility update as recorded: its event type and the child index it names.
struct Heard
{
    QAccessible::Event type;
    int child;
};

// Filled by hear() with every update Qt sends while the handler is installed; fixtures and tests
// clear it before the step they check.
QList<Heard> heard;

// Keeps only the type and child of each event; the event itself is not stored.
void hear(QAccessibleEvent *event)
{
    heard.append({event->type(), event->child()});
}

// Each title carries its own index, so a row's accessible name tells where it came from: row 99999
// is named 儿歌 99999.
QStringList numberedTitles(int count)
{
    QStringList titles;
    titles.reserve(count);
    for (int i = 0; i < count; ++i)
        titles.append(u"儿歌 %1"_s.arg(i));
    return titles;
}

// Shows an active, focused list of the given number of rows, with a fixed font and size so the
// same rows are visible on every run.
struct Fixture
{
    explicit Fixture(int rows = Rows)
    {
        list.setFont(FormSupport::tahoma(14));
        list.titles()->setTitles(numberedTitles(rows));
        list.resize(200, 300);
        list.show();
        list.activateWindow();
        list.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // Showing and focusing the window sends events of its own; clearing here leaves in heard
        // only what the test itself does.
        heard.clear();
    }

    // The const_cast is needed because the query takes a non-const object.
    QAccessibleInterface *face() const { return QAccessible::queryAccessibleInterface(const_cast<TitleListView *>(&list)); }
    // The tests expect null for any index outside 0 to rows - 1.
    QAccessibleInterface *row(int r) const { return face()->child(r); }

    TitleListView list;
};

// True if any recorded event has this type and child; other events around it do not matter.
bool heardOne(QAccessible::Event type, int child)
{
    return std::any_of(heard.cbegin(), heard.cend(), [&](const Heard &h) { return h.type == type && h.child == child; });
}

} // namespace

class tst_TitleListAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rowsAreListItems();
    void stateFollowsSelection();
    void keysAreHeard_data();
    void keysAreHeard();
    void rowsFollowTheirTitles();
    void cutTitleShowsWholeInTip_data();
    void cutTitleShowsWholeInTip();
};

void tst_TitleListAccessible::initTestCase()
{
    QAccessible::installUpdateHandler(hear);
    // The bridge turns accessibility on by itself and not at once, so the check waits.
    QTRY_VERIFY(QAccessible::isActive());
}

void tst_TitleListAccessible::rowsAreListItems()
{
    Fixture f;
    QAccessibleInterface *face = f.face();
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::List);
    QCOMPARE(face->childCount(), Rows);

    // The last row is far off screen, yet it must be a valid ListItem whose parent and index lead
    // back to the list.
    QAccessibleInterface *last = f.row(Rows - 1);
    QVERIFY(last && last->isValid());
    QCOMPARE(last->role(), QAccessible::ListItem);
    QCOMPARE(last->text(QAccessible::Name), u"儿歌 99999"_s);
    QCOMPARE(last->parent(), face);
    QCOMPARE(face->indexOfChild(last), Rows - 1);
    // Asked again, the same registered interface.
    QCOMPARE(f.row(Rows - 1), last);
    QVERIFY(last->state().offscreen);
    // Rows and -1 lie just outside the range and give no child.
    QVERIFY(!face->child(Rows));
    QVERIFY(!face->child(-1));

    // Row 2 is on screen; its accessible rect is its visual rect moved from viewport to screen
    // coordinates, and childAt at that rect's centre finds it again.
    const QRect shown = f.list.visualRect(f.list.titles()->index(2));
    QAccessibleInterface *third = f.row(2);
    QVERIFY(!third->state().offscreen);
    QCOMPARE(third->rect(), QRect(f.list.viewport()->mapToGlobal(shown.topLeft()), shown.size()));
    QCOMPARE(face->childAt(third->rect().center().x(), third->rect().center().y()), third);
}

void tst_TitleListAccessible::stateFollowsSelection()
{
    Fixture f;
    // On the focused list, setting the current row makes it both current and selected, and its
    // interface must report it as selected and focused.
    f.list.setCurrentIndex(f.list.titles()->index(Rows - 2));
    const QAccessible::State chosen = f.row(Rows - 2)->state();
    QVERIFY(chosen.selected);
    QVERIFY(chosen.focused);
    QVERIFY(chosen.selectable);
    const QAccessible::State other = f.row(Rows - 1)->state();
    QVERIFY(!other.selected);
    QVERIFY(!other.focused);
    QCOMPARE(f.face()->focusChild(), f.row(Rows - 2));
}

void tst_TitleListAccessible::keysAreHeard_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("reached");

    // From row 10, down reaches 11 and up reaches 9; End from row 0 reaches the last row, far
    // outside the view.
    QTest::newRow("down") << 10 << int(Qt::Key_Down) << 11;
    QTest::newRow("up") << 10 << int(Qt::Key_Up) << 9;
    QTest::newRow("end of a long list") << 0 << int(Qt::Key_End) << Rows - 1;
}

// As a list view tells it: the row the keyboard reached has the focus and is the selection.
void tst_TitleListAccessible::keysAreHeard()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, reached);

    Fixture f;
    f.list.setCurrentIndex(f.list.titles()->index(start));
    // Clearing after setCurrentIndex keeps only the events of the key press.
    heard.clear();
    QTest::keyClick(&f.list, Qt::Key(key));
    QVERIFY(heardOne(QAccessible::Focus, reached));
    QVERIFY(heardOne(QAccessible::Selection, reached));
    QCOMPARE(f.face()->focusChild()->text(QAccessible::Name), u"儿歌 %1"_s.arg(reached));
}

// A row's interface stays with its title while rows before it go, and goes with its own row.
void tst_TitleListAccessible::rowsFollowTheirTitles()
{
    Fixture f(20);
    QAccessibleInterface *tenth = f.row(10);
    const QAccessible::Id tenthId = QAccessible::uniqueId(tenth);
    const QAccessible::Id fifthId = QAccessible::uniqueId(f.row(5));
    const QAccessible::Id firstId = QAccessible::uniqueId(f.row(0));

    // Removing row 5 moves row 10 to index 9; its interface, found again by id, keeps its title
    // and reports the new index.
    f.list.titles()->remove(5);
    QCOMPARE(QAccessible::accessibleInterface(tenthId), tenth);
    QCOMPARE(tenth->text(QAccessible::Name), u"儿歌 10"_s);
    QCOMPARE(f.face()->indexOfChild(tenth), 9);
    QCOMPARE(f.row(9), tenth);
    // The removed row's interface is gone, so its id finds nothing.
    QVERIFY(!QAccessible::accessibleInterface(fifthId));
    QCOMPARE(f.row(0)->text(QAccessible::Name), u"儿歌 0"_s);
    QCOMPARE(QAccessible::uniqueId(f.row(0)), firstId);

    // Replacing all titles drops every old row interface, and the one new row gets a fresh one.
    f.list.titles()->setTitles({u"新的"_s});
    QVERIFY(!QAccessible::accessibleInterface(tenthId));
    QVERIFY(!QAccessible::accessibleInterface(firstId));
    QCOMPARE(f.face()->childCount(), 1);
    QCOMPARE(f.row(0)->text(QAccessible::Name), u"新的"_s);
}

void tst_TitleListAccessible::cutTitleShowsWholeInTip_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("tip");

    // The short title fits the 200-pixel width; the long one is cut and so gets a tip holding the
    // whole text.
    QTest::newRow("fits") << u"两只老虎"_s << false;
    QTest::newRow("cut") << u"两只老虎 一首名字很长很长很长很长很长很长很长很长的儿歌"_s << true;
}

void tst_TitleListAccessible::cutTitleShowsWholeInTip()
{
    QFETCH(QString, title);
    QFETCH(bool, tip);

    // Built empty and then given one title, so the list holds a single row at the top.
    Fixture f(0);
    f.list.titles()->setTitles({title});
    // Hides any tip left from an earlier row, so isVisible reflects only this event.
    QToolTip::hideText();
    const QRect row = f.list.visualRect(f.list.titles()->index(0));
    // A ToolTip help event at the row's centre, as a resting mouse would cause, sent to the
    // viewport, where the view receives it.
    QHelpEvent help(QEvent::ToolTip, row.center(), f.list.viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(f.list.viewport(), &help);
    QCOMPARE(QToolTip::isVisible(), tip);
    if (tip)
        QCOMPARE(QToolTip::text(), title);

    // Below the rows, no tip.
    const QPoint below(5, row.bottom() + 20);
    // A point 20 pixels below the only row is empty viewport; the tip must close there, and
    // QTRY_VERIFY waits because hiding can be delayed.
    QHelpEvent empty(QEvent::ToolTip, below, f.list.viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(f.list.viewport(), &empty);
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(tst_TitleListAccessible)
#include "tst_titlelistaccessible.moc"
