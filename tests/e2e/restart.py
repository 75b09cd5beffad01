#!/usr/bin/env python3
"""The real client remembers the player's volume, mute, continuous play and place across a restart.

Starts the demo catalogue and site on the build's ports and the client in a
private X server, with no history and no local store beside the program. Opens
a movie long enough to have a middle away from both ends, pauses it and, with
real clicks on the player's bar, turns the volume down, mutes, turns continuous
play off and clicks the middle of the position slider; closes the main window.
Started again, the same title opens with the bar's controls drawn as they were
left, goes on from the middle with the resume bar shown over the movie's bottom
edge, and a real click on the bar's 从头播放 starts it over. Deletes the history and the store again at the end. Screenshots go to
WORK/artifacts. Exits 77 (skipped) when a port is taken, and fails instead
when CI=true is set, as the end-to-end test does.
"""

import os
import sys
import time

from e2e import Run, Title, drive
from stack import count_pixels, wait_until

# 228 frames at 15 frames a second: its middle lies 7.6 s from either end, where the player
# forgets places within 5 s of one.
LONG_TITLE = Title("世上只有妈妈好", 1003, 4, (236, 255, 232))

# The player's bar is the window's bottom 47 pixels. Boxes (x0, y0, x1, y1) in the bar, from the
# player's fixed layout; the transport panel is 417 wide at the bar's right end, its pause button
# 138 and its continuous-play toggle 337 into it; the position bar runs from 307 to 50 pixels into
# that panel.
BAR_HEIGHT = 47
CAPTION = (60, 23)
# The resume bar's 从头播放 button: right of the movie's centre, in the bar just above the player's bar.
FROM_START_RIGHT_OF_CENTRE, FROM_START_ABOVE_BAR = 70, 13
VOLUME_SLIDER = (205, 14, 301, 33)
MUTE = (166, 6, 201, 41)
TRANSPORT_WIDTH = 417
PAUSE, CONTINUOUS_PLAY = 138, 337
BUTTON = 35
POSITION_LEFT, POSITION_INTO_TRANSPORT = 307, 50
SLIDER_HANDLE_WIDTH = 10
# Shares of a control's pixels that differ: a control drawn in another state (the mute button's
# cross is about 5 %), and the same state drawn again.
CHANGED, SAME = 0.03, 0.005


def handle_lit(r, g, b):
    """The light top half of a slider's handle; the groove and the text are darker or bluer."""
    return r > 90 and g > 220 and b > 220


class Bar:
    """The player's bottom bar in one picture of the player window."""

    def __init__(self, picture):
        self.picture = picture
        self.width, self.height, self.data = picture
        self.top = self.height - BAR_HEIGHT
        transport = self.width - TRANSPORT_WIDTH
        self.regions = {
            "volume slider": VOLUME_SLIDER,
            "mute": MUTE,
            "continuous play": (transport + CONTINUOUS_PLAY, 6, transport + CONTINUOUS_PLAY + BUTTON, 6 + BUTTON),
        }
        self.position = (POSITION_LEFT, transport + POSITION_INTO_TRANSPORT)

    def region(self, name):
        """The region's pixels as bytes, row after row."""
        x0, y0, x1, y1 = self.regions[name]
        rows = (self.data[(self.top + y) * self.width * 3:(self.top + y + 1) * self.width * 3] for y in range(y0, y1))
        return b"".join(row[3 * x0:3 * x1] for row in rows)

    def differing(self, other, name, tolerance=24):
        """The share of the region's pixels that differ from the other picture's by more than tolerance."""
        mine, theirs = self.region(name), other.region(name)
        pixels = len(mine) // 3
        return sum(1 for i in range(pixels)
                   if max(abs(mine[3 * i + c] - theirs[3 * i + c]) for c in range(3)) > tolerance) / pixels

    def position_handle(self):
        """(where the seek slider's handle is as a share of its travel, the slider's row), or None."""
        left, right = self.position
        xs, ys = [], []
        for y in range(self.top, self.height):
            row = self.data[y * self.width * 3:(y + 1) * self.width * 3]
            for x in range(left, right):
                if handle_lit(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 10:
            return None
        centre = sum(xs) / len(xs)
        travel = right - left - SLIDER_HANDLE_WIDTH
        return (centre - left - SLIDER_HANDLE_WIDTH / 2) / travel, round(sum(ys) / len(ys)) - self.top

    def resume_bar_shown(self):
        """The resume bar's dark band across the middle of the movie's bottom edge, with its light text."""
        middle = self.width // 2
        box = (middle - 80, self.top - 20, middle + 80, self.top - 2)
        return (count_pixels(self.picture, box, lambda r, g, b: max(r, g, b) < 70) > 600
                and count_pixels(self.picture, box, lambda r, g, b: min(r, g, b) > 200) > 40)


class RestartRun(Run):
    def bar(self, player):
        # As on the screen: the resume bar is a window of its own over the player's.
        return Bar(self.stack.pixels(player, on_screen=True))

    def at_bar(self, player, x, y):
        """The screen point x, y pixels into the player's bar."""
        left, top, _, height = self.stack.geometry(player)
        return left + x, top + height - BAR_HEIGHT + y

    def settled_bar(self, player):
        """The bar once the pointer rests on its caption and its controls have stopped changing."""
        self.stack.move(*self.at_bar(player, *CAPTION))
        pictures = []

        def settled():
            pictures.append(self.bar(player))
            return len(pictures) > 1 and all(pictures[-1].region(name) == pictures[-2].region(name)
                                             for name in pictures[-1].regions)
        wait_until(settled, 10, "the player's bar to stop changing")
        return pictures[-1]

    def click_until_changed(self, player, point, region, before):
        self.stack.click(*self.at_bar(player, *point))
        wait_until(lambda: self.bar(player).differing(before, region) > CHANGED, 10, f"the {region} to change")

    def leave_player_set(self, player):
        """Pauses the movie, sets every kept control away from its first-start look through real
        input, and returns the bar as left."""
        opened = time.monotonic()
        handle = wait_until(lambda: self.bar(player).position_handle(), 20, "the movie's timeline in the position bar")
        # A movie that reached its end is not resumed, even when sought back: it is paused long before.
        transport = self.bar(player).width - TRANSPORT_WIDTH
        self.stack.click(*self.at_bar(player, transport + PAUSE + BUTTON // 2, 6 + BUTTON // 2))
        paused = time.monotonic() - opened
        self.movie_is(player, "holding")
        paused_at = self.bar(player).position_handle()[0]
        assert paused_at < 0.7, f"the movie was paused {paused:.1f} s after it opened, at {paused_at:.2f} of its length"
        first = self.settled_bar(player)
        assert not first.resume_bar_shown(), "a resume bar over a title never played before"
        self.shot(player, "restart-1-first.png")

        # Dragged from its handle at 100 down to about a quarter; a click in the groove would only page.
        x0, y0, x1, y1 = VOLUME_SLIDER
        self.stack.drag(self.at_bar(player, x1 - SLIDER_HANDLE_WIDTH // 2, (y0 + y1) // 2),
                        self.at_bar(player, x0 + (x1 - x0) // 4, (y0 + y1) // 2))
        wait_until(lambda: self.bar(player).differing(first, "volume slider") > CHANGED, 10,
                   "the volume handle to move")
        x0, y0, x1, y1 = MUTE
        self.click_until_changed(player, ((x0 + x1) // 2, (y0 + y1) // 2), "mute", first)
        x0, y0, x1, y1 = first.regions["continuous play"]
        self.click_until_changed(player, ((x0 + x1) // 2, (y0 + y1) // 2), "continuous play", first)

        left, right = first.position
        self.stack.click(*self.at_bar(player, (left + right) // 2, handle[1]))
        wait_until(lambda: 0.4 < (self.bar(player).position_handle() or (0,))[0] < 0.6, 10,
                   "the position handle in the middle")
        left_set = self.settled_bar(player)
        self.shot(player, "restart-2-left.png")
        for name in left_set.regions:
            assert left_set.differing(first, name) > CHANGED, f"the {name} looks as at the first start"
        print(f"restart: paused {paused:.1f} s after the player opened; volume, mute and continuous play set, "
              f"the movie left at {left_set.position_handle()[0]:.2f} of its length")
        return left_set

    def check_resumed(self, player, left_set):
        self.stack.move(*self.at_bar(player, *CAPTION))
        bar_seen = []

        def left_start():
            # A movie played from its start is first seen a few frames in; one that resumed, in its middle.
            bar = self.bar(player)
            if bar.resume_bar_shown():
                bar_seen.append(bar)
            handle = bar.position_handle()
            return handle if handle and handle[0] >= 0.1 else None
        handle = wait_until(left_start, 20, "the position handle to leave the movie's start")
        # The resume bar is a window of its own over the player's.
        self.stack.screenshot(player, os.path.join(self.artifacts, "restart-3-resumed.png"), on_screen=True)
        assert 0.4 < handle[0] < 0.85, f"the movie went on at {handle[0]:.2f} of its length, not near its middle"
        again = self.settled_bar(player)
        for name in left_set.regions:
            share = again.differing(left_set, name)
            assert share <= SAME, f"the {name} looks other than it was left ({share:.1%} of its pixels differ)"
        # The bar shows for about 8 s from the resume.
        if not bar_seen:
            wait_until(lambda: self.bar(player).resume_bar_shown(), 5, "the resume bar over the movie's bottom edge")
        print(f"restart: the movie resumed at {handle[0]:.2f} under the resume bar; volume, mute and continuous "
              f"play as left")

        # Its button, centred on the movie's bottom edge and to the right of the bar's text, starts over.
        _, _, width, _ = self.stack.geometry(player)
        self.stack.click(*self.at_bar(player, width // 2 + FROM_START_RIGHT_OF_CENTRE, -FROM_START_ABOVE_BAR))

        def started_over():
            bar = self.bar(player)
            handle = bar.position_handle()
            return not bar.resume_bar_shown() and handle and handle[0] < 0.25
        wait_until(started_over, 5, "the movie to start over from the resume bar's button, and the bar to go")
        print("restart: the resume bar's 从头播放 started the movie over")


def main():
    def steps(run, log):
        started = time.monotonic()
        run.start_client(log)
        run.open_category()
        run.open_detail_page(LONG_TITLE)
        left_set = run.leave_player_set(run.open_player(LONG_TITLE))
        run.quit()

        run.start_client(log)
        run.open_category()
        run.open_detail_page(LONG_TITLE)
        run.check_resumed(run.open_player(LONG_TITLE), left_set)
        run.quit()
        store = os.path.join(os.path.dirname(run.exe), "zirrabee.sqlite")
        assert os.path.isfile(store), f"no local store at {store}, beside the history"
        print(f"restart: {LONG_TITLE.name} resumed with the player's controls as left, "
              f"in {time.monotonic() - started:.0f} s")
    return drive(__doc__.splitlines()[0], RestartRun, steps)


if __name__ == "__main__":
    sys.exit(main())
