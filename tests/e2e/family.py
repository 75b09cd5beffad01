#!/usr/bin/env python3
"""The real client under an administrator's family controls: one minute a day, one category.

Starts the demo catalogue and site on the build's ports and the client in a
private X server, with a policy file (zirrabee/policy.ini in a folder of
$XDG_CONFIG_DIRS) that allows 1 minute a day and approves only 中文儿歌. The
tree shows that category alone; the home page's play link of a cartoon from
another category gives a message and no movie; a title of the category plays,
with the one-minute notice over the player; Ctrl+Shift+P asks to set the
parents' PIN and opens the parents' window. The day's minute is then spent
(written to the local store while the client is closed), and after a restart
the play link shows "今天的动画时间到了" and fetches no movie. Screenshots go to
WORK/artifacts. Exits 77 (skipped) when a port is taken, and fails instead
when CI=true is set, as the end-to-end test does.
"""

import datetime
import os
import sqlite3
import sys
import time

from e2e import MAIN_CAPTION, PLAY_LINK, TITLE, TREE_ROW_HEIGHT, TREE_ROW_Y, Run, drive
from stack import count_pixels, wait_until

POLICY = "[family]\nDailyMinutes=1\nApprovedCategories=中文儿歌\n"
PIN = "2468"
NOTICE_CAPTION = "还有一分钟"
PIN_CAPTION = "家长密码"
PARENTS_CAPTION = "家长设置"
TIME_UP = "今天的动画时间到了"
# The home page's "立即播放" button, green; it plays the day's cartoon, of the class 动画片.
FEATURED_GREEN = (55, 178, 77)
PANEL_WIDTH = 228


def tree_text(r, g, b):
    return g > 120 and b > 120 and r < 120


class FamilyRun(Run):
    def start_with_policy(self, log):
        xdg = os.path.join(self.stack.work, "xdg")
        os.makedirs(os.path.join(xdg, "zirrabee"), exist_ok=True)
        with open(os.path.join(xdg, "zirrabee", "policy.ini"), "w", encoding="utf-8") as f:
            f.write(POLICY)
        self.start_client(log, XDG_CONFIG_DIRS=xdg)

    def others_named(self, name):
        return [w for w in self.stack.visible_windows(name) if w != self.main]

    def swf_requests(self, after):
        return [path for stamp, _, _, path in self.stack.requests() if float(stamp) > after and path.endswith(".swf")]

    def tree_has_one_group(self):
        """Of the four groups, only the one holding the approved category is left."""
        picture = self.stack.pixels(self.main)
        left = self.stack.geometry(self.main)[2] - PANEL_WIDTH

        def text_in_row(row):
            top = TREE_ROW_Y + row * TREE_ROW_HEIGHT
            return count_pixels(picture, (left, top, left + PANEL_WIDTH, top + TREE_ROW_HEIGHT), lambda *c: tree_text(*c))
        rows = [text_in_row(row) for row in range(4)]
        assert rows[0] > 20 and max(rows[1:]) < 5, f"text in the tree's first four rows: {rows}"

    def refused_play_link(self):
        """The home page's featured cartoon lies outside the approved category."""
        started = time.monotonic()
        picture = self.stack.pixels(self.main)
        width, height, data = picture
        points = [(x, y) for y in range(0, height, 2) for x in range(0, width - PANEL_WIDTH, 2)
                  if tuple(data[3 * (y * width + x):3 * (y * width + x) + 3]) == FEATURED_GREEN]
        assert len(points) > 100, "no 立即播放 button on the home page"
        x, y, _, _ = self.stack.geometry(self.main)
        self.stack.click(x + sum(p[0] for p in points) // len(points), y + sum(p[1] for p in points) // len(points))
        box = wait_until(lambda: self.others_named(MAIN_CAPTION), 20, "a message that the cartoon may not play")[0]
        self.stack.screenshot(box, os.path.join(self.artifacts, "family-1-refused.png"))
        self.stack.key("Return")
        wait_until(lambda: not self.others_named(MAIN_CAPTION), 10, "the message to close")
        time.sleep(1)
        assert not self.swf_requests(started), "a movie outside the approved category was fetched"
        others = [self.stack.window_name(w) for w in self.stack.visible_windows(".") if w != self.main]
        assert not [name for name in others if name], f"windows other than the main one are open: {others}"
        print("family: the tree holds the approved category alone; a cartoon outside it was refused with a message")

    def notice_shown(self, player):
        notice = wait_until(lambda: self.stack.visible_windows(NOTICE_CAPTION), 20, "the one-minute notice")[0]
        self.stack.screenshot(player, os.path.join(self.artifacts, "family-2-notice.png"), on_screen=True)
        return notice

    def parents_window(self):
        self.stack.key("ctrl+shift+p")
        wait_until(lambda: self.stack.visible_windows(PIN_CAPTION), 20, "the PIN prompt")
        time.sleep(0.5)
        # Set for the first time: typed twice.
        self.stack.type(PIN)
        self.stack.key("Tab")
        self.stack.type(PIN)
        self.stack.key("Return")
        window = wait_until(lambda: self.stack.visible_windows(PARENTS_CAPTION), 20, "the parents' window")[0]
        time.sleep(1)
        self.stack.screenshot(window, os.path.join(self.artifacts, "family-3-parents.png"))
        self.stack.key("Escape")
        wait_until(lambda: not self.stack.visible_windows(PARENTS_CAPTION), 10, "the parents' window to close")
        print("family: Ctrl+Shift+P set the PIN and opened the parents' window")

    def spend_the_day(self):
        store = os.path.join(os.path.dirname(self.exe), "zirrabee.sqlite")
        with sqlite3.connect(store) as db:
            db.execute("INSERT INTO watched (title, day, seconds) VALUES (?, ?, 3600) ON CONFLICT (title, day) "
                       "DO UPDATE SET seconds = seconds + 3600", (TITLE.name, datetime.date.today().isoformat()))
            pin = db.execute("SELECT value FROM settings WHERE key = 'parents/pin'").fetchone()
        assert pin and pin[0].startswith("pbkdf2-sha256$") and PIN not in pin[0], f"the PIN is kept as {pin}"

    def time_is_up(self):
        started = time.monotonic()
        x, y, _, _ = self.stack.geometry(self.main)
        self.stack.click(x + PLAY_LINK[0], y + PLAY_LINK[1])
        overlay = wait_until(lambda: self.stack.visible_windows(TIME_UP), 20, f"“{TIME_UP}”")[0]

        def text_on_screen():
            # Its light text in the middle, over the player: the loading panel's words are cyan.
            width, height, _ = picture = self.stack.pixels(overlay, on_screen=True)
            box = (width // 2 - 150, height // 2 - 40, width // 2 + 150, height // 2 + 40)
            return count_pixels(picture, box, lambda *c: min(c) > 150) > 100
        wait_until(text_on_screen, 10, f"“{TIME_UP}” over the player on the screen")
        self.stack.screenshot(overlay, os.path.join(self.artifacts, "family-4-time-up.png"), on_screen=True)
        time.sleep(1)
        assert not self.swf_requests(started), "a movie was fetched after the day's time was spent"
        print(f"family: after the day's minute, a restarted client showed {TIME_UP} and fetched no movie")


def main():
    def steps(run, log):
        run.start_with_policy(log)
        run.tree_has_one_group()
        run.refused_play_link()
        run.open_category()
        run.open_detail_page()
        run.notice_shown(run.play())
        run.parents_window()
        run.quit()
        run.spend_the_day()

        run.start_with_policy(log)
        run.open_category()
        run.open_detail_page()
        run.time_is_up()
        run.quit()
    return drive(__doc__.splitlines()[0], FamilyRun, steps)


if __name__ == "__main__":
    sys.exit(main())
