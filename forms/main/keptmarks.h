#pragma once

#include <QIcon>
#include <QList>

class MovieStore;
class QAction;
class TitleListView;

// The titles kept on this machine as the playlist and the history show them: a mark beside each,
// and the lists' "保存到本机" and "不再保存", of which a menu shows the one that applies to the
// selected title. Without a store neither shows, and every movie may be tried.
class KeptMarks
{
public:
    void attach(MovieStore &store, QList<TitleListView *> lists, const QIcon &mark);

    // Reads the kept titles again and marks them in every list.
    void refresh();
    // Shows keep or forget, whichever the list's selected title needs; neither without a title.
    void prepare(const TitleListView *list, QAction *keep, QAction *forget) const;
    // Keeps the list's selected title, or lets it go again. Throws Error when the store fails.
    void setKept(const TitleListView *list, bool kept);
    // With the site out of reach: throws Error, before any player opens, when the movie at url
    // is not on this machine.
    void checkStored(const QString &url) const;

private:
    MovieStore *m_store = nullptr;
    QList<TitleListView *> m_lists;
    QIcon m_mark;
};
