#pragma once

#include "forms/player/playlist.h"

#include <functional>

class TitleListView;

// The main window's playlist list as the player sees it; playing a title
// runs the main window's own play sequence.
class PlaylistBox : public Playlist
{
public:
    using Play = std::function<void(const QString &title)>;

    PlaylistBox(TitleListView *list, Play play);

    int count() const override;
    int selected() const override;
    void select(int p) override;
    QString title(int p) const override;
    void play(const QString &title) override;

private:
    TitleListView *m_list;
    Play m_play;
};
