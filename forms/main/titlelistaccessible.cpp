/*
 * Shows a TitleListView to assistive technology. TitleListAccessible stands for the list, and
 * TitleRowAccessible objects stand for single rows; child() makes each row object when it is first
 * asked for and registers it with QAccessible. The list keeps a hash from row number to interface
 * id. Model signals keep that hash in step: inserted or removed rows shift the numbers, and a
 * reset, layout change or move drops every row interface. A row interface reads the view and model
 * on each call, so it holds no copy of its title.
 */
#include "titlelistaccessible.h"

#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

namespace {

// One row of a title list, by its number; the list renumbers it when rows before it come or go.
class TitleRowAccessible : public QAccessibleInterface
{
public:
    TitleRowAccessible(TitleListView *view, int row) : m_view(view), m_row(row) {}

    const TitleListView *view() const { return m_view; }
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    // A row whose number now lies past the end, or whose view is gone (the QPointer turns null),
    // reports itself invalid before anything reads the model.
    bool isValid() const override { return m_view && m_row >= 0 && m_row < m_view->titles()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_view->titles()->title(m_row) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates, so the top-left corner is mapped to screen
        // coordinates, which accessibility rects use.
        const QRect local = m_view->visualRect(index());
        return {m_view->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        const QModelIndex at = index();
        state.selected = m_view->selectionModel()->isSelected(at);
        state.focused = m_view->currentIndex() == at;
        // A row scrolled out of the viewport is reported as invisible and offscreen, but it is
        // still a child.
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(at))) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

private:
    QModelIndex index() const { return m_view->titles()->index(m_row); }

    QPointer<TitleListView> m_view;
    int m_row;
};

TitleRowAccessible *rowInterface(QAccessible::Id id)
{
    // Only ids stored in m_rows come here, and child() stores ids only for TitleRowAccessible
    // objects, so the cast matches.
    return static_cast<TitleRowAccessible *>(QAccessible::accessibleInterface(id));
}

} // namespace

TitleListAccessible::TitleListAccessible(TitleListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
    const TitleListModel *model = view->titles();
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [this] { forgetRows(); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, [this] { forgetRows(); });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, view, [this] { forgetRows(); });
    // Inserting rows first..last shifts every known row from first on by their count; inserting
    // rows 2 to 4 moves known row 5 to 8.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, [this](const QModelIndex &, int first, int last) {
        moveRows(first, last - first + 1);
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, [this](const QModelIndex &, int first, int last) {
        moveRows(first, -(last - first + 1));
    });
}

TitleListAccessible::~TitleListAccessible()
{
    forgetRows();
}

QAccessibleInterface *TitleListAccessible::create(const QString &className, QObject *object)
{
    if (className != QLatin1String("TitleListView"))
        return nullptr;
    auto *view = qobject_cast<TitleListView *>(object);
    return view ? new TitleListAccessible(view) : nullptr;
}

TitleListView *TitleListAccessible::view() const
{
    return static_cast<TitleListView *>(widget());
}

int TitleListAccessible::childCount() const
{
    return view()->titles()->rowCount();
}

QAccessibleInterface *TitleListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A row already registered is reused, so asking twice for row n returns the same interface.
    if (const auto known = m_rows.constFind(index); known != m_rows.cend())
        return QAccessible::accessibleInterface(*known);
    auto *row = new TitleRowAccessible(view(), index);
    // Once registered, the interface belongs to QAccessible, which frees it through
    // deleteAccessibleInterface.
    m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int TitleListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const TitleRowAccessible *>(child);
    return row && row->view() == view() && row->isValid() ? row->row() : -1;
}

QAccessibleInterface *TitleListAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *TitleListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

void TitleListAccessible::moveRows(int first, int by)
{
    QHash<int, QAccessible::Id> kept;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        // Rows before first keep their number and the others move by `by`. When `by` is negative,
        // a row from the removed band lands below first and is deleted. Removing rows 2..3 (by =
        // -2) sends row 3 to 1, which is deleted, while row 5 becomes 3 and is kept.
        const int row = it.key() < first ? it.key() : it.key() + by;
        if (row < first && it.key() >= first) {
            QAccessible::deleteAccessibleInterface(it.value());
            continue;
        }
        rowInterface(it.value())->setRow(row);
        kept.insert(row, it.value());
    }
    // The hash is rebuilt instead of edited in place, so shifted keys never collide with keys not
    // yet visited.
    m_rows = kept;
}

void TitleListAccessible::forgetRows()
{
    // The destructor calls this too, so no tracked row interface outlives the list interface.
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
    m_rows.clear();
}
