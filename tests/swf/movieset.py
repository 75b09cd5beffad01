#!/usr/bin/env python3
"""Writes the project's own SWF set into a folder: the movies the player tests
play, the demo's animations and the shapes of real cartoons and games, each
with a trace of every frame of every timeline (makeswf.with_frame_traces), so
that what a movie prints shows the frames in the order they ran.

Prints one line per movie: its name, its file and whether the player's
rewriter adds its script to it ("rewritten") or leaves it as it came
("unchanged"), separated by tabs.

Usage: movieset.py FOLDER
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "demo"))
import makeswf  # noqa: E402
import movies  # noqa: E402

COLOURS = [(230, 40, 40), (40, 200, 40), (40, 40, 230), (230, 230, 40), (40, 230, 230)]


def movie_set():
    """(name, movie, rewritten) for each movie of the set."""
    make = makeswf.make_swf
    moving = dict(frames=10, fps=20, report_frames=True)
    ten = dict(frames=10, fps=10, report_frames=True)
    # Flash 5 and older, and ActionScript 3, stay as they came.
    yield "plain", make(**moving), True
    yield "compressed", make(**moving, compressed=True), True
    yield "long", make(frames=200, fps=20, report_frames=True), True
    yield "one frame", make(frames=1, report_frames=True), True
    yield "child", make(**moving, report_command="child"), True
    yield "colours", make(**ten, colors=COLOURS), True
    yield "loop", make(**ten), True
    yield "stop at end", make(**ten, stop_at_end=True), True
    yield "file attributes", make(**ten, actionscript=2), True
    yield "Flash 6", make(**ten, version=6), True
    yield "Flash 5", make(**ten, version=5), False
    yield "ActionScript 3", make(**ten, actionscript=3, version=9), False
    for variant in range(len(movies.PALETTES)):
        yield f"demo {variant}", movies.animation(variant, 48, sound=variant == 0), True
    yield "holding", makeswf.holding_movie(frames=20, fps=20), True
    yield "holding, Flash 6, compressed", makeswf.holding_movie(frames=20, fps=20, version=6, compressed=True), True
    # Loaded after a few rounds, so that the first frames show what comes after.
    yield "preloader", makeswf.preloader_movie(frames=20, fps=20, wait=4), True
    yield "preloader, then the cartoon", makeswf.preloader_movie(frames=20, fps=20, then_holds=False, wait=4), True
    yield "game", makeswf.game_movie(frames=30, fps=20, play_frames=10), True
    for version in (6, 7, 8):
        yield f"enumerates, Flash {version}", makeswf.enumerating_movie(version=version), True


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data, rewritten in movie_set():
        file = re.sub(r"[^a-z0-9]+", "-", name.lower()) + ".swf"
        with open(os.path.join(folder, file), "wb") as f:
            f.write(makeswf.with_frame_traces(data))
        print(f"{name}\t{file}\t{'rewritten' if rewritten else 'unchanged'}")


if __name__ == "__main__":
    main()
