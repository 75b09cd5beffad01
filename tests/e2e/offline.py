#!/usr/bin/env python3
"""The real client with the network gone: the cartoons it played play again from this machine.

Starts the demo catalogue and site on the build's ports and the client in a
private X server, with no history and no local store beside the program.
Plays three titles of a category from the tree and closes the client. Then
stops the site and the catalogue and starts the client again: it shows a page
of its own or the page kept from before, never an empty pane, and all three
titles play from the history, from the tree (the category's titles as the
catalogue gave them before) and from the playlist, with no server to ask.
Screenshots go to WORK/artifacts. Exits 77 (skipped) when a port is taken, and
fails instead when CI=true is set, as the end-to-end test does.
"""

import os
import sys
import time

from e2e import BROWSER_TOP, MAIN_CAPTION, Run, Title, drive
from stack import count_pixels, wait_until

TITLES = [Title("两只老虎", 1001, 2, None), Title("小星星", 1002, 3, None), Title("世上只有妈妈好", 1003, 4, None)]
# The list panel's tabs, from the window's right edge, and the first row of the playlist and the
# history below them, one row of 16-pixel text after another.
TABS_Y = 16
TREE_TAB, PLAYLIST_TAB, HISTORY_TAB = 190, 115, 40
LIST_X_FROM_RIGHT, LIST_ROW_Y, LIST_ROW_HEIGHT = 150, 48, 22
# Keys down a context menu to its items: the tree's 直接播放 and 加入播放列表, the history's 直接播放.
PLAY_DIRECTLY, ADD_TO_PLAYLIST = 2, 3


class OfflineRun(Run):
    def at(self, from_right, y):
        x, top, width, _ = self.stack.geometry(self.main)
        return x + width - from_right, top + y

    def choose_from_menu(self, point, downs):
        """Selects the row under point, opens its context menu there and picks the item downs keys down."""
        self.stack.click(*point)
        self.stack.xdotool("click", "3")
        time.sleep(0.4)
        for _ in range(downs):
            self.stack.key("Down")
        self.stack.key("Return")

    def player_plays(self, title, where):
        player = wait_until(lambda: [w for w in self.stack.visible_windows(title.name) if w != self.main], 30,
                            f"the player window for {title.name} ({where})")[0]
        self.movie_is(player, "moving")
        print(f"offline: {title.name} played from {where}")
        return player

    def list_row(self, row):
        return self.at(LIST_X_FROM_RIGHT, LIST_ROW_Y + row * LIST_ROW_HEIGHT)

    def open_category_offline(self):
        """The group, then the category: its titles come from what the catalogue said before."""
        self.stack.click(*self.tree_row(0))
        self.stack.key("Right")
        self.stack.click(*self.tree_row(1))
        self.stack.key("Right")

    def start_offline(self, log):
        """Starts the client with no site and no catalogue: the browser shows a page, not an empty pane."""
        self.client = self.stack.launch([self.exe], log)
        self.main = wait_until(lambda: self.stack.visible_windows(MAIN_CAPTION), 60, "the main window")[0]

        def page_shown():
            picture = self.stack.pixels(self.main)
            box = (40, BROWSER_TOP + 40, 600, BROWSER_TOP + 400)
            return count_pixels(picture, box, lambda r, g, b: max(r, g, b) > 60) > 20000
        wait_until(page_shown, 30, "a page in the browser with the site gone")
        # The page is drawn; let a late error page take its place before the picture is taken.
        time.sleep(2)
        assert page_shown(), "the browser went dark after its first page"
        self.shot(self.main, "offline-1-start.png")


def main():
    def steps(run, log):
        started = time.monotonic()
        run.start_client(log)
        run.open_category()
        for title in TITLES:
            asked = time.monotonic()
            run.choose_from_menu(run.tree_row(title.row), PLAY_DIRECTLY)
            run.stack.wait_for_request(rf"/d/file/tingerge/zhongwenerge/{title.id}\.swf", 30, after=asked)
            run.player_plays(title, "the tree, online")
        run.quit()
        movies = os.path.join(os.path.dirname(run.exe), "movies")
        kept = [name for name in os.listdir(movies) if not name.endswith(".part")]
        assert len(kept) == len(TITLES), f"the movie store holds {kept}"

        run.stack.stop_servers()
        run.start_offline(log)
        run.stack.click(*run.at(HISTORY_TAB, TABS_Y))
        for row, title in enumerate(TITLES):
            run.choose_from_menu(run.list_row(row), PLAY_DIRECTLY)
            run.player_plays(title, "the history")
        run.shot(run.main, "offline-2-history.png")

        run.stack.click(*run.at(TREE_TAB, TABS_Y))
        run.open_category_offline()
        for title in TITLES:
            run.choose_from_menu(run.tree_row(title.row), PLAY_DIRECTLY)
            run.player_plays(title, "the tree")
            run.choose_from_menu(run.tree_row(title.row), ADD_TO_PLAYLIST)

        run.stack.click(*run.at(PLAYLIST_TAB, TABS_Y))
        for row, title in enumerate(TITLES):
            run.stack.click(*run.list_row(row), repeat=2)
            run.player_plays(title, "the playlist")
        run.shot(run.main, "offline-3-playlist.png")
        run.quit()
        print(f"offline: three titles played from the history, the tree and the playlist with the site and the "
              f"catalogue stopped, in {time.monotonic() - started:.0f} s")
    return drive(__doc__.splitlines()[0], OfflineRun, steps)


if __name__ == "__main__":
    sys.exit(main())
