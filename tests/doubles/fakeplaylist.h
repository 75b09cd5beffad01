#pragma once

#include "forms/player/playlist.h"

#include <QStringList>

#include <functional>

// A playlist of fixed titles that records what the player asked it to play.
class FakePlaylist : public Playlist
{
public:
    explicit FakePlaylist(const QStringList &initialTitles = {}, int initialPosition = -1);

    int count() const override;
    int selected() const override;
    void select(int p) override;
    QString title(int p) const override;
    void play(const QString &title) override;

    QStringList titles;
    int position = -1;
    QStringList played;
    // What playing a title does besides being recorded, as the main window
    // opening its movie; nothing when unset.
    std::function<void(const QString &)> opens;
};
