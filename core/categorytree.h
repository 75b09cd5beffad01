#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed category tree of the title panel: groups of categories, each category a class of
// the catalogue by its name.
namespace CategoryTree {

struct Group
{
    QString caption;
    QStringList categories;
};

const QList<Group> &groups();
// True for a category (not a group) of the tree.
bool isCategory(const QString &caption);

} // namespace CategoryTree
