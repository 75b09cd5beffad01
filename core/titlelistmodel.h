#pragma once

#include "core/titlestore.h"

#include <QAbstractListModel>

// The rows of a title list: one title per row, shown as it stands, in the
// order added. Appending, replacing and removing move no other row's title.
class TitleListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Expects 0 <= row < rowCount().
    QString title(int row) const;
    QStringList titles() const;

    // Replaces every row with the titles, in one reset.
    void setTitles(const QStringList &titles);
    // Append and replace throw Error "Unable to insert a line" when the list
    // cannot take the title.
    void append(const QString &title);
    void append(const QStringList &titles);
    // A row outside the list is ignored.
    void replace(int row, const QString &title);
    void remove(int row);
    void clear();

private:
    TitleStore m_titles;
};
