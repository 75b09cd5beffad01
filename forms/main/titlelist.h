#pragma once

#include <QString>

#include <optional>

class TitleListView;

// The list operations the title lists rely on: one selected position, -1 when
// nothing is selected; replacing keeps the selection; deleting the selected
// entry leaves none; appending leaves the selection alone.
namespace TitleList {

int selected(const TitleListView *list);
// The text of the selected entry; none when nothing is selected.
std::optional<QString> selectedTitle(const TitleListView *list);
// Selects position p; a position outside the list selects nothing.
void select(TitleListView *list, int p);
void append(TitleListView *list, const QString &title);
void replace(TitleListView *list, int p, const QString &title);
// Removes the entry at p; a position outside the list is ignored.
void remove(TitleListView *list, int p);

// Exchanges the selected entry with its neighbour above or below, leaving the
// selection on the moved entry. Nothing happens at the ends.
void moveUp(TitleListView *list);
void moveDown(TitleListView *list);

} // namespace TitleList
