#!/usr/bin/env python3
"""The whole client against bare pages, measured from outside in one run.

  start-up   process start to the main window shown with the home page loaded,
             against a bare web view (bench_minibrowser) loading the same page;
  play       click on a play link to the movie's first frame, against a click
             on a link to a bare Ruffle page showing the same movie (cold), and
             against a bare page that has played an empty movie and makes a new
             player on the click (warm); the client once with nothing kept and
             once with the movie in its store (the site asked only whether it
             changed);
  next       with a playlist entry playing, the player's next button to the
             next entry's first frame, against the cold bare page;
  idle       process start until the process and its helpers have had no work
             for half a second, against the bare web view's;
  memory     peak resident memory of the process and its helpers, the client
             with the player open against the bare web view with the bare page;
  slow link  with --slow-kbps, play again with the site sending a movie of the
             size of a real cartoon at that rate, as a weak home connection
             does: the client with nothing kept, with the movie in its store,
             and the bare page.

Times come from the demo site's request log: the home page's counter is fetched
by its load handler, and the benchmark's movie fetches a counter in its first
frame. Every round starts fresh processes; the figures are medians with their
spread (min-max).
"""

import os
import re
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo"))
import movies  # noqa: E402
from e2e import MAIN_CAPTION  # noqa: E402
from offline import ADD_TO_PLAYLIST, PLAY_DIRECTLY, PLAYLIST_ROW_Y, PLAYLIST_TAB, TABS_Y, OfflineRun  # noqa: E402
from stack import PortTaken, Stack, stack_arguments, wait_until  # noqa: E402

HOME_COUNTER = r"/count\.gif\?page=%2F&t=\d+"
START_COUNTER = r"/count\.gif\?page=start"
WARM_COUNTER = r"/count\.gif\?page=warm"
CLIENT = MAIN_CAPTION
# Anywhere on the bare pages: the link fills the start page, the warm page takes a click anywhere.
BARE_CLICK = (300, 300)
# No work means less than IDLE_TICKS clock ticks of CPU over IDLE_WINDOW seconds.
IDLE_WINDOW, IDLE_TICKS = 0.5, 2
FRAME_COUNTER = r".*count\.gif\?frame=1"
# The home page's featured cartoon and where its play button lies in the main window.
FEATURED_MOVIE = "d/file/donghuapian/20001.swf"
FEATURED_PLAY_BUTTON = (445, 389)
SETTLE_SECONDS = 2
# The playlist's two entries, titles of the demo's first category (tree rows 2 and 3 once it is
# open), their movies' files, and the counters their first frames fetch.
PLAYLIST_MOVIES = ["d/file/tingerge/zhongwenerge/1001.swf", "d/file/tingerge/zhongwenerge/1002.swf"]
PLAYLIST_ROWS = [2, 3]
FIRST_ENTRY_TITLE = "两只老虎"
FIRST_ENTRY_COUNTER, NEXT_ENTRY_COUNTER = "count.gif?entry=first", "count.gif?entry=next"
# The player's next button: in the transport panel, 417 wide at the bottom bar's right end, 47 high,
# its button 260 in and 35 wide.
NEXT_BUTTON_FROM_RIGHT, NEXT_BUTTON_FROM_BOTTOM = 417 - 260 - 17, 47 - 6 - 17
# A real cartoon's size, for the slow link.
SLOW_LINK_MOVIE_BYTES = 2 * 1024 * 1024
# The client's marks of a movie's start (core/playtrace.h), in the order they come; the
# spare page has the player ready, so the page is told the movie while the player is made.
PLAY_MARKS = ["play link", "looked up", "page told", "player made", "window shown", "page opened the movie",
              "movie asked by the page", "movie loaded"]
TRACE = {"QT_LOGGING_RULES": "zirrabee.play.info=true"}
MARK = re.compile(r"zirrabee\.play: (.+) at (\d+\.\d+)$")
# A click this long after the home page has loaded finds the client idle: the
# movie player's warm-up is done.
IDLE_SECONDS = 5

START_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>start</title>
<style>html, body { margin: 0; height: 100%; } a { display: block; height: 100%; background: #ffd86f; }</style>
<script>window.addEventListener("load", function () { new Image().src = "count.gif?page=start"; });</script>
</head><body><a href="bare.html?movie=/MOVIE">play</a></body></html>
"""


def peak_memory_mb(pid):
    """The sum of the peak resident memory of a process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    total, todo = 0, [pid]
    while todo:
        current = todo.pop()
        todo += children.get(current, [])
        try:
            with open(f"/proc/{current}/status") as f:
                total += next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
        except (OSError, StopIteration):
            pass
    return total / 1024


def spread(values):
    """The median, minimum and maximum of one figure over the rounds."""
    values = list(values)
    return statistics.median(values), min(values), max(values)


def report_slow_link(rounds, kbps, idle, stored, bare):
    print(f"On a slow link ({kbps} kbit/s, a movie of {SLOW_LINK_MOVIE_BYTES // 1024} KiB), {rounds} runs each:")
    for name, runs in [("slow link: click once idle, nothing kept", idle), ("slow link: play from the store", stored)]:
        print(figure_line(name, runs, bare, "ms"))


def figure_line(name, client, reference, unit, goal=None):
    """One figure as a script reads it: name, the client's median (min-max), the reference's, the ratio
    of the medians and the goal, two blanks apart."""
    (c, clo, chi), (r, rlo, rhi) = spread(client), spread(reference)
    line = f"{name}  {c:.0f} {unit} ({clo:.0f}-{chi:.0f})  {r:.0f} {unit} ({rlo:.0f}-{rhi:.0f})  {c / r:.2f}"
    return line + (f"  <= {goal}" if goal is not None else "")


def report(rounds, runs):
    """Prints the client's figures against the bare pages', one line each."""
    print(f"Client against bare pages, {rounds} rounds, median (min-max), ratio of the medians, goal:")
    at_once, idle, stored = runs["client at once"], runs["client idle"], runs["client from the store"]
    home, cold, warm = runs["bare home"], runs["bare cold play"], runs["bare warm play"]
    for name, client, reference, key, unit, goal in [
            ("start-up to home page loaded", at_once + idle, home, "startup", "ms", 1.1),
            ("time to idle", idle, home, "idle", "ms", 1.2),
            ("play: click once idle, to 1st frame", idle, cold, "play", "ms", 0.5),
            ("play: click once idle, vs warm page", idle, warm, "play", "ms", 1.2),
            ("play: next in playlist, to 1st frame", runs["client next"], cold, "play", "ms", 0.5),
            ("play from the store: click once idle", stored, cold, "play", "ms", 0.4),
            ("play: click at once, to 1st frame", at_once, cold, "play", "ms", 1.2),
            ("peak memory with the movie", idle, cold, "memory", "MB", 1.3)]:
        print(figure_line(name, [run[key] for run in client], [run[key] for run in reference], unit, goal))


def cpu_ticks(pid):
    """The CPU time, in clock ticks, that a process and all its descendants have used so far."""
    children, ticks = {}, {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
            # utime and stime, the 14th and 15th fields of the whole line.
            ticks[int(entry)] = int(fields[11]) + int(fields[12])
    total, todo = 0, [pid]
    while todo:
        current = todo.pop()
        todo += children.get(current, [])
        total += ticks.get(current, 0)
    return total


def time_to_idle(pid, started, timeout=30):
    """Seconds from started until the process and its helpers have had no work for IDLE_WINDOW
    seconds: less than IDLE_TICKS clock ticks of CPU in all over that window (Chromium's processes
    keep a few timers of their own)."""
    samples = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = time.monotonic()
        samples.append((now, cpu_ticks(pid)))
        window = [(t, ticks) for t, ticks in samples if t >= now - IDLE_WINDOW]
        if now - samples[0][0] >= IDLE_WINDOW and window[-1][1] - window[0][1] < IDLE_TICKS \
                and window[-1][0] - window[0][0] >= IDLE_WINDOW - 0.1:
            return window[0][0] - started
        time.sleep(0.05)
    raise AssertionError(f"no {IDLE_WINDOW} s without work within {timeout} s")


def clear(folder, keep_store=False):
    """Removes what the client keeps beside itself: the history and the site's web cache, and unless
    keep_store, the local store and the movies it indexes."""
    names = ["listview.dat", "site-web"]
    if not keep_store:
        names += ["zirrabee.sqlite", "zirrabee.sqlite-wal", "zirrabee.sqlite-shm", "movies"]
    for name in names:
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)


def shown(stack, name):
    return wait_until(lambda: stack.visible_windows(name), 60, f"the window {name}")[0]


def play_marks(log, clicked, frame_time):
    """The client's marks of the movie started by the click, in ms after it: each step's first."""
    log.flush()
    marks = {}
    with open(log.name, encoding="utf-8", errors="replace") as f:
        for line in f:
            found = MARK.search(line.rstrip())
            if found and clicked <= float(found[2]) <= frame_time + 1:
                marks.setdefault(found[1], (float(found[2]) - clicked) * 1000)
    return marks


def measure(stack, command, window_name, page_counter, log, click=None, click_after=0.5, idle=False, env=None):
    """One fresh process: its start-up; with idle, its time to idle; with a click, made click_after
    seconds after the page has loaded, click-to-first-frame and peak memory."""
    started = time.monotonic()
    process = stack.launch(command, log, **(env or {}))
    figures = {}
    try:
        window = shown(stack, window_name)
        window_time = time.monotonic()
        page_time, _ = stack.wait_for_request(page_counter, 60, after=started)
        figures["startup"] = (max(window_time, page_time) - started) * 1000
        if idle:
            figures["idle"] = time_to_idle(process.pid, started) * 1000
        if click is None:
            return figures
        # At least let the first page draw before clicking on it.
        time.sleep(max(0.0, page_time + click_after - time.monotonic()))
        x, y, _, _ = stack.geometry(window)
        clicked = time.monotonic()
        stack.click(x + click[0], y + click[1])
        frame_time, _ = stack.wait_for_request(FRAME_COUNTER, 60, after=clicked)
        figures["play"] = (frame_time - clicked) * 1000
        figures["asked"] = (movie_asked(stack, FEATURED_MOVIE, clicked) - clicked) * 1000
        figures["marks"] = play_marks(log, clicked, frame_time)
        time.sleep(SETTLE_SECONDS)
        figures["memory"] = peak_memory_mb(process.pid)
        return figures
    finally:
        process.terminate()
        process.wait(30)


def movie_asked(stack, movie, after):
    """When the site was first asked for movie after the click."""
    return stack.wait_for_request(r"/" + re.escape(movie), 10, after=after)[0]


def report_split(runs):
    """Where a play's time goes: from the click until the site is asked for the movie (the lookup,
    the window, the player), and from there to the first frame (the transfer and Ruffle); for the
    client, the median time after the click of each of its marks as well."""
    print("Where the time of a play goes, median ms: click to movie asked, then to 1st frame:")
    for name in ["client idle", "client next", "client from the store", "bare warm play", "bare cold play"]:
        asked = statistics.median(run["asked"] for run in runs[name])
        play = statistics.median(run["play"] for run in runs[name])
        print(f"  {name:24} {asked:6.0f}  {play - asked:6.0f}")
    print("The client's steps, median ms after the click (rounds that marked the step):")
    for name in ["client idle", "client next", "client from the store"]:
        steps = []
        for step in PLAY_MARKS:
            times = [run["marks"][step] for run in runs[name] if step in run["marks"]]
            if times:
                steps.append(f"{step} {statistics.median(times):.0f} ({len(times)})")
        print(f"  {name}: " + ", ".join(steps))


def measure_next(stack, exe, log):
    """A fresh client, once idle: two titles into the playlist from the tree, the first played from
    the playlist's menu, then the player's next button to the second's first frame."""
    run = OfflineRun(stack, exe, os.path.join(stack.work, "artifacts"))
    os.makedirs(run.artifacts, exist_ok=True)
    started = time.monotonic()
    run.client = stack.launch([exe], log, **TRACE)
    try:
        run.main = shown(stack, CLIENT)
        page_time, _ = stack.wait_for_request(HOME_COUNTER, 60, after=started)
        time.sleep(max(0.0, page_time + IDLE_SECONDS - time.monotonic()))
        run.open_category()
        for row in PLAYLIST_ROWS:
            run.choose_from_menu(run.tree_row(row), ADD_TO_PLAYLIST)
        stack.click(*run.at(PLAYLIST_TAB, TABS_Y))
        asked = time.monotonic()
        run.choose_from_menu(run.list_row(PLAYLIST_ROW_Y, 0), PLAY_DIRECTLY)
        stack.wait_for_request(r".*" + re.escape(FIRST_ENTRY_COUNTER), 60, after=asked)
        player = wait_until(lambda: [w for w in stack.visible_windows(FIRST_ENTRY_TITLE) if w != run.main], 30,
                            "the player window")[0]
        time.sleep(SETTLE_SECONDS)
        x, y, width, height = stack.geometry(player)
        clicked = time.monotonic()
        stack.click(x + width - NEXT_BUTTON_FROM_RIGHT, y + height - NEXT_BUTTON_FROM_BOTTOM)
        frame_time, _ = stack.wait_for_request(r".*" + re.escape(NEXT_ENTRY_COUNTER), 60, after=clicked)
        return {"play": (frame_time - clicked) * 1000,
                "asked": (movie_asked(stack, PLAYLIST_MOVIES[1], clicked) - clicked) * 1000,
                "marks": play_marks(log, clicked, frame_time)}
    finally:
        run.client.terminate()
        run.client.wait(30)


def main():
    parser = stack_arguments(__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--minibrowser", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--slow-kbps", type=int, default=8000, help="the slow link's rate; 0 leaves it out")
    args = parser.parse_args()

    folder = os.path.dirname(os.path.abspath(args.exe))
    try:
        with Stack(args.work, args.site_root, args.catalogue_port, args.password, args.ruffle) as stack, \
                open(os.path.join(args.work, "programs.log"), "w") as log:
            site = os.path.join(args.work, "site")
            # The featured cartoon, as a movie that fetches the counter in its first frame; the bare page shows it too.
            with open(os.path.join(site, FEATURED_MOVIE), "wb") as f:
                f.write(movies.animation(1, 120, load_movie="count.gif?frame=1"))
            with open(os.path.join(site, "start.html"), "w", encoding="utf-8") as f:
                f.write(START_PAGE.replace("MOVIE", FEATURED_MOVIE))
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "moviebench-bare.html"),
                        os.path.join(site, "bare.html"))

            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "moviebench-warm.html"),
                        os.path.join(site, "warm.html"))
            with open(os.path.join(site, "empty.swf"), "wb") as f:
                f.write(movies.animation(0, 1))
            for movie, counter in zip(PLAYLIST_MOVIES, [FIRST_ENTRY_COUNTER, NEXT_ENTRY_COUNTER]):
                with open(os.path.join(site, movie), "wb") as f:
                    f.write(movies.animation(1, 120, load_movie=counter))
            client = [args.exe]

            def client_at_once():
                clear(folder)
                return {"client at once": measure(stack, client, CLIENT, HOME_COUNTER, log, FEATURED_PLAY_BUTTON,
                                                  env=TRACE)}

            def client_idle():
                # Then the movie the idle run kept, played from the store.
                clear(folder)
                idle = measure(stack, client, CLIENT, HOME_COUNTER, log, FEATURED_PLAY_BUTTON, IDLE_SECONDS, idle=True,
                               env=TRACE)
                clear(folder, keep_store=True)
                return {"client idle": idle, "client from the store": measure(
                    stack, client, CLIENT, HOME_COUNTER, log, FEATURED_PLAY_BUTTON, IDLE_SECONDS, env=TRACE)}

            def client_next():
                clear(folder)
                return {"client next": measure_next(stack, args.exe, log)}

            def bare_home():
                return {"bare home": measure(stack, [args.minibrowser, args.site_root.rstrip("/")], "minibrowser",
                                             HOME_COUNTER, log, idle=True)}

            def bare_cold_play():
                return {"bare cold play": measure(stack, [args.minibrowser, args.site_root + "start.html"],
                                                  "minibrowser", START_COUNTER, log, BARE_CLICK)}

            def bare_warm_play():
                return {"bare warm play": measure(stack, [args.minibrowser, args.site_root + "warm.html?movie=/"
                                                          + FEATURED_MOVIE], "minibrowser", WARM_COUNTER, log,
                                                  BARE_CLICK, IDLE_SECONDS)}

            # Each round takes the sides in another order, so that neither always runs first.
            sides = [client_at_once, bare_home, client_idle, bare_cold_play, client_next, bare_warm_play]
            runs = {}
            for round_ in range(args.rounds):
                for side in sides[round_ % len(sides):] + sides[:round_ % len(sides)]:
                    for name, figures in side().items():
                        runs.setdefault(name, []).append(figures)

            slow = {"idle": [], "stored": [], "bare": []}
            if args.slow_kbps:
                with open(os.path.join(site, FEATURED_MOVIE), "wb") as f:
                    f.write(movies.animation(1, 120, load_movie="count.gif?frame=1", padding=SLOW_LINK_MOVIE_BYTES))
                stack.stop_site()
                stack.start_site("--movie-kbps", str(args.slow_kbps))
            for _ in range(args.rounds if args.slow_kbps else 0):
                clear(folder)
                slow["idle"].append(measure(stack, client, CLIENT, HOME_COUNTER, log, FEATURED_PLAY_BUTTON,
                                            IDLE_SECONDS)["play"])
                clear(folder, keep_store=True)
                slow["stored"].append(measure(stack, client, CLIENT, HOME_COUNTER, log, FEATURED_PLAY_BUTTON,
                                              IDLE_SECONDS)["play"])
                slow["bare"].append(bare_cold_play()["bare cold play"]["play"])
    except PortTaken as error:
        sys.exit(f"appbench: {error}")

    clear(folder)
    report(args.rounds, runs)
    report_split(runs)
    if args.slow_kbps:
        report_slow_link(args.rounds, args.slow_kbps, slow["idle"], slow["stored"], slow["bare"])

if __name__ == "__main__":
    main()
