#!/usr/bin/env python3
"""What a screen reader reads of the main window, over the real accessibility bus.

Run in tests/support/atspi-session (a private X server, session bus and AT-SPI bus): starts
a11ywindow (both windows on the test doubles, a filled history and a playlist of 100,000
titles), and walks its accessible tree with pyatspi as a screen reader does: the category
tree's groups and categories, the rows of both lists (row 99,999 of the playlist read at
once, not by walking the rows before it), which row is selected, and a name and a
description on every button of both windows.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from stack import wait_until  # noqa: E402

PLAYLIST_ROWS = 100000
HISTORY_ROWS = 2000
SELECTED_ROW = 5
# Reading one row by its number takes milliseconds; a walk to it row by row would not fit.
ONE_ROW_SECONDS = 1.0
GROUPS = ["听儿歌", "儿童故事", "学知识", "儿童游戏"]
CATEGORIES = ["中文儿歌", "童谣", "三国演义", "快乐绘本", "益智游戏"]
BUTTON_ROLES = {"push button", "toggle button", "check box", "push button menu"}
# Qt names the tab bars' own scroll buttons.
QT_SCROLL_BUTTONS = {"Scroll Left", "Scroll Right"}


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def walk(node, found):
    """Every object under node; a list's rows are left to the checks that read them by number."""
    for child in children(node):
        if child is None:
            continue
        found.append(child)
        if child.getRoleName() != "list":
            walk(child, found)
    return found


def find(objects, role, name):
    matches = [o for o in objects if o.getRoleName() == role and o.name == name]
    if len(matches) != 1:
        raise AssertionError(f"expected one {role} named {name!r}, found {len(matches)}")
    return matches[0]


def check_list(objects, name, rows, title, selected=None):
    import pyatspi
    view = find(objects, "list", name)
    if view.childCount != rows:
        raise AssertionError(f"{name}: {view.childCount} rows, expected {rows}")
    started = time.monotonic()
    last = view.getChildAtIndex(rows - 1)
    took = time.monotonic() - started
    if last.name != title % (rows - 1) or last.getRoleName() != "list item":
        raise AssertionError(f"{name}: last row reads {last.getRoleName()} {last.name!r}")
    if took > ONE_ROW_SECONDS:
        raise AssertionError(f"{name}: reading row {rows - 1} took {took:.2f} s")
    if view.getChildAtIndex(0).name != title % 0:
        raise AssertionError(f"{name}: first row reads {view.getChildAtIndex(0).name!r}")
    if selected is not None:
        states = view.getChildAtIndex(selected).getState()
        if not states.contains(pyatspi.STATE_SELECTED):
            raise AssertionError(f"{name}: row {selected} is not read as selected")
        if view.getChildAtIndex(selected + 1).getState().contains(pyatspi.STATE_SELECTED):
            raise AssertionError(f"{name}: row {selected + 1} is read as selected")
    print(f"{name}: {rows} rows, row {rows - 1} read in {took * 1000:.0f} ms: {last.name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    exe = parser.parse_args().exe

    client = subprocess.Popen([exe], stdout=subprocess.PIPE, text=True)
    try:
        if client.stdout.readline().strip() != "ready":
            raise AssertionError("a11ywindow did not start")

        import pyatspi
        # The application object names the program.
        name = "zirrabee"

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            return next((a for a in children(desktop) if a is not None and a.name == name), None)

        app = wait_until(application, 30, f"{name} on the accessibility bus")
        frames = wait_until(lambda: len(children(app)) >= 2 and children(app), 30, "both windows")
        main_frame = next(f for f in frames if f.name.startswith("Zirrabee儿歌大全"))
        objects = walk(main_frame, [])

        tree = find(objects, "tree", "节目分类")
        cells = [o.name for o in walk(tree, [])]
        missing = [c for c in GROUPS + CATEGORIES if c not in cells]
        if missing:
            raise AssertionError(f"the category tree does not read {missing}; it reads {cells[:40]}")
        print(f"category tree: {len(cells)} objects, groups and categories read")

        check_list(objects, "播放列表", PLAYLIST_ROWS, "播放列表的儿歌 %d", SELECTED_ROW)
        check_list(objects, "已播列表", HISTORY_ROWS, "看过的儿歌 %d")
        for role, label in (("text", "查找节目"), ("page tab", "播放列表"), ("page tab", "已播列表")):
            find(objects, role, label)

        buttons = [o for f in frames for o in walk(f, []) if o.getRoleName() in BUTTON_ROLES]
        unnamed = [f"{b.getRoleName()} in {b.parent.name or b.parent.getRoleName()}" for b in buttons if not b.name]
        if unnamed:
            raise AssertionError(f"buttons without a name: {unnamed}")
        undescribed = [b.name for b in buttons if not b.description and b.name not in QT_SCROLL_BUTTONS]
        if undescribed:
            raise AssertionError(f"buttons without a description: {undescribed}")
        print(f"{len(buttons)} buttons, each named: {', '.join(b.name for b in buttons)}")
    finally:
        if client.poll() is None:
            client.send_signal(signal.SIGTERM)
            try:
                client.wait(10)
            except subprocess.TimeoutExpired:
                client.kill()
                client.wait()


if __name__ == "__main__":
    main()
