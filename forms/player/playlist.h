#pragma once

#include <QString>

// The playlist as the player steps through it: its titles, the selected
// position, and playing a title the way the main window plays one.
class Playlist
{
public:
    virtual ~Playlist() = default;

    virtual int count() const = 0;
    // The selected position, -1 when nothing is selected.
    virtual int selected() const = 0;
    // Selects position p; -1 clears the selection.
    virtual void select(int p) = 0;
    virtual QString title(int p) const = 0;
    virtual void play(const QString &title) = 0;
};
