#include "fakeplaylist.h"

FakePlaylist::FakePlaylist(const QStringList &initialTitles, int initialPosition)
    : titles(initialTitles)
    , position(initialPosition)
{
}

int FakePlaylist::count() const
{
    return int(titles.size());
}

int FakePlaylist::selected() const
{
    return position;
}

void FakePlaylist::select(int p)
{
    // Like the list it stands for: a position outside the list selects nothing.
    position = p >= 0 && p < titles.size() ? p : -1;
}

QString FakePlaylist::title(int p) const
{
    return titles.at(p);
}

void FakePlaylist::play(const QString &title)
{
    played.append(title);
    if (opens)
        opens(title);
}
