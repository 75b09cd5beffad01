/*
 * Presents one TitleListView as a count of rows, a selected row, a row's title and a way to play,
 * addressed by row position. Playing is handed to the Play callable given at construction.
 */
#include "playlistbox.h"

#include "core/titlelistmodel.h"
#include "forms/main/titlelist.h"
#include "forms/main/titlelistview.h"

PlaylistBox::PlaylistBox(TitleListView *list, Play play)
    : m_list(list)
    , m_play(std::move(play))
{
}

int PlaylistBox::count() const
{
    return m_list->titles()->rowCount();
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
    return m_list->titles()->title(p);
}

void PlaylistBox::play(const QString &title)
{
    m_play(title);
}
