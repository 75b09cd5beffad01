#!/usr/bin/env python3
"""The real client driven from the keyboard alone, with a screen reader's ears.

Runs in tests/support/atspi-session. Starts the demo catalogue and site on the build's ports
and the client in a private X server with the pointer parked where no window lies, so a key
reaches a window only through the keyboard focus. Shift+Tab reaches the category tree; the
arrows and Enter open a group and fill a category; the Menu key's 加入播放列表 puts a title on
the playlist; Enter opens its detail page; Shift+Tab reaches the page's play link and Enter
plays it; Space and Right pause, step and resume the movie; back in the main window, Tab
leaves the page for the list panel, the arrows reach the playlist and Enter plays it from
there. After each key the
test reads what has the focus from the accessibility bus, as a screen reader hears it, and
goes on by what it reads, never by counting keys. The engine does not announce the links of
the site's page on Linux, so there the test reads the ring it draws around the link that has
the keyboard. Screenshots go to WORK/artifacts. Exits 77
(skipped) when a port is taken, and fails instead when CI=true is set.
"""

import sys
import time

from e2e import CATEGORY, PLAY_LINK, TITLE, Run, Title, drive, near
from stack import SCREEN, count_pixels, wait_until

TREE = "节目分类"
GROUP = "听儿歌"
PLAYLIST = "播放列表"
LIST_TABS = ["在线资源", PLAYLIST, "已播列表"]
ADD_TO_PLAYLIST = "加入播放列表"
# The ring the engine draws on Linux around the link that has the keyboard.
FOCUS_RING = (229, 151, 0)
# The title after it in the category, put on the playlist and played from there.
LISTED = Title("小星星", 1002, 3, None)
# Enough presses to pass every control of the main window and every link of the home page once.
MAX_PRESSES = 150
# A key that moves the focus is heard on the bus in milliseconds; one that does not, never.
FOCUS_HEARD_SECONDS = 1.5
# A key inside the site's page moves its focus unheard; its page is drawn within this.
PAGE_KEY_SECONDS = 0.4
# Presses in a row that move nothing: the key goes no further.
STILL_PRESSES = 3


class Focus:
    """What has the keyboard focus, from the focus events on the accessibility bus."""

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.heard = 0
        self.name = self.role = self.parent = ""
        self.source = None
        pyatspi.Registry.registerEventListener(self._changed, "object:state-changed:focused")

    def _changed(self, event):
        if not event.detail1:
            return
        source = event.source
        try:
            self.name, self.role = source.name or "", source.getRoleName()
            self.parent = source.parent.name if source.parent else ""
            self.source = source
        except Exception:  # an object gone before it was read: a page that moved on
            self.name = self.role = self.parent = ""
        self.heard += 1

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def __str__(self):
        return f"{self.role} {self.name!r} in {self.parent!r}"


class KeyboardRun(Run):
    def __init__(self, *args):
        super().__init__(*args)
        self.focus = Focus()

    def press(self, key, heard_within=FOCUS_HEARD_SECONDS):
        """Presses key and waits until the focus it moves is heard, or a while when it moves none;
        true when it moved the focus."""
        before = self.focus.heard
        self.stack.key(key)
        deadline = time.monotonic() + heard_within
        while self.focus.heard == before and time.monotonic() < deadline:
            self.focus.pump(0.05)
        self.focus.pump(0.1)
        return self.focus.heard != before

    def press_until(self, key, reached, what):
        """Presses key until reached() holds of what has the focus; fails when the key stops
        moving the focus. Inside the site's page the focus moves from link to link unheard."""
        heard, still = [], 0
        for _ in range(MAX_PRESSES):
            if reached():
                print(f"keyboard: {what}: {self.focus}")
                return
            in_page = self.focus_in_page()
            moved = self.press(key, PAGE_KEY_SECONDS if in_page else FOCUS_HEARD_SECONDS)
            still = 0 if moved or in_page else still + 1
            heard.append(str(self.focus))
            if still == STILL_PRESSES:
                break
        raise AssertionError(f"{key} never reached {what}; the focus went to {heard}")

    def focus_in_page(self):
        """The site's page has the keyboard: the engine's own widget, which reads as a filler
        without a name."""
        return self.focus.role == "filler" and not self.focus.name

    def focus_on(self, name, role=None):
        return lambda: self.focus.name == name and (role is None or self.focus.role == role)

    def open_window(self, window):
        """The keyboard to the window, as a window manager gives it to a window shown or raised with
        Alt+Tab; this X server has no window manager of its own."""
        self.stack.xdotool("windowfocus", "--sync", window)
        self.focus.pump(0.5)

    def choose(self, item):
        """Opens the context menu of the focused row with the Menu key and picks item with the arrows."""
        self.press("Menu")
        self.press_until("Down", self.focus_on(item), f"the menu's {item}")
        self.press("Return")

    def category_from_the_tree(self):
        earlier = len(self.stack.statements())
        self.press_until("shift+Tab", lambda: TREE in (self.focus.name, self.focus.parent), "the category tree")
        # The tree reads as a whole when it takes the focus; a row is heard once the keys move to it.
        self.press("Down")
        self.press_until("Up", self.focus_on(GROUP), f"the group {GROUP}")
        self.press("Right")
        self.press_until("Down", self.focus_on(CATEGORY), f"the category {CATEGORY}")
        self.press("Return")
        wait_until(lambda: any(f"classname='{CATEGORY}'" in s for s in self.statements_since(earlier)), 20,
                   f"the catalogue to be asked for {CATEGORY} after Enter")
        self.press_until("Down", self.focus_on(LISTED.name), f"the title {LISTED.name}")
        self.choose(ADD_TO_PLAYLIST)
        self.press_until("Up", self.focus_on(TITLE.name), f"the title {TITLE.name}")
        self.shot(self.main, "keys-1-category.png")

    def detail_page(self):
        started = time.monotonic()
        self.press("Return")
        self.stack.wait_for_request(rf"/tingerge/zhongwenerge/{TITLE.id}\.html", 20, after=started)
        wait_until(self.play_button_shown, 10, "the detail page's play button")
        self.shot(self.main, "keys-2-detail.png")

    def play_from_the_page(self):
        started = time.monotonic()
        self.press_until("shift+Tab", self.play_link_has_focus, "the page's play link")
        self.press("Return")
        player = wait_until(lambda: [w for w in self.stack.visible_windows(TITLE.name) if w != self.main], 30,
                            "the player window after Enter on the play link")[0]
        self.stack.wait_for_request(rf"/d/file/tingerge/zhongwenerge/{TITLE.id}\.swf", 30, after=started)
        self.movie_is(player, "moving")
        self.away_from_windows(player)
        return player

    def play_link_has_focus(self):
        """The engine rings the link that has the keyboard; the play link is the picture around
        the play button."""
        if not self.focus_in_page():
            return False
        x, y = PLAY_LINK
        ring = count_pixels(self.stack.pixels(self.main), (x - 345, y - 170, x + 345, y + 195),
                            lambda *c: near(c, FOCUS_RING))
        return ring > 2000

    def away_from_windows(self, player):
        x, y, width, height = self.stack.geometry(player)
        corner = (SCREEN[0] - 1, SCREEN[1] - 1)
        assert not (x <= corner[0] < x + width and y <= corner[1] < y + height), "the player covers the pointer"

    def player_keys(self, player):
        self.pause_step_resume(player)
        self.shot(player, "keys-3-player.png")

    def play_from_the_playlist(self):
        self.press_until("Tab", lambda: self.list_tab(LIST_TABS), "the list panel's tabs")
        self.press_until("Right", lambda: self.list_tab([PLAYLIST]), f"the tab {PLAYLIST}")
        self.press_until("Tab", self.focus_on(PLAYLIST, "list"), f"the list {PLAYLIST}")
        rows = [self.focus.source.getChildAtIndex(i).name for i in range(self.focus.source.childCount)]
        assert rows == [LISTED.name], f"the playlist reads {rows}"
        # The only row: Home makes it the keyboard's row, as it is already when the list is heard.
        self.press("Home")
        self.shot(self.main, "keys-4-playlist.png")
        started = time.monotonic()
        self.press("Return")
        player = wait_until(lambda: [w for w in self.stack.visible_windows(LISTED.name) if w != self.main], 30,
                            "the player window after Enter in the playlist")[0]
        self.stack.wait_for_request(rf"/d/file/tingerge/zhongwenerge/{LISTED.id}\.swf", 30, after=started)
        self.movie_is(player, "moving")

    def list_tab(self, names):
        """A tab bar, or one of its tabs, reads as the tab it shows."""
        return self.focus.name in names and self.focus.role in ("page tab", "page tab list")


def main():
    def steps(run, log):
        started = time.monotonic()
        run.stack.move(SCREEN[0] - 1, SCREEN[1] - 1)
        run.start_client(log)
        run.open_window(run.main)
        run.category_from_the_tree()
        run.detail_page()
        player = run.play_from_the_page()
        run.player_keys(player)
        run.open_window(run.main)
        run.play_from_the_playlist()
        run.close(played=(TITLE.name, LISTED.name))
        print(f"keyboard: a category, a detail page, its play link, the player's keys and the playlist "
              f"without the mouse, in {time.monotonic() - started:.0f} s")
    return drive(__doc__.splitlines()[0], KeyboardRun, steps)


if __name__ == "__main__":
    sys.exit(main())
