#pragma once

#include "core/categorytree.h"

#include <QList>
#include <QString>

#include <optional>

class FamilyControls;
class TitleLookup;

// The family's controls on the main window's ways to a title: the categories the tree shows,
// the titles that play, the search, the addresses the site's browser opens. Without controls
// everything is open and the catalogue is asked nothing more than before.
class FamilyRoutes
{
public:
    // The lookup outlives this.
    FamilyRoutes(QString siteRoot, TitleLookup &lookup);

    // The controls outlive this.
    void attach(FamilyControls &family);

    // The tree's groups with only the approved categories, in the tree's order, a group left
    // with none left out; none when they are those given last time. Reads only what is in force
    // so far, so that building the tree never opens the store.
    std::optional<QList<CategoryTree::Group>> changedTree();

    // Throws Error when the title lies outside the approved categories. treeParent is the
    // caption of the tree node above a title played from the tree: a category there is the
    // title's. Otherwise, and only while the categories are limited, the catalogue names it.
    void checkPlayable(const QString &title, const QString &treeParent) const;

    bool searchAllowed() const;
    // Throws Error while the search is off.
    void checkSearch() const;

    // Throws Error for an address off the site's host while the controls are on, having set
    // *cancel first when the address is a navigation's. A frame's navigation is cancelled with
    // a line in the log only: a page may hold another site's frames, and a box for each on
    // every page would bury the family in boxes.
    void checkAddress(const QString &url, bool *cancel = nullptr, bool frame = false) const;

private:
    const QString m_siteRoot;
    TitleLookup &m_lookup;
    FamilyControls *m_family = nullptr;
    std::optional<QList<CategoryTree::Group>> m_tree;
};
