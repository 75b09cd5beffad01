#include "titlelistview.h"

#include "core/titlelistmodel.h"
#include "forms/main/titlelistaccessible.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Adds the view's mark to a marked row, on the right, where it moves no title.
class MarkDelegate : public QStyledItemDelegate
{
public:
    explicit MarkDelegate(TitleListView *view) : QStyledItemDelegate(view), m_view(view) {}

    // Whether the row's title is wider than the room the style leaves it, so that it is drawn cut.
    bool cutsTitle(const QStyleOptionViewItem &rowOption, const QModelIndex &index) const
    {
        QStyleOptionViewItem option = rowOption;
        initStyleOption(&option, index);
        const QStyle *style = m_view->style();
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, m_view);
        // The margin the common style keeps on either side of an item's text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
        return option.fontMetrics.horizontalAdvance(option.text) > room.width() - 2 * margin;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_view->isMarked(index))
            return;
        const int side = option->fontMetrics.height() - 2;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = m_view->mark();
        option->decorationSize = QSize(side, side);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }

private:
    TitleListView *m_view;
};

} // namespace

TitleListView::TitleListView(QWidget *parent)
    : QAbstractItemView(parent)
    , m_titles(new TitleListModel(this))
{
    // Once, before the first list can be asked for its interface.
    static const bool accessible = (QAccessible::installFactory(&TitleListAccessible::create), true);
    Q_UNUSED(accessible)
    setModel(m_titles);
    setItemDelegate(new MarkDelegate(this));
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TitleListView::setMarked(const QSet<QString> &titles, const QIcon &mark)
{
    if (titles == m_marked)
        return;
    m_marked = titles;
    m_mark = mark;
    viewport()->update();
}

bool TitleListView::isMarked(const QModelIndex &index) const
{
    return !m_marked.isEmpty() && index.isValid() && m_marked.contains(m_titles->title(index.row()));
}

int TitleListView::rowCount() const
{
    return m_titles->rowCount();
}

// The first row's size hint, as a list of uniform rows takes it, so a title
// in a fallback font sets the height of all rows.
int TitleListView::rowHeight() const
{
    if (m_rowHeight <= 0) {
        if (rowCount() == 0)
            return fontMetrics().height();
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = rowIndex(0);
        m_rowHeight = qMax(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    }
    return m_rowHeight;
}

int TitleListView::wholeRows() const
{
    return qMax(1, viewport()->height() / rowHeight());
}

int TitleListView::topRow() const
{
    return verticalScrollBar()->value();
}

QModelIndex TitleListView::rowIndex(int row) const
{
    return m_titles->index(row);
}

QRect TitleListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_titles)
        return {};
    const int height = rowHeight();
    return {0, (index.row() - topRow()) * height, viewport()->width(), height};
}

QModelIndex TitleListView::indexAt(const QPoint &point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0)
        return {};
    const qint64 row = qint64(topRow()) + point.y() / rowHeight();
    return row < rowCount() ? rowIndex(int(row)) : QModelIndex();
}

// Places a row where a list view scrolling uniform rows a row at a time put
// it: on top, on the last whole line, or half a page of whole lines down.
void TitleListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_titles)
        return;
    // Rows added since the last layout must be reachable already.
    updateScrollBars();
    const int row = index.row();
    const int top = topRow();
    const int fitting = wholeRows();
    if (hint == EnsureVisible) {
        if (row < top)
            hint = PositionAtTop;
        else if (row >= top + fitting)
            hint = PositionAtBottom;
        else
            return;
    }
    const int above = qMin(row + 1, fitting);
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - above + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - above / 2);
        break;
    case EnsureVisible:
        break;
    }
}

QModelIndex TitleListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return rowIndex(0);
    const int row = current.row();
    const int page = qMax(1, wholeRows() - 1);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return rowIndex(qMax(0, row - 1));
    case MoveDown:
    case MoveNext:
        return rowIndex(qMin(count - 1, row + 1));
    case MovePageUp:
        return rowIndex(qMax(0, row - page));
    case MovePageDown:
        return rowIndex(qMin(count - 1, row + page));
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(count - 1);
    case MoveLeft:
    case MoveRight:
        break;
    }
    return current;
}

int TitleListView::horizontalOffset() const
{
    return 0;
}

int TitleListView::verticalOffset() const
{
    return topRow() * rowHeight();
}

bool TitleListView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

void TitleListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect rows = rect.normalized();
    const QModelIndex first = indexAt({0, qMax(0, rows.top())});
    if (!first.isValid() || rows.bottom() < 0) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    const QModelIndex last = indexAt({0, rows.bottom()});
    selectionModel()->select(QItemSelection(first, last.isValid() ? last : rowIndex(rowCount() - 1)), command);
}

QRegion TitleListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.model() == m_titles)
            region += visualRect(range.topLeft()).united(visualRect(range.bottomRight()));
    }
    return region & viewport()->rect();
}

// Draws the rows in the damaged band only, each through the delegate, as a
// list view would: selected, current with focus, under the mouse.
void TitleListView::paintEvent(QPaintEvent *event)
{
    const int count = rowCount();
    if (count == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QRect damaged = event->rect();
    const int height = rowHeight();
    const int first = topRow() + qMax(0, damaged.top()) / height;
    const int last = qMin(count - 1, topRow() + qMax(0, damaged.bottom()) / height);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    const QStyle::State base = option.state;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.state = base;
        option.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
        option.state.setFlag(QStyle::State_HasFocus, focused && index == current);
        option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool TitleListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hover = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    case QEvent::ToolTip:
        showTitleTip(static_cast<QHelpEvent *>(event));
        return true;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void TitleListView::showTitleTip(const QHelpEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (index.isValid() && static_cast<MarkDelegate *>(itemDelegate())->cutsTitle(option, index))
        QToolTip::showText(event->globalPos(), m_titles->title(index.row()), viewport(), option.rect);
    else
        QToolTip::hideText();
}

// Scrolling is by rows: the bar's value is the top row, a page the rows that fit whole.
void TitleListView::updateScrollBars()
{
    const int fitting = wholeRows();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(fitting);
    verticalScrollBar()->setRange(0, qMax(0, rowCount() - fitting));
    horizontalScrollBar()->setRange(0, 0);
}

void TitleListView::updateGeometries()
{
    m_rowHeight = 0;
    updateScrollBars();
    QAbstractItemView::updateGeometries();
}

// The scroll bar counts rows; the viewport moves by pixels.
void TitleListView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight());
}

void TitleListView::reset()
{
    m_hover = QPersistentModelIndex();
    QAbstractItemView::reset();
    scheduleDelayedItemsLayout();
}

void TitleListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    scheduleDelayedItemsLayout();
}

void TitleListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    scheduleDelayedItemsLayout();
}

void TitleListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (topLeft.row() == 0)
        scheduleDelayedItemsLayout();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

// A screen reader hears the row the keyboard moves to, as a list view tells it.
void TitleListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void TitleListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        // One row at most: a new one replaces the selection, none only takes the old one away.
        const QModelIndexList added = selected.indexes();
        const QModelIndexList removed = deselected.indexes();
        if (!added.isEmpty() || !removed.isEmpty()) {
            QAccessibleEvent changed(this, added.isEmpty() ? QAccessible::SelectionRemove : QAccessible::Selection);
            changed.setChild((added.isEmpty() ? removed : added).first().row());
            QAccessible::updateAccessibility(&changed);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
