/*
 * Marks and toggles the titles kept on this machine in the playlist and history views, through the
 * MovieStore given to attach. Until attach is called, refresh and setKept do nothing, prepare
 * hides both actions and checkStored never throws. Every setKept that reaches the store ends with
 * a refresh of all lists.
 */
#include "keptmarks.h"

#include "core/error.h"
#include "core/moviestore.h"
#include "forms/main/titlelist.h"
#include "forms/main/titlelistview.h"

#include <QAction>
#include <QCoreApplication>
#include <QSet>

void KeptMarks::attach(MovieStore &store, QList<TitleListView *> lists, const QIcon &mark)
{
    m_store = &store;
    m_lists = std::move(lists);
    m_mark = mark;
}

void KeptMarks::refresh()
{
    if (!m_store)
        return;
    const QStringList kept = m_store->keptTitles();
    // A set, so each view can test its rows by lookup rather than by scanning the list.
    const QSet<QString> titles(kept.cbegin(), kept.cend());
    for (TitleListView *list : std::as_const(m_lists))
        list->setMarked(titles, m_mark);
}

void KeptMarks::prepare(const TitleListView *list, QAction *keep, QAction *forget) const
{
    const auto title = m_store ? TitleList::selectedTitle(list) : std::nullopt;
    // The title is tested first, so m_store is dereferenced only when it was non-null above.
    const bool kept = title && m_store->isKept(*title);
    keep->setVisible(title && !kept);
    forget->setVisible(kept);
}

void KeptMarks::setKept(const TitleListView *list, bool kept)
{
    const auto title = m_store ? TitleList::selectedTitle(list) : std::nullopt;
    if (!title)
        return;
    m_store->setKept(*title, kept);
    // All lists are marked again, not only the one acted on, since the playlist and the history
    // can hold the same title.
    refresh();
}

void KeptMarks::checkStored(const QString &url) const
{
    if (m_store && !m_store->find(url))
        throw Error(QCoreApplication::translate("KeptMarks", "现在连不上网站，这个动画还没有存到这台电脑上，连上网以后再看吧"));
}
