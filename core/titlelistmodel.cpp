/*
 * Presents a TitleStore as a flat Qt list model, one title per row. Each change to the store sits
 * inside the begin/end notifications that views need, and reads turn a packed title back into a
 * QString. Before rows are announced, the store's room is checked, so a throw leaves no announced
 * row unfilled.
 */
#include "titlelistmodel.h"

int TitleListModel::rowCount(const QModelIndex &parent) const
{
    // A list model has rows only under the invalid root; any valid parent gets 0, so views never
    // see children.
    return parent.isValid() ? 0 : int(m_titles.count());
}

QVariant TitleListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_titles.at(index.row()).toString();
}

QString TitleListModel::title(int row) const
{
    return m_titles.at(row).toString();
}

QStringList TitleListModel::titles() const
{
    return m_titles.toList();
}

void TitleListModel::setTitles(const QStringList &titles)
{
    // The new store is filled before the reset begins. If the store throws for lack of room, the
    // old rows and the views are left untouched.
    TitleStore filled;
    filled.append(titles);
    beginResetModel();
    m_titles = std::move(filled);
    endResetModel();
}

// Each change checks for room before it tells the views, so a refused title
// leaves views and rows in step.
void TitleListModel::append(const QString &title)
{
    m_titles.checkRoom(1, title.size());
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_titles.append(title);
    endInsertRows();
}

void TitleListModel::append(const QStringList &titles)
{
    if (titles.isEmpty())
        return;
    // One room check covers the whole batch. For example, titles of 4, 5 and 6 characters ask for
    // room for 3 titles and 15 characters, and rows first to first+2 are announced.
    qsizetype characters = 0;
    for (const QString &title : titles)
        characters += title.size();
    m_titles.checkRoom(titles.size(), characters);
    const int first = rowCount();
    beginInsertRows({}, first, first + int(titles.size()) - 1);
    m_titles.append(titles);
    endInsertRows();
}

void TitleListModel::replace(int row, const QString &title)
{
    // Rows out of range return here, so the store's index precondition holds for the calls below.
    if (row < 0 || row >= rowCount())
        return;
    // The store checks room before changing anything. If it throws, dataChanged is never emitted
    // and the row keeps its old title.
    m_titles.replace(row, title);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void TitleListModel::remove(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_titles.remove(row);
    endRemoveRows();
}

void TitleListModel::clear()
{
    beginResetModel();
    m_titles.clear();
    endResetModel();
}
