#!/usr/bin/env python3
"""The real client from start to close, driven like a family would drive it.

Starts the demo catalogue and site on the build's ports and the client in a
private X server; clicks a category, double-clicks a title, clicks the play
link on its page, toggles full screen and closes the main window, watching
the windows, the site's request log and the catalogue's general log.
Screenshots go to WORK/artifacts. Exits 77 (skipped) when a port is taken,
and fails instead when CI=true is set: CI must not count a run that never
happened as a pass.
"""

import os
import shutil
import subprocess
import sys
import time
from collections import namedtuple

from stack import SCREEN, PortTaken, Stack, count_pixels, stack_arguments, wait_until

MAIN_CAPTION = "Zirrabee儿歌大全"
CATEGORY = "中文儿歌"
# A title of the category: its name, its number, its row in the tree once the category is open
# and its movie's background colour.
Title = namedtuple("Title", "name id row background")
# The category's first title.
TITLE = Title("两只老虎", 1001, 2, (226, 246, 255))

# Where things are in the main window, from its fixed layout: the tree's rows
# start 82 pixels down, 16 apart, in the 228-wide panel on the right; the
# browser starts 2 in and 28 down; the play button of a detail page is
# centred 360 and 400 pixels into the window.
TREE_ROW_Y, TREE_ROW_HEIGHT, TREE_X_FROM_RIGHT = 82, 16, 170
BROWSER_TOP = 28
PLAY_LINK = (360, 400)
PLAY_TRIANGLE = (255, 122, 61)


def near(color, target, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(color, target))


class Run:
    def __init__(self, stack, exe, artifacts):
        self.stack, self.exe, self.artifacts = stack, exe, artifacts
        self.client = None
        self.main = None

    def shot(self, window, name):
        self.stack.screenshot(window, os.path.join(self.artifacts, name))

    def tree_row(self, row):
        x, y, width, _ = self.stack.geometry(self.main)
        return x + width - TREE_X_FROM_RIGHT, y + TREE_ROW_Y + row * TREE_ROW_HEIGHT

    def start_client(self, log, caption=MAIN_CAPTION, **extra_env):
        started = time.monotonic()
        self.client = self.stack.launch([self.exe], log, **extra_env)
        windows = wait_until(lambda: self.stack.visible_windows(caption), 60, "the main window")
        self.main = windows[0]
        # The home page's counter is fetched by its load handler: the page has loaded.
        stamp, _ = self.stack.wait_for_request(r"/count\.gif\?page=%2F&t=\d+", 60, after=started)

        def sky_shown():
            picture = self.stack.pixels(self.main)
            box = (100, BROWSER_TOP + 10, 400, BROWSER_TOP + 60)
            return count_pixels(picture, box, lambda r, g, b: b > 200 and r < 190) > 1000
        wait_until(sky_shown, 10, "the home page's sky-blue header in the browser")
        self.shot(self.main, "1-home.png")
        print(f"e2e: main window shown, home page loaded {stamp - started:.1f} s after start")

    def statements_since(self, count):
        """The catalogue's statements after the first `count`: a client started again sees its own."""
        return self.stack.statements()[count:]

    def open_category(self):
        earlier = len(self.stack.statements())
        self.stack.click(*self.tree_row(0))           # the group "听儿歌"
        self.stack.key("Right")                       # opens it: its categories follow as rows 1 to 4
        self.stack.click(*self.tree_row(1))           # the category
        wait_until(lambda: any(f"classname='{CATEGORY}'" in s for s in self.statements_since(earlier)), 20,
                   f"the catalogue to be asked for {CATEGORY}")
        self.stack.key("Right")                       # shows the titles just added
        left = self.stack.geometry(self.main)[2] - 228

        def titles_shown():
            picture = self.stack.pixels(self.main)
            # Rows 12 to 20 lie below the fixed nodes: text there can only be titles.
            top, bottom = TREE_ROW_Y + 12 * TREE_ROW_HEIGHT, TREE_ROW_Y + 21 * TREE_ROW_HEIGHT
            return count_pixels(picture, (left, top, left + 228, bottom), lambda r, g, b: g > 120 and b > 120 and r < 120) > 100
        wait_until(titles_shown, 10, "the category's titles in the tree")
        statements = self.statements_since(earlier)
        assert statements[:2] == [
            f"SELECT `classid`  FROM`morrowick_enewsclass` where classname='{CATEGORY}'",
            "SELECT `title` FROM`morrowick_ecms_game` WHERE classid= 11"], statements
        self.shot(self.main, "2-category.png")

    def open_detail_page(self, title=TITLE):
        started = time.monotonic()
        earlier = len(self.stack.statements())
        self.stack.click(*self.tree_row(title.row), repeat=2)
        self.stack.wait_for_request(rf"/tingerge/zhongwenerge/{title.id}\.html", 20, after=started)
        assert any(f"WHERE title='{title.name}'" in s for s in self.statements_since(earlier))
        wait_until(self.play_button_shown, 10, "the detail page's play button under the pointer's target")
        self.shot(self.main, "3-detail.png")

    def play_button_shown(self):
        # The page's round white play button with its orange triangle; each title's picture
        # around it has colours of its own, and the home page has no such triangle there.
        picture = self.stack.pixels(self.main)
        x, y = PLAY_LINK
        triangle = count_pixels(picture, (x - 25, y - 25, x + 25, y + 25), lambda *c: near(c, PLAY_TRIANGLE))
        disc = count_pixels(picture, (x - 45, y - 45, x + 45, y + 45), lambda *c: min(c) >= 250)
        return triangle > 300 and disc > 2000

    def open_player(self, title=TITLE):
        """Clicks the page's play link; the player window shows and asks for the movie."""
        started = time.monotonic()
        x, y, _, _ = self.stack.geometry(self.main)
        self.stack.click(x + PLAY_LINK[0], y + PLAY_LINK[1])
        player = wait_until(lambda: [w for w in self.stack.visible_windows(title.name) if w != self.main], 30,
                            "the player window")[0]
        assert self.stack.window_name(player) == title.name
        self.stack.wait_for_request(rf"/d/file/tingerge/zhongwenerge/{title.id}\.swf", 30, after=started)
        assert not any(path.endswith("_play.html") for *_, path in self.stack.requests()), \
            "the play page was loaded instead of being played"
        return player

    def play(self, title=TITLE):
        player = self.open_player(title)

        # The movie is drawn, and its frames move on.
        pictures = []

        def moving():
            width, height, data = picture = self.stack.pixels(player)
            if count_pixels(picture, (0, 0, width, height - 60), lambda *c: near(c, title.background)) < 1000:
                return False
            pictures.append(data)
            return len(set(pictures)) >= 3
        wait_until(moving, 20, "the movie's frames to advance")
        self.shot(player, "4-player.png")
        return player

    def movie_picture(self, player):
        width, height, data = self.stack.pixels(player)
        # The rows above the bottom bar.
        return data[:width * 3 * (height - 60)]

    def movie_is(self, player, state):
        """Waits until the movie is seen moving, or seen holding one picture for a second."""
        def seen():
            first = self.movie_picture(player)
            time.sleep(0.5)
            second = self.movie_picture(player)
            if state == "moving":
                return first != second
            time.sleep(0.5)
            return first == second == self.movie_picture(player)
        wait_until(seen, 10, f"the movie to be {state}")

    def keys(self, player):
        """Space and the arrows work the player with the pointer over the movie and
        nothing clicked; after a click into the movie they are the movie's, until a
        click on the bar."""
        x, y, width, height = self.stack.geometry(player)
        movie = (x + width // 2, y + (height - 47) // 2)
        bar = (x + 60, y + height - 20)                 # the bar's caption, left of every control
        self.stack.move(*movie)
        self.movie_is(player, "moving")
        self.pause_step_resume(player)

        self.stack.click(*movie)
        self.stack.key("space")
        time.sleep(0.5)
        self.movie_is(player, "moving")
        self.stack.click(*bar)
        self.stack.move(*movie)
        self.stack.key("space")
        self.movie_is(player, "holding")
        self.stack.key("space")
        self.movie_is(player, "moving")
        print("e2e: Space and Right paused and stepped the movie; after a click into it they were the movie's")

    def pause_step_resume(self, player):
        """Space pauses the moving movie, Right steps it, Space plays it again."""
        self.stack.key("space")
        self.movie_is(player, "holding")
        held = self.movie_picture(player)
        self.stack.key("Right")
        self.movie_is(player, "holding")
        assert self.movie_picture(player) != held, "Right did not step the paused movie"
        self.stack.key("space")
        self.movie_is(player, "moving")

    def full_screen(self, player):
        windowed = self.stack.geometry(player)
        self.stack.key("Return")
        wait_until(lambda: self.stack.geometry(player) == (0, 0, *SCREEN), 10, "full screen after Enter")

        def movie_fills_screen():
            # Without its bottom bar, the movie reaches the screen's bottom right corner.
            corner = (SCREEN[0] - 200, SCREEN[1] - 100, *SCREEN)
            return count_pixels(self.stack.pixels("root"), corner, lambda *c: near(c, TITLE.background)) > 2000
        wait_until(movie_fills_screen, 10, "the movie to fill the screen")
        self.stack.screenshot("root", os.path.join(self.artifacts, "5-fullscreen.png"))
        self.stack.key("Escape")
        wait_until(lambda: self.stack.geometry(player) == windowed, 10, "the window's old place after Esc")

    def quit(self):
        """Closes the main window as a family does, and waits for the client to end well."""
        self.stack.close_window(self.main)
        self.client.wait(30)
        assert self.client.returncode == 0, f"the client exited with {self.client.returncode}"

    def close(self, played=(TITLE.name,)):
        self.quit()
        history = os.path.join(os.path.dirname(self.exe), "listview.dat")
        with open(history, "rb") as f:
            lines = f.read().decode("gbk").split("\r\n")
        assert lines == [*played, ""], f"the history holds {lines}"


def fresh_data_folder(exe):
    """Deletes the history, the local store, the movies and the web cache a copy in the build folder
    keeps beside the program."""
    folder = os.path.dirname(os.path.abspath(exe))
    for name in ("listview.dat", "zirrabee.sqlite", "zirrabee.sqlite-wal", "zirrabee.sqlite-shm"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
    for name in ("movies", "site-web"):
        shutil.rmtree(os.path.join(folder, name), ignore_errors=True)


def cannot_run(reason):
    """The exit status when the test cannot run here: a skip, or a failure in CI."""
    if os.environ.get("CI") == "true":
        print(f"e2e: did not run, which fails in CI (CI=true): {reason}")
        return 1
    print(f"e2e: skipped: {reason}")
    return 77


def drive(description, run_class, steps):
    """Runs steps(run, log) as a test against the demo stack and the client given by --exe, starting
    and ending with no history and no store beside it. Returns the exit status."""
    parser = stack_arguments(description)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--catalogue-host", required=True)
    args = parser.parse_args()
    if args.catalogue_host != "127.0.0.1":
        return cannot_run(f"the client was built for the catalogue on {args.catalogue_host}")
    artifacts = os.path.join(args.work, "artifacts")
    os.makedirs(artifacts, exist_ok=True)
    exe = os.path.abspath(args.exe)
    fresh_data_folder(exe)
    client_log = os.path.join(args.work, "client.log")
    try:
        with Stack(args.work, args.site_root, args.catalogue_port, args.password, args.ruffle) as stack, \
                open(client_log, "w") as log:
            run = run_class(stack, exe, artifacts)
            try:
                steps(run, log)
            except (AssertionError, subprocess.TimeoutExpired):
                if run.main:
                    stack.screenshot("root", os.path.join(artifacts, "failure.png"))
                print("e2e: site requests:\n" + "\n".join(" ".join(r) for r in stack.requests()))
                print("e2e: catalogue statements:\n" + "\n".join(stack.statements()))
                raise
    except PortTaken as error:
        return cannot_run(str(error))
    except (AssertionError, subprocess.TimeoutExpired):
        with open(client_log, encoding="utf-8", errors="replace") as f:
            print("e2e: client output:\n" + f.read())
        raise
    finally:
        fresh_data_folder(exe)
    return 0


def main():
    def steps(run, log):
        run.start_client(log)
        run.open_category()
        run.open_detail_page()
        player = run.play()
        run.keys(player)
        run.full_screen(player)
        run.close()
        print(f"e2e: played {TITLE.name} from the tree, toggled full screen, saved the history; "
              f"screenshots in {run.artifacts}")
    return drive(__doc__.splitlines()[0], Run, steps)


if __name__ == "__main__":
    sys.exit(main())
