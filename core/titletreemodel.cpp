/*
 * Implements a one-column Qt tree over Node objects. Each Node packs the captions of one parent's
 * children into a TitleStore, and it maps a child's row to a Node only for children that have
 * children of their own. An index stores a pointer to the Node that holds its row. childrenOf
 * looks that row up in the holder's branches, and parent() walks back through the holder's parent
 * pointer and row. append creates a branch Node the first time a row gets children, and clear
 * replaces the whole root.
 */
#include "titletreemodel.h"

#include <unordered_map>

// Indexes carry the node that holds their row; rows are never removed one by
// one, so a row number names the same child until the model is cleared.
struct TitleTreeModel::Node
{
    // Null for the root. row is this node's row within its parent node's captions.
    Node *parent = nullptr;
    int row = 0;
    TitleStore captions;
    // The children that have children of their own, by row.
    std::unordered_map<int, std::unique_ptr<Node>> branches;
};

TitleTreeModel::TitleTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
}

TitleTreeModel::~TitleTreeModel() = default;

TitleTreeModel::Node *TitleTreeModel::childrenOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_root.get();
    // The holder lists this index's row among its captions. That row's own children exist only if
    // append has given it a branch.
    const auto *holder = static_cast<const Node *>(index.internalPointer());
    const auto branch = holder->branches.find(index.row());
    return branch == holder->branches.end() ? nullptr : branch->second.get();
}

QModelIndex TitleTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *holder = childrenOf(parent);
    // A row without a branch has no children, so every index asked for under it is invalid.
    if (!holder || column != 0 || row < 0 || row >= holder->captions.count())
        return {};
    return createIndex(row, 0, holder);
}

QModelIndex TitleTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const auto *holder = static_cast<const Node *>(child.internalPointer());
    // Rows held by the root are top-level, so their parent is the invalid index.
    if (holder == m_root.get())
        return {};
    // Example: root row 2 has branch B (parent = root, row = 2). An index in B's captions has
    // holder B, so its parent is createIndex(2, 0, root).
    return createIndex(holder->row, 0, holder->parent);
}

int TitleTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt's tree convention expects.
    if (parent.column() > 0)
        return 0;
    const Node *holder = childrenOf(parent);
    return holder ? int(holder->captions.count()) : 0;
}

int TitleTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TitleTreeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return caption(index);
}

Qt::ItemFlags TitleTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString TitleTreeModel::caption(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    return static_cast<const Node *>(index.internalPointer())->captions.at(index.row()).toString();
}

void TitleTreeModel::append(const QModelIndex &parent, const QStringList &captions)
{
    if (captions.isEmpty())
        return;
    Node *holder = childrenOf(parent);
    std::unique_ptr<Node> branch;
    // The parent row has no children yet. The branch is built but not attached, so a room check
    // that throws leaves the tree as it was. A null holder arises only for a valid parent, because
    // the invalid index maps to the root.
    if (!holder) {
        branch = std::make_unique<Node>();
        branch->parent = static_cast<Node *>(parent.internalPointer());
        branch->row = parent.row();
        holder = branch.get();
    }
    holder->captions.checkRoom(captions);

    const int first = int(holder->captions.count());
    beginInsertRows(parent, first, first + int(captions.size()) - 1);
    // The branch is attached only after beginInsertRows, so views are told of the rows before
    // rowCount and index can find them under the parent.
    if (branch) {
        Node *owner = branch->parent;
        // Owner and row are copied out first, because branch is empty once emplace has taken it.
        const int row = branch->row;
        owner->branches.emplace(row, std::move(branch));
    }
    holder->captions.append(captions);
    endInsertRows();
}

void TitleTreeModel::clear()
{
    beginResetModel();
    // Replacing the root frees every Node and its captions at once. The reset tells views that all
    // old indexes are gone.
    m_root = std::make_unique<Node>();
    endResetModel();
}
