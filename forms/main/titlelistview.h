#pragma once

#include <QAbstractItemView>
#include <QIcon>
#include <QSet>

class QHelpEvent;
class TitleListModel;

// A list box of titles over its own TitleListModel: at most one entry
// selected, one line of one font per entry. Every row is as high as the first,
// so the view finds any row by arithmetic and keeps nothing per row; it scrolls
// a row at a time. A title wider than the list ends in "…" and shows whole in
// the row's tooltip. Screen readers see the rows through TitleListAccessible.
class TitleListView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit TitleListView(QWidget *parent = nullptr);

    TitleListModel *titles() const { return m_titles; }

    // Shows mark at the right end of the rows whose title is one of titles; the text of such a
    // row ends before it.
    void setMarked(const QSet<QString> &titles, const QIcon &mark);
    bool isMarked(const QModelIndex &index) const;
    QIcon mark() const { return m_mark; }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void reset() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    int rowCount() const;
    int rowHeight() const;
    // Rows that fit whole in the viewport, at least one.
    int wholeRows() const;
    int topRow() const;
    QModelIndex rowIndex(int row) const;
    void updateScrollBars();
    // Shows the whole title of the row under the help event when the row cuts it.
    void showTitleTip(const QHelpEvent *event);

    TitleListModel *m_titles;
    // The first row's height, measured again after the rows or the font change; 0 until then.
    mutable int m_rowHeight = 0;
    QPersistentModelIndex m_hover;
    QSet<QString> m_marked;
    QIcon m_mark;
};
