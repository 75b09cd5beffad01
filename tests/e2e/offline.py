#!/usr/bin/env python3
"""The real client with the network gone: the cartoons it played play again from this machine.

Starts the demo catalogue and site on the build's ports and the client in a
private X server, with no history and no local store beside the program.
Plays three titles of a category from the tree and closes the client. Then
stops the site and the catalogue and starts the client again: it shows a page
of its own or the page kept from before, never an empty pane, and all three
titles play from the history, from the tree (the category's titles as the
catalogue gave them before) and from the playlist, with no server to ask. A title
kept from the playlist's menu is marked kept in the store, and a page never
seen shows the client's offline page.
Screenshots go to WORK/artifacts. Exits 77 (skipped) when a port is taken, and
fails instead when CI=true is set, as the end-to-end test does.
"""

import os
import sqlite3
import sys
import time

from e2e import BROWSER_TOP, MAIN_CAPTION, Run, Title, drive
from stack import count_pixels, wait_until

TITLES = [Title("两只老虎", 1001, 2, None), Title("小星星", 1002, 3, None), Title("世上只有妈妈好", 1003, 4, None)]
# The list panel's tabs, from the window's right edge, and the first row of the history below
# them and of the playlist below its buttons, one row of 16-pixel text after another.
TABS_Y = 16
TREE_TAB, PLAYLIST_TAB, HISTORY_TAB = 190, 115, 40
LIST_X_FROM_RIGHT, HISTORY_ROW_Y, PLAYLIST_ROW_Y, LIST_ROW_HEIGHT = 150, 48, 86, 21
# Keys down a context menu to its items: the tree's 直接播放 and 加入播放列表, the history's and the
# playlist's 直接播放.
PLAY_DIRECTLY, ADD_TO_PLAYLIST = 2, 3
# The playlist's 保存到本机, after its 显示详情, 直接播放, 删除 and 清空.
KEEP = 5
# The bottom bar's 最新, a page of the site the first run never showed: from the window's right
# edge and bottom.
NEWEST = (438, 19)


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

    def list_row(self, top, row):
        return self.at(LIST_X_FROM_RIGHT, top + row * LIST_ROW_HEIGHT)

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

    def offline_page(self):
        """A page never seen shows the client's own offline page: dark, with its light words."""
        x, y, width, height = self.stack.geometry(self.main)
        self.stack.click(x + width - NEWEST[0], y + height - NEWEST[1])

        def page_shown():
            picture = self.stack.pixels(self.main)
            box = (40, BROWSER_TOP + 40, 600, BROWSER_TOP + 400)
            dark = count_pixels(picture, box, lambda r, g, b: max(r, g, b) < 60)
            light = count_pixels(picture, (0, BROWSER_TOP, width - 240, height - 60), lambda r, g, b: g > 220 and b > 220)
            return dark > 150000 and light > 200
        wait_until(page_shown, 20, "the offline page in the browser")
        self.shot(self.main, "offline-3-page.png")
        print("offline: a page never seen gave the client's offline page")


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
            run.choose_from_menu(run.list_row(HISTORY_ROW_Y, row), PLAY_DIRECTLY)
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
            run.choose_from_menu(run.list_row(PLAYLIST_ROW_Y, row), PLAY_DIRECTLY)
            player = run.player_plays(title, "the playlist")
        run.choose_from_menu(run.list_row(PLAYLIST_ROW_Y, 0), KEEP)
        run.stack.close_window(player)
        run.offline_page()
        run.quit()
        with sqlite3.connect(os.path.join(os.path.dirname(run.exe), "zirrabee.sqlite")) as store:
            kept = [row[0] for row in store.execute("SELECT title FROM keptTitles")]
        assert kept == [TITLES[0].name], f"kept on this machine: {kept}"
        print(f"offline: three titles played from the history, the tree and the playlist with the site and the "
              f"catalogue stopped, in {time.monotonic() - started:.0f} s")
    return drive(__doc__.splitlines()[0], OfflineRun, steps)


if __name__ == "__main__":
    sys.exit(main())
