#!/usr/bin/env python3
"""One copy at a time, with the real client in a private X server.

Ten copies started at once: one stays with one main window, the nine others
hand "show" over to it and exit 0. A copy started while the first one is
closing (its history saved, its shutdown held up) comes up with a window of its
own; so does one started after the running copy was killed. The lock and the
socket live in the user's runtime folder (a private one here).
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from stack import wait_until  # noqa: E402

MAIN_CAPTION = "Zirrabee儿歌大全"
STARTS = 10
SHOWN = "show request: window shown"


class Session:
    def __init__(self, exe, work):
        self.exe, self.work = exe, work
        self.runtime = os.path.join(work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.processes = []
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1400x900x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime,
                        QT_LOGGING_RULES="qt.webenginecontext.info=false;js.*=false;zirrabee.instance.info=true")

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                os.kill(process.pid, signal.SIGCONT)
                process.kill()
                process.wait()
        self.xvfb.terminate()
        self.xvfb.wait()

    def start(self, name):
        log = open(os.path.join(self.work, name + ".log"), "w")
        process = subprocess.Popen([self.exe], env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        process.log = log.name
        self.processes.append(process)
        return process

    def windows(self, process=None):
        selector = ["--pid", str(process.pid)] if process else []
        return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", *selector, "--name", MAIN_CAPTION],
                              env=self.env, capture_output=True, text=True).stdout.split()

    def lock_files(self):
        return [name for name in os.listdir(self.runtime) if name.endswith(".lock")]


def log_of(process):
    with open(process.log, encoding="utf-8", errors="replace") as f:
        return f.read()


def expect(condition, message, *processes):
    if not condition:
        for process in processes:
            print(f"--- log of {process.pid} ---\n{log_of(process)}")
        raise AssertionError(message)


def close_normally(session, process):
    process.terminate()
    code = process.wait(60)
    expect(code == 0, f"copy {process.pid} closed with {code}", process)


def starts_at_once(session):
    started = time.monotonic()
    copies = [session.start(f"start{i}") for i in range(STARTS)]
    wait_until(lambda: sum(c.poll() is not None for c in copies) >= STARTS - 1, 90,
               f"{STARTS - 1} of the {STARTS} copies to leave")
    left = [c for c in copies if c.poll() is not None]
    running = [c for c in copies if c.poll() is None]
    expect(len(running) == 1, f"{len(running)} copies run", *copies)
    first = running[0]
    codes = [c.returncode for c in left]
    expect(codes == [0] * (STARTS - 1), f"the later copies exited with {codes}", *left)
    wait_until(lambda: session.windows(first), 60, "the first copy's main window")
    shown = log_of(first).count(SHOWN)
    expect(shown == STARTS - 1, f"the first copy showed its window for {shown} later starts", first)
    expect(len(session.windows()) == 1, f"main windows: {session.windows()}", *copies)
    expect(len(session.lock_files()) == 1, f"lock files in the runtime folder: {os.listdir(session.runtime)}")
    print(f"singlecopy: {STARTS} starts at once: one copy with one window, {STARTS - 1} handed over and left "
          f"with 0, all in {time.monotonic() - started:.1f} s")
    return first


def start_during_close(session, first):
    """The first copy is asked to close and frozen once it has let go of the lock, the way a slow
    shutdown holds it; a start then must not hand over to it."""
    first.terminate()
    wait_until(lambda: not session.lock_files() or first.poll() is not None, 60, "the first copy to let go")
    if first.poll() is None:
        os.kill(first.pid, signal.SIGSTOP)
    held = first.poll() is None
    started = time.monotonic()
    later = session.start("during-close")
    wait_until(lambda: session.windows(later) or later.poll() is not None, 60, "a window of the new copy")
    expect(later.poll() is None and session.windows(later),
           f"the copy started during the close left with {later.returncode} and showed nothing", later, first)
    shown_after = time.monotonic() - started
    if held:
        os.kill(first.pid, signal.SIGCONT)
    code = first.wait(60)
    expect(code == 0, f"the closing copy exited with {code}", first)
    print(f"singlecopy: a start during the close ({'held' if held else 'already gone'}) "
          f"showed its own window after {shown_after:.1f} s")
    return later


def start_after_kill(session, running):
    running.kill()
    running.wait()
    expect(session.lock_files(), "a killed copy left no lock file to test with")
    later = session.start("after-kill")
    wait_until(lambda: session.windows(later) or later.poll() is not None, 60, "a window of the new copy")
    expect(later.poll() is None, f"the copy started after a kill left with {later.returncode}", later)
    close_normally(session, later)
    expect(not session.lock_files() and not os.listdir(session.runtime),
           f"left in the runtime folder: {os.listdir(session.runtime)}")
    print("singlecopy: a start after a killed copy took over its stale lock and showed its window")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        session = Session(args.exe, work)
        try:
            first = starts_at_once(session)
            later = start_during_close(session, first)
            start_after_kill(session, later)
        finally:
            session.close()


if __name__ == "__main__":
    main()
