#include "playlistbox.h"

#include "forms/main/titlelist.h"

#include <QListWidget>

PlaylistBox::PlaylistBox(QListWidget *list, Play play)
    : m_list(list)
    , m_play(std::move(play))
{
}

int PlaylistBox::count() const
{
    return m_list->count();
}

int PlaylistBox::selected() const
{
    return TitleList::selected(m_list);
}

void PlaylistBox::select(int p)
{
    TitleList::select(m_list, p);
}

QString PlaylistBox::title(int p) const
{
    return m_list->item(p)->text();
}

void PlaylistBox::play(const QString &title)
{
    m_play(title);
}
