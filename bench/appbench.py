#!/usr/bin/env python3
"""The whole client against bare pages, measured from outside in one run.

  start-up   process start to the main window shown with the home page loaded,
             against a bare web view (bench_minibrowser) loading the same page;
  play       click on a play link to the movie's first frame, against a click
             on a link to a bare Ruffle page showing the same movie; the client
             once with nothing kept and once with the movie in its store (the
             site asked only whether it changed);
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
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo"))
import movies  # noqa: E402
from stack import PortTaken, Stack, stack_arguments, wait_until  # noqa: E402

HOME_COUNTER = r"/count\.gif\?page=%2F&t=\d+"
START_COUNTER = r"/count\.gif\?page=start"
FRAME_COUNTER = r".*count\.gif\?frame=1"
# The home page's featured cartoon and where its play button lies in the main window.
FEATURED_MOVIE = "d/file/donghuapian/20001.swf"
FEATURED_PLAY_BUTTON = (445, 389)
SETTLE_SECONDS = 2
# A real cartoon's size, for the slow link.
SLOW_LINK_MOVIE_BYTES = 2 * 1024 * 1024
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
    b = spread(bare)
    for name, runs in [("play: click once idle, nothing kept", idle), ("play from the store: click once idle", stored)]:
        c = spread(runs)
        cells = [f"{m:5.0f} ms ({lo:.0f}-{hi:.0f})" for m, lo, hi in (c, b)]
        print(f"  {name:37} {cells[0]:>21} {cells[1]:>21} {c[0] / b[0]:6.2f}")


def report(rounds, client, idle, stored, bare):
    """Prints the client's figures against the bare pages'; each is a list of (start-up, play, memory),
    client's with a click right after start-up, idle's with a click once the client is idle, stored's
    the same with the movie in the store."""
    print(f"Client against bare pages, {rounds} runs each, median (min-max):")
    print(f"  {'':37} {'client':>21} {'bare':>21} {'ratio':>6}  goal")
    for name, runs, i, unit, goal in [("start-up to home page loaded", client, 0, "ms", 1.1),
                                      ("play: click once idle, to 1st frame", idle, 1, "ms", 0.5),
                                      ("play from the store: click once idle", stored, 1, "ms", 0.4),
                                      ("play: click at once, to 1st frame", client, 1, "ms", 1.2),
                                      ("peak memory with the movie", idle, 2, "MB", 1.3)]:
        c, b = spread(f[i] for f in runs), spread(f[i] for f in bare)
        cells = [f"{m:5.0f} {unit} ({lo:.0f}-{hi:.0f})" for m, lo, hi in (c, b)]
        print(f"  {name:37} {cells[0]:>21} {cells[1]:>21} {c[0] / b[0]:6.2f}  <= {goal}")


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


def measure(stack, command, window_name, page_counter, log, click=None, click_after=0.5):
    """Start-up of one fresh process; with a click, made click_after seconds after the
    home page has loaded, also click-to-first-frame and peak memory."""
    started = time.monotonic()
    process = stack.launch(command, log)
    try:
        window = shown(stack, window_name)
        window_time = time.monotonic()
        page_time, _ = stack.wait_for_request(page_counter, 60, after=started)
        startup = max(window_time, page_time) - started
        if click is None:
            return startup * 1000, None, None
        # At least let the first page draw before clicking on it.
        time.sleep(click_after)
        x, y, _, _ = stack.geometry(window)
        clicked = time.monotonic()
        stack.click(x + click[0], y + click[1])
        frame_time, _ = stack.wait_for_request(FRAME_COUNTER, 60, after=clicked)
        time.sleep(SETTLE_SECONDS)
        return startup * 1000, (frame_time - clicked) * 1000, peak_memory_mb(process.pid)
    finally:
        process.terminate()
        process.wait(30)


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

            figures = {"client": [], "idle": [], "stored": [], "bare": []}
            for _ in range(args.rounds):
                clear(folder)
                figures["client"].append(measure(stack, [args.exe], "Zirrabee儿歌大全", HOME_COUNTER, log,
                                                 FEATURED_PLAY_BUTTON))
                clear(folder)
                figures["idle"].append(measure(stack, [args.exe], "Zirrabee儿歌大全", HOME_COUNTER, log,
                                               FEATURED_PLAY_BUTTON, IDLE_SECONDS))
                # The movie the idle run kept.
                clear(folder, keep_store=True)
                figures["stored"].append(measure(stack, [args.exe], "Zirrabee儿歌大全", HOME_COUNTER, log,
                                                 FEATURED_PLAY_BUTTON, IDLE_SECONDS))
                bare_startup, *_ = measure(stack, [args.minibrowser, args.site_root.rstrip("/")], "minibrowser",
                                           HOME_COUNTER, log)
                _, bare_play, bare_memory = measure(stack, [args.minibrowser, args.site_root + "start.html"],
                                                    "minibrowser", START_COUNTER, log, (300, 300))
                figures["bare"].append((bare_startup, bare_play, bare_memory))

            slow = {"idle": [], "stored": [], "bare": []}
            if args.slow_kbps:
                with open(os.path.join(site, FEATURED_MOVIE), "wb") as f:
                    f.write(movies.animation(1, 120, load_movie="count.gif?frame=1", padding=SLOW_LINK_MOVIE_BYTES))
                stack.stop_site()
                stack.start_site("--movie-kbps", str(args.slow_kbps))
            for _ in range(args.rounds if args.slow_kbps else 0):
                clear(folder)
                slow["idle"].append(measure(stack, [args.exe], "Zirrabee儿歌大全", HOME_COUNTER, log,
                                            FEATURED_PLAY_BUTTON, IDLE_SECONDS)[1])
                clear(folder, keep_store=True)
                slow["stored"].append(measure(stack, [args.exe], "Zirrabee儿歌大全", HOME_COUNTER, log,
                                              FEATURED_PLAY_BUTTON, IDLE_SECONDS)[1])
                slow["bare"].append(measure(stack, [args.minibrowser, args.site_root + "start.html"],
                                            "minibrowser", START_COUNTER, log, (300, 300))[1])
    except PortTaken as error:
        sys.exit(f"appbench: {error}")

    clear(folder)
    report(args.rounds, figures["client"], figures["idle"], figures["stored"], figures["bare"])
    if args.slow_kbps:
        report_slow_link(args.rounds, args.slow_kbps, slow["idle"], slow["stored"], slow["bare"])

if __name__ == "__main__":
    main()
