// The title list view on its own: finding, scrolling to and stepping between
// rows of a long list, clicking a row, and drawing rows as the list view
// the lists used to be.
#include "core/titlelistmodel.h"
#include "forms/formsupport.h"
#include "forms/main/titlelistview.h"

#include <QApplication>
#include <QFile>
#include <QHoverEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_TitleListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scrollTo_data();
    void scrollTo();
    void appendedRowScrollsIntoView();
    void keys_data();
    void keys();
    void clickSelects_data();
    void clickSelects();
    void looksLikeAListView_data();
    void looksLikeAListView();
};

namespace {

// The same long list, so scroll values reach far beyond one screen.
constexpr int Rows = 100000;
// Whole rows the viewport shows: ten, and half of an eleventh.
constexpr int Fitting = 10;

QStringList numberedTitles(int count)
{
    QStringList titles;
    titles.reserve(count);
    for (int i = 0; i < count; ++i)
        titles.append(i % 7 == 3 ? u"两只老虎 %1 一首名字很长很长很长很长很长很长的儿歌"_s.arg(i) : u"Title %1"_s.arg(i));
    return titles;
}

// Sizes any item view so that exactly Fitting whole rows show, plus half of one more; the half row
// is a partly shown last line.
template<typename View>
void showWithFittingRows(View &view)
{
    view.setFont(FormSupport::tahoma(12));
    view.setFrameShape(QFrame::NoFrame);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The height of the first row, taken as the height of every row.
    const int height = view.sizeHintForRow(0);
    // Keeps the height the view spends outside its viewport and gives the viewport 10.5 rows: with
    // 20-pixel rows, 210 pixels.
    view.resize(200, view.height() - view.viewport()->height() + Fitting * height + height / 2);
    // The resize can take effect later, so the check waits until the viewport height matches.
    QTRY_COMPARE(view.viewport()->height(), Fitting * height + height / 2);
}

struct Fixture
{
    Fixture(int rows = Rows)
    {
        list.titles()->setTitles(numberedTitles(rows));
        showWithFittingRows(list);
    }
    QModelIndex row(int r) const { return list.titles()->index(r); }
    // The tests read the scroll bar value as the index of the first shown row.
    int top() const { return list.verticalScrollBar()->value(); }

    TitleListView list;
};

} // namespace

void tst_TitleListView::initTestCase()
{
    QFile skin(u":/skin/neonnight.qss"_s);
    QVERIFY(skin.open(QIODevice::ReadOnly));
    // The skin applies to every widget, so rows are sized and drawn as the skin makes them.
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void tst_TitleListView::scrollTo_data()
{
    // startTop is the first shown row before the call, hint the ScrollHint, and top the first
    // shown row expected after it.
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("top");

    const int middle = Rows / 2;
    // Top of the last page: 100000 - 10 = 99990, which shows rows 99990 to 99999 whole.
    const int lastTop = Rows - Fitting;
    QTest::newRow("ensure: shown already") << 0 << 5 << int(QAbstractItemView::EnsureVisible) << 0;
    // A row below the view comes up to the last whole line: a top of 50000 - 10 + 1 = 49991 shows
    // rows 49991 to 50000.
    QTest::newRow("ensure: below comes up to the last line") << 0 << middle << int(QAbstractItemView::EnsureVisible) << middle - Fitting + 1;
    QTest::newRow("ensure: above goes to the top") << middle + 20 << middle << int(QAbstractItemView::EnsureVisible) << middle;
    QTest::newRow("ensure: first row") << lastTop << 0 << int(QAbstractItemView::EnsureVisible) << 0;
    QTest::newRow("ensure: last row") << 0 << Rows - 1 << int(QAbstractItemView::EnsureVisible) << lastTop;
    QTest::newRow("top") << 0 << middle << int(QAbstractItemView::PositionAtTop) << middle;
    // Scrolling cannot pass the last page, so the top stops at lastTop.
    QTest::newRow("top: last row stops at the end") << 0 << Rows - 1 << int(QAbstractItemView::PositionAtTop) << lastTop;
    QTest::newRow("bottom") << 0 << middle << int(QAbstractItemView::PositionAtBottom) << middle - Fitting + 1;
    // Row 3 on the bottom line would need a top below zero, so the top stays at 0.
    QTest::newRow("bottom: near the start") << middle << 3 << int(QAbstractItemView::PositionAtBottom) << 0;
    // Center puts the row Fitting / 2 = 5 lines below the top: 49995.
    QTest::newRow("center") << 0 << middle << int(QAbstractItemView::PositionAtCenter) << middle - Fitting / 2;
    QTest::newRow("center: near the start") << middle << 3 << int(QAbstractItemView::PositionAtCenter) << 1;
    QTest::newRow("center: last row") << 0 << Rows - 1 << int(QAbstractItemView::PositionAtCenter) << lastTop;
}

// Wherever a row is brought, it is whole on screen and the point in its
// middle finds it again.
void tst_TitleListView::scrollTo()
{
    QFETCH(int, startTop);
    QFETCH(int, row);
    QFETCH(int, hint);
    QFETCH(int, top);

    Fixture f;
    // Each case starts from its own scroll position.
    f.list.verticalScrollBar()->setValue(startTop);
    f.list.scrollTo(f.row(row), QAbstractItemView::ScrollHint(hint));
    QCOMPARE(f.top(), top);
    const QRect rect = f.list.visualRect(f.row(row));
    // The row is one row high and as wide as the viewport, and it lies whole inside the viewport.
    QCOMPARE(rect.height(), f.list.sizeHintForRow(0));
    QCOMPARE(rect.width(), f.list.viewport()->width());
    QVERIFY2(f.list.viewport()->rect().contains(rect), qPrintable(u"row %1 not whole on screen"_s.arg(row)));
    // The centre and two corners all map back to the same row, so hit testing agrees with where
    // the row is drawn.
    QCOMPARE(f.list.indexAt(rect.center()), f.row(row));
    QCOMPARE(f.list.indexAt(rect.topLeft()), f.row(row));
    QCOMPARE(f.list.indexAt(rect.bottomRight()), f.row(row));
}

// The list lays itself out later; a row added and shown at once must not wait for that.
void tst_TitleListView::appendedRowScrollsIntoView()
{
    Fixture f;
    f.list.titles()->append(u"新的一首"_s);
    // Row Rows is the appended row; the scroll must already count it, giving a top of 100001 - 10
    // = 99991.
    f.list.scrollTo(f.row(Rows));
    QCOMPARE(f.top(), Rows + 1 - Fitting);
}

void tst_TitleListView::keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("current");

    const int middle = Rows / 2;
    // A page moves by the rows that fit whole, less the one kept in view.
    const int page = Fitting - 1;
    QTest::newRow("down") << middle << int(Qt::Key_Down) << middle + 1;
    QTest::newRow("up") << middle << int(Qt::Key_Up) << middle - 1;
    QTest::newRow("up: first stays") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down: last stays") << Rows - 1 << int(Qt::Key_Down) << Rows - 1;
    // From row 50000, page down reaches 50009.
    QTest::newRow("page down") << middle << int(Qt::Key_PageDown) << middle + page;
    QTest::newRow("page up") << middle << int(Qt::Key_PageUp) << middle - page;
    // From row 3, a page up would reach -6, so it stops at row 0.
    QTest::newRow("page up: stops at the first") << 3 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("page down: stops at the last") << Rows - 3 << int(Qt::Key_PageDown) << Rows - 1;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << Rows - 1;
    QTest::newRow("home") << Rows - 1 << int(Qt::Key_Home) << 0;
}

// Each key moves the one selected row and brings it into view.
void tst_TitleListView::keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, current);

    Fixture f;
    // The current row is set first, so the key starts from row start.
    f.list.setCurrentIndex(f.row(start));
    f.list.setFocus();
    QTest::keyClick(&f.list, Qt::Key(key));
    QCOMPARE(f.list.currentIndex(), f.row(current));
    // Exactly one row is selected: the key moves the selection rather than extending it.
    QCOMPARE(f.list.selectionModel()->selectedIndexes(), QModelIndexList{f.row(current)});
    QVERIFY(f.list.viewport()->rect().contains(f.list.visualRect(f.row(current))));
}

void tst_TitleListView::clickSelects_data()
{
    // rows is the list's length, top the first shown row, line the viewport line clicked (0 is the
    // first), and selected the row expected, -1 for none.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("selected");

    QTest::newRow("first line") << Rows << 0 << 0 << 0;
    QTest::newRow("scrolled to the middle") << Rows << Rows / 2 << 4 << Rows / 2 + 4;
    QTest::newRow("half-shown line at the end") << Rows << Rows - Fitting << Fitting - 1 << Rows - 1;
    QTest::newRow("below the last row") << 3 << 0 << 5 << -1;
}

void tst_TitleListView::clickSelects()
{
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, line);
    QFETCH(int, selected);

    Fixture f(rows);
    f.list.verticalScrollBar()->setValue(top);
    const int height = f.list.sizeHintForRow(0);
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, {20, line * height + height / 2});
    const QModelIndexList expected = selected < 0 ? QModelIndexList() : QModelIndexList{f.row(selected)};
    QCOMPARE(f.list.selectionModel()->selectedIndexes(), expected);
}

void tst_TitleListView::looksLikeAListView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("selected");
    // hoveredLine is the viewport line that receives a hover event.
    QTest::addColumn<int>("hoveredLine");

    QTest::newRow("short list") << 5 << 0 << 2 << 4;
    QTest::newRow("long list, scrolled") << Rows << Rows / 2 << Rows / 2 + 3 << 6;
    QTest::newRow("long list at the end") << Rows << Rows - Fitting << Rows - 1 << 0;
}

// The skin and the delegate draw each row as they drew a QListView's
// uniform rows: same height, width, text cut, selection and hover colours.
void tst_TitleListView::looksLikeAListView()
{
    QFETCH(int, rows);
    QFETCH(int, top);
    QFETCH(int, selected);
    QFETCH(int, hoveredLine);

    Fixture f(rows);
    // The reference is a plain QListView over the same titles.
    QStringListModel model(numberedTitles(rows));
    QListView reference;
    // Renaming TitleListView to QListView in the skin makes its rules style the reference the same
    // way.
    reference.setStyleSheet(qApp->styleSheet().replace(u"TitleListView"_s, u"QListView"_s));
    // Uniform sizes give every row the first row's height, the layout the title list is compared
    // with.
    reference.setUniformItemSizes(true);
    reference.setModel(&model);
    showWithFittingRows(reference);

    // Puts a view into one state, then grabs its pixels: the title list's size, one current and
    // selected row, the given top, and the mouse over one line.
    const auto drawn = [&](QAbstractItemView &view) {
        view.resize(f.list.size());
        view.selectionModel()->setCurrentIndex(view.model()->index(selected, 0), QItemSelectionModel::ClearAndSelect);
        view.verticalScrollBar()->setValue(top);
        const int height = view.sizeHintForRow(0);
        const QPointF mouse(20, hoveredLine * height + height / 2);
        // Sent straight to the viewport, so no real mouse is needed; an old position of -1, -1
        // marks a mouse coming from outside.
        QHoverEvent hover(QEvent::HoverMove, mouse, view.viewport()->mapToGlobal(mouse), {-1, -1});
        QCoreApplication::sendEvent(view.viewport(), &hover);
        return view.grab().toImage();
    };
    // The two images are compared whole, so any difference in row height, text, cut or colour
    // fails.
    QCOMPARE(drawn(f.list), drawn(reference));
}

QTEST_MAIN(tst_TitleListView)
#include "tst_titlelistview.moc"
