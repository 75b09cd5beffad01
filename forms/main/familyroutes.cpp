/*
 * Gates the main window's ways to a title through the family controls given to attach: the
 * category tree, playback, search and the site browser's addresses. Until attach is called, each
 * check returns at once and changedTree filters with a default-built FamilySettings. changedTree
 * keeps the tree it last returned in m_tree, so the caller rebuilds its view only on a change.
 * checkPlayable reads the settings fully in force and may ask the title lookup, while changedTree
 * and checkAddress read only what is in force so far.
 */
#include "familyroutes.h"

#include "catalogue/titlelookup.h"
#include "core/error.h"
#include "core/familycontrols.h"
#include "core/sitepages.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The four-iterator std::equal is false when the lengths differ, so a group that appears or drops
// out counts as a change just as an edited caption or category list does.
bool sameTree(const QList<CategoryTree::Group> &one, const QList<CategoryTree::Group> &other)
{
    return std::equal(one.cbegin(), one.cend(), other.cbegin(), other.cend(), [](const auto &a, const auto &b) {
        return a.caption == b.caption && a.categories == b.categories;
    });
}

} // namespace

FamilyRoutes::FamilyRoutes(QString siteRoot, TitleLookup &lookup)
    : m_siteRoot(std::move(siteRoot))
    , m_lookup(lookup)
{
}

void FamilyRoutes::attach(FamilyControls &family)
{
    m_family = &family;
}

std::optional<QList<CategoryTree::Group>> FamilyRoutes::changedTree()
{
    const FamilySettings settings = m_family ? m_family->inForceSoFar() : FamilySettings();
    QList<CategoryTree::Group> tree;
    for (const CategoryTree::Group &group : CategoryTree::groups()) {
        // Each group keeps its caption but starts empty and is refilled below with its approved
        // categories, so their order follows CategoryTree::groups().
        CategoryTree::Group approved{group.caption, {}};
        for (const QString &category : group.categories) {
            if (settings.isApproved(category))
                approved.categories.append(category);
        }
        if (!approved.categories.isEmpty())
            tree.append(std::move(approved));
    }
    // On the first call m_tree is empty, so a tree is always returned then, even an empty one.
    // Example: groups A{x, y} and B{z} with only x approved give [A{x}], and the next call with
    // the same approvals returns nullopt.
    if (m_tree && sameTree(*m_tree, tree))
        return std::nullopt;
    // Stored before returning, so the next call compares against what the caller was last given.
    m_tree = tree;
    return tree;
}

void FamilyRoutes::checkPlayable(const QString &title, const QString &treeParent) const
{
    if (!m_family)
        return;
    const FamilySettings settings = m_family->inForce();
    // Returning here keeps m_lookup unasked whenever no category limit is set.
    if (!settings.approvedCategories)
        return;
    // A category above the title in the tree wins; only otherwise does the lookup name the title's
    // category.
    const QString category = CategoryTree::isCategory(treeParent) ? treeParent : m_lookup.categoryOf(title);
    if (!settings.isApproved(category))
        throw Error(QCoreApplication::translate("FamilyRoutes", "这个动画不在家长允许的分类里，不能播放"));
}

bool FamilyRoutes::searchAllowed() const
{
    return !m_family || m_family->searchAllowed();
}

void FamilyRoutes::checkSearch() const
{
    if (!searchAllowed())
        throw Error(QCoreApplication::translate("FamilyRoutes", "家长关掉了查询，现在不能查询"));
}

// Read from what is in force so far: the home page loads before the store opens.
void FamilyRoutes::checkAddress(const QString &url, bool *cancel, bool frame) const
{
    if (!m_family || !m_family->inForceSoFar().isOn() || SitePages::staysOnSite(m_siteRoot, url))
        return;
    // Set before both the frame's return and the throws, so the navigation is stopped in every
    // case past the early return.
    if (cancel)
        *cancel = true;
    if (frame) {
        qWarning("A frame of the page may not open %s: only pages of the site", qPrintable(url));
        return;
    }
    const QUrl address(url);
    // A host-less address, such as a relative one, gets the message without a host.
    if (address.host().isEmpty())
        throw Error(QCoreApplication::translate("FamilyRoutes", "家长只允许打开本网站的网页，不能打开这个地址"));
    // QUrl::port() is -1 when the address names no port, so only an explicit port is shown.
    // Example: host h with port 8080 yields "h:8080"; without a port it yields "h".
    const QString port = address.port() < 0 ? QString() : u':' + QString::number(address.port());
    throw Error(QCoreApplication::translate("FamilyRoutes", "家长只允许打开本网站的网页，不能打开 %1 的网页").arg(address.host() + port));
}
