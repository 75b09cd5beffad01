#pragma once

#include "core/titlestore.h"

#include <QAbstractItemModel>

#include <memory>

// A tree of captions, one column: children keep the order in which they were
// added, and nothing is removed but the whole tree at once. A node's children
// are packed in one TitleStore; a child gets a node of its own only once it has
// children, so a category of 100,000 titles costs little more than their
// characters.
class TitleTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TitleTreeModel(QObject *parent = nullptr);
    ~TitleTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The node's caption; "" for the invalid index.
    QString caption(const QModelIndex &index) const;
    // Adds the captions as children after the node's existing ones; the
    // invalid index adds top-level nodes. Throws Error "Unable to insert a
    // line" when the node cannot take them, and adds none then.
    void append(const QModelIndex &parent, const QStringList &captions);
    // Removes every node; views see one reset.
    void clear();

private:
    struct Node;
    // The node whose children the index's row lists; null for a row without children.
    Node *childrenOf(const QModelIndex &index) const;

    std::unique_ptr<Node> m_root;
};
