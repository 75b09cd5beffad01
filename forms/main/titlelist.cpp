/*
 * Implements the TitleList operations on a TitleListView's model, with the view's selection model
 * holding the selection. A position counts as selected only when it is both current and selected.
 * The moves shift the selection first and then swap the two titles through replace, which leaves
 * the selection where it is.
 */
#include "titlelist.h"

#include "core/titlelistmodel.h"
#include "forms/main/titlelistview.h"

#include <QItemSelectionModel>

namespace TitleList {

int selected(const TitleListView *list)
{
    const QModelIndex current = list->currentIndex();
    // A current index that the selection model no longer holds, for example after a Clear, reads
    // as -1.
    return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : -1;
}

std::optional<QString> selectedTitle(const TitleListView *list)
{
    const int p = selected(list);
    if (p < 0)
        return std::nullopt;
    return list->titles()->title(p);
}

void select(TitleListView *list, int p)
{
    if (p >= 0 && p < list->titles()->rowCount())
        list->selectionModel()->setCurrentIndex(list->titles()->index(p), QItemSelectionModel::ClearAndSelect);
    else
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

void append(TitleListView *list, const QString &title)
{
    list->titles()->append(title);
}

void replace(TitleListView *list, int p, const QString &title)
{
    list->titles()->replace(p, title);
}

void remove(TitleListView *list, int p)
{
    if (p < 0 || p >= list->titles()->rowCount())
        return;
    const bool wasSelected = selected(list) == p;
    list->titles()->remove(p);
    if (wasSelected)
        select(list, -1);
}

void moveUp(TitleListView *list)
{
    const int p = selected(list);
    // With nothing selected, p is -1, so p - 1 < 0 returns just as it does at the top row.
    if (p - 1 < 0)
        return;
    const QString a = list->titles()->title(p);
    const QString b = list->titles()->title(p - 1);
    // The selection moves first, so both writes use the new position: from p = 3, row 2 gets a and
    // row 3 gets b.
    select(list, p - 1);
    replace(list, selected(list), a);
    replace(list, selected(list) + 1, b);
}

void moveDown(TitleListView *list)
{
    const int p = selected(list);
    if (p < 0 || p + 1 >= list->titles()->rowCount())
        return;
    const QString a = list->titles()->title(p);
    const QString b = list->titles()->title(p + 1);
    select(list, p + 1);
    replace(list, selected(list), a);
    replace(list, selected(list) - 1, b);
}

} // namespace TitleList
