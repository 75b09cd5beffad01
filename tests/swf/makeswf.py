#!/usr/bin/env python3
"""Writes small SWF movies: coloured rectangles moving across the stage.

Used by the player tests (frame stepping, compressed and uncompressed files,
frame reports through FSCommand) and by the demo for its animations.

Besides, movies shaped like real cartoons and games (SHAPES): a loader whose
main timeline holds on frame 2 while a clip plays, preloaders, a game that
jumps to its last frame, a movie that lists what _global and _level0 hold;
their scripts trace() what they do.

As a module:  make_swf(frames=10, colors=[(255, 0, 0)], report_frames=True)
              holding_movie(frames=60), with_frame_traces(movie)
As a program: makeswf.py out.swf --frames 10 --colors ff0000,00ff00 --compressed
              makeswf.py out.swf --shape preloader --frames 60
"""

import argparse
import functools
import struct
import zlib

TWIPS = 20


class BitWriter:
    """Packs SWF bit fields, most significant bit first."""

    def __init__(self):
        self.bits = []

    def ub(self, nbits, value):
        for i in reversed(range(nbits)):
            self.bits.append((value >> i) & 1)

    def sb(self, nbits, value):
        self.ub(nbits, value & ((1 << nbits) - 1))

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


def signed_bits(*values):
    """Bits needed to hold every value as a signed field."""
    return max(max(abs(v) for v in values).bit_length() + 1, 2)


def rect(xmin, xmax, ymin, ymax):
    nbits = signed_bits(xmin, xmax, ymin, ymax)
    w = BitWriter()
    w.ub(5, nbits)
    for v in (xmin, xmax, ymin, ymax):
        w.sb(nbits, v)
    return w.bytes()


def matrix(tx, ty):
    w = BitWriter()
    w.ub(1, 0)  # no scale
    w.ub(1, 0)  # no rotation
    nbits = signed_bits(tx, ty)
    w.ub(5, nbits)
    w.sb(nbits, tx)
    w.sb(nbits, ty)
    return w.bytes()


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def rgb(color):
    return bytes(color)


def define_shape(shape_id, width, height, color):
    """DefineShape: a filled rectangle with its top-left corner at the origin."""
    body = struct.pack("<H", shape_id) + rect(0, width, 0, height)
    body += b"\x01" + b"\x00" + rgb(color)  # one solid fill style
    body += b"\x00"  # no line styles
    w = BitWriter()
    w.ub(4, 1)  # fill index bits
    w.ub(4, 0)  # line index bits
    # Style change: move to the origin, fill style 1.
    w.ub(1, 0)
    w.ub(5, 0b00101)  # new styles 0, line 0, fill1 1, fill0 0, move 1
    w.ub(5, 1)
    w.sb(1, 0)
    w.sb(1, 0)
    w.ub(1, 1)
    for dx, dy in ((width, 0), (0, height), (-width, 0), (0, -height)):
        nbits = signed_bits(dx, dy)
        w.ub(1, 1)  # edge
        w.ub(1, 1)  # straight
        w.ub(4, nbits - 2)
        w.ub(1, 1)  # general line
        w.sb(nbits, dx)
        w.sb(nbits, dy)
    w.ub(6, 0)  # end of shape
    return tag(2, body + w.bytes())


def place(depth, x, y, shape_id=None, move=False):
    """PlaceObject2 at (x, y) twips; a shape id replaces what the depth shows."""
    flags = 0x04 | (0x02 if shape_id is not None else 0) | (0x01 if move else 0)
    body = struct.pack("<BH", flags, depth)
    if shape_id is not None:
        body += struct.pack("<H", shape_id)
    return tag(26, body + matrix(x, y))


def get_url(url, target):
    """DoAction with one getURL(url, target)."""
    payload = url.encode() + b"\0" + target.encode() + b"\0"
    return tag(12, b"\x83" + struct.pack("<H", len(payload)) + payload + b"\0")


def file_attributes(actionscript3):
    """FileAttributes, the first tag of a movie that has it."""
    return tag(69, struct.pack("<I", 0x08 if actionscript3 else 0))


def stop():
    """DoAction with stop()."""
    return tag(12, b"\x07\0")


def level0_variable():
    """DoAction with _root["_level0"] = 50: a root variable named like the main timeline."""
    return do_action(set_member(get_variable("_root"), "_level0", 50))


def fscommand(command, args):
    """What fscommand(command, args) compiles to."""
    return get_url("FSCommand:" + command, args)


def page_script(code):
    """DoAction with fscommand("called", flash.external.ExternalInterface.call("eval", code)):
    asks the page to run code, then tells it what the call answered."""
    interface = get_member(get_member(get_variable("flash"), "external"), "ExternalInterface")
    return do_action(push("FSCommand:called"), call_method(interface, "call", "eval", code), GET_URL2)


def make_swf(frames=10, width=320, height=240, fps=12, background=(32, 32, 48),
             colors=((230, 40, 40),), report_frames=False, report_command="frame", load_movie=None,
             compressed=False, version=8, actionscript=None, stop_at_end=False, shadow_level0=False,
             links=(), script=None):
    """Returns the bytes of a movie of `frames` frames.

    One rectangle, a quarter of the stage wide, moves from the left edge to
    the right edge, one step per frame; frame i shows colour i modulo the
    number of colours. With report_frames, frame n sends
    FSCommand(report_command, n). With load_movie, frame 1 loads that
    address into level 1, as loadMovieNum(load_movie, 1) does. With
    actionscript 2 or 3, the movie starts with FileAttributes saying which
    (an ActionScript 3 movie carries no code). With stop_at_end, the last
    frame halts the movie. With shadow_level0, frame 1 sets a variable
    named _level0 on the main timeline. links holds (frame, url, target)
    triples: frame n calls getURL(url, target), an empty target meaning none.
    With script, frame 1 asks the page to run that JavaScript through
    ExternalInterface.call("eval", script), then sends FSCommand("called")
    with what the call answered.
    """
    if frames < 1:
        raise ValueError("a movie has at least one frame")
    box_w, box_h = width * TWIPS // 4, height * TWIPS // 4
    stage_w, stage_h = width * TWIPS, height * TWIPS
    y = (stage_h - box_h) // 2
    body = rect(0, stage_w, 0, stage_h) + struct.pack("<HH", round(fps * 256), frames)
    if actionscript:
        body += file_attributes(actionscript == 3)
    body += tag(9, rgb(background))
    for i, color in enumerate(colors):
        body += define_shape(i + 1, box_w, box_h, color)
    for frame in range(frames):
        x = (stage_w - box_w) * frame // max(frames - 1, 1)
        shape = frame % len(colors) + 1
        changes_shape = frame == 0 or len(colors) > 1
        body += place(1, x, y, shape if changes_shape else None, move=frame > 0)
        if shadow_level0 and frame == 0:
            body += level0_variable()
        if load_movie and frame == 0:
            body += get_url(load_movie, "_level1")
        if script and frame == 0:
            body += page_script(script)
        if report_frames:
            body += fscommand(report_command, str(frame + 1))
        for link_frame, url, target in links:
            if link_frame == frame + 1:
                body += get_url(url, target)
        if stop_at_end and frame == frames - 1:
            body += stop()
        body += tag(1)
    body += tag(0)
    return swf_file(body, version, compressed)


def swf_file(body, version=8, compressed=False):
    """The file around a body that starts with the stage rectangle and ends with End."""
    length = 8 + len(body)
    if compressed:
        return b"CWS" + bytes([version]) + struct.pack("<I", length) + zlib.compress(body)
    return b"FWS" + bytes([version]) + struct.pack("<I", length) + body


# ActionScript 1/2 bytecode (AVM1) for the frame scripts of the shapes below:
# each function gives the bytes of one action or a short run of them.

class Register(int):
    """A register's value, as a Push operand."""


UNDEFINED = object()
STOP, PLAY, NOT, LESS, EQUALS, ADD, TYPEOF, INCREMENT = (bytes([code]) for code in
                                                         (0x07, 0x06, 0x12, 0x48, 0x49, 0x47, 0x44, 0x50))
# GetURL2 with no method: the URL and target it takes from the stack.
GET_URL2 = struct.pack("<BHB", 0x9A, 1, 0)
# GetProperty indexes.
CURRENT_FRAME, TARGET = 4, 11


def action(code, payload=b""):
    """One action record; the codes from 0x80 carry a length and a payload."""
    if code < 0x80:
        return bytes([code])
    return struct.pack("<BH", code, len(payload)) + payload


def push(*values):
    """Push: strings, integers, booleans, None (null), UNDEFINED and Register(n)."""
    payload = b""
    for value in values:
        if value is None:
            payload += b"\x02"
        elif value is UNDEFINED:
            payload += b"\x03"
        elif isinstance(value, bool):
            payload += b"\x05" + bytes([value])
        elif isinstance(value, Register):
            payload += b"\x04" + bytes([value])
        elif isinstance(value, int):
            payload += b"\x07" + struct.pack("<i", value)
        else:
            payload += b"\x00" + value.encode() + b"\0"
    return action(0x96, payload)


def operand(value):
    """Actions that push value: a literal, or already actions (bytes)."""
    return value if isinstance(value, bytes) else push(value)


def get_variable(name):
    return push(name) + action(0x1C)


def set_variable(name, value):
    return push(name) + operand(value) + action(0x1D)


def get_member(obj, name):
    return obj + operand(name) + action(0x4E)


def set_member(obj, name, value):
    return obj + push(name) + operand(value) + action(0x4F)


def get_property(index):
    """A property of the timeline the script belongs to."""
    return push("", index) + action(0x22)


def call_method(obj, name, *args):
    return b"".join(operand(a) for a in reversed(args)) + push(len(args)) + obj + push(name) + action(0x52)


def less(a, b):
    return operand(a) + operand(b) + LESS


def trace(*parts):
    """trace() of the parts joined, each a literal or actions."""
    code = operand(parts[0])
    for part in parts[1:]:
        code += operand(part) + ADD
    return code + action(0x26)


def goto_and_play(frame):
    return action(0x81, struct.pack("<H", frame - 1)) + PLAY


def unless(condition, then):
    """Runs `then` when `condition` leaves a false value."""
    return condition + action(0x9D, struct.pack("<h", len(then))) + then


def when(condition, then):
    return unless(condition + NOT, then)


def for_in(names, body):
    """for..in over the names that `names` (Enumerate or Enumerate2) leaves
    above a null; `body` finds each name in register 0."""
    test = action(0x87, b"\0") + push(None) + EQUALS
    back = len(test) + 5 + len(body) + 5
    return (names + test + action(0x9D, struct.pack("<h", len(body) + 5)) + body
            + action(0x99, struct.pack("<h", -back)))


def list_members(label, obj, names):
    """Traces the label, then "  name: type" for each name for..in finds."""
    member = Register(0)
    return trace(label) + for_in(names, trace("  ", push(member), ": ", get_member(obj, member) + TYPEOF))


def members_of(obj):
    """What for..in walks: an object's member names, as Enumerate2 gives them."""
    return obj + action(0x55)


def members_at(path):
    """What for..in walks: the member names of the object a path names, as Enumerate gives them."""
    return push(path) + action(0x46)


# Tags for movies shaped like real cartoons and games.

def do_action(*actions):
    return tag(12, b"".join(actions) + b"\0")


def do_init_action(sprite_id, *actions):
    """Actions that run once, before the frame's own, when the clip is first met."""
    return tag(59, struct.pack("<H", sprite_id) + b"".join(actions) + b"\0")


def export_assets(character_id, name):
    return tag(56, struct.pack("<HH", 1, character_id) + name.encode() + b"\0")


def define_sprite(sprite_id, frames):
    """A clip with its own timeline: `frames` holds each frame's tags, without ShowFrame."""
    tags = b"".join(frame + tag(1) for frame in frames) + tag(0)
    return tag(39, struct.pack("<HH", sprite_id, len(frames)) + tags)


def place_named(depth, character_id, name, x, y):
    """PlaceObject2 of a character as an instance with a name."""
    flags = 0x20 | 0x04 | 0x02
    return tag(26, struct.pack("<BHH", flags, depth, character_id) + matrix(x, y) + name.encode() + b"\0")


WIDTH, HEIGHT = 320 * TWIPS, 240 * TWIPS
BOX = (WIDTH // 4, HEIGHT // 4)


def stage(frames, fps):
    """The body's start: stage rectangle, frame rate and count, background, the box (shape 1)."""
    return (rect(0, WIDTH, 0, HEIGHT) + struct.pack("<HH", round(fps * 256), frames)
            + tag(9, rgb((32, 32, 48))) + define_shape(1, *BOX, (230, 40, 40)))


def moving_box(frame, frames, depth=1):
    """The box in frame `frame` (from 0) of a timeline that moves it across the stage in `frames` frames."""
    x = (WIDTH - BOX[0]) * frame // max(frames - 1, 1)
    return place(depth, x, (HEIGHT - BOX[1]) // 2, 1 if frame == 0 else None, move=frame > 0)


def cartoon_clip(sprite_id, name, frames):
    """A clip that plays the cartoon: the box crossing the stage in `frames`
    frames, halting at its end, exported under `name` with an init action.
    Each of its scripts traces."""
    timeline = []
    for frame in range(frames):
        tags = moving_box(frame, frames)
        if frame == 0:
            tags += do_action(trace(name + ": starts"))
        if frame == frames - 1:
            tags += do_action(trace(name + ": ends"), STOP)
        timeline.append(tags)
    return (define_sprite(sprite_id, timeline) + export_assets(sprite_id, name)
            + do_init_action(sprite_id, trace(name + ": init")))


def holding_movie(frames=60, fps=12, version=8, compressed=False):
    """A loader's shape: a main timeline of two frames that holds on frame 2
    with stop() while a clip plays the cartoon of `frames` frames."""
    body = stage(2, fps) + cartoon_clip(2, "cartoon", frames) + place_named(1, 2, "cartoon", 0, 0)
    body += do_action(trace("main: frame 1")) + tag(1)
    body += do_action(trace("main: holds on frame 2"), STOP) + tag(1)
    return swf_file(body + tag(0), version, compressed)


def preloader_movie(frames=60, fps=12, version=8, compressed=False, then_holds=True, wait=40):
    """A preloader: frames 1 and 2 loop until the movie is loaded and frame 1
    has run `wait` times, then it goes on to frame 3. With then_holds, frame 3
    holds while a clip plays the cartoon of `frames` frames (the main timeline
    has 3 frames); otherwise the main timeline plays the cartoon from frame 3
    and stops at its end (2 + `frames` frames)."""
    ticks = "loadTicks"
    this = get_variable("this")
    loaded = unless(less(get_variable(ticks), wait),
                    unless(less(call_method(this, "getBytesLoaded"), call_method(this, "getBytesTotal")),
                           goto_and_play(3)))
    body = stage(3 if then_holds else 2 + frames, fps)
    body += do_action(when(get_variable(ticks) + push(UNDEFINED) + EQUALS, set_variable(ticks, 0)),
                      set_variable(ticks, get_variable(ticks) + INCREMENT),
                      trace("preloader: loading ", get_variable(ticks)), loaded) + tag(1)
    body += do_action(goto_and_play(1)) + tag(1)
    if then_holds:
        body += cartoon_clip(2, "cartoon", frames) + place_named(1, 2, "cartoon", 0, 0)
        body += do_action(trace("preloader: loaded, holds on frame 3"), STOP) + tag(1)
    else:
        for frame in range(frames):
            body += moving_box(frame, frames)
            if frame == 0:
                body += do_action(trace("preloader: loaded"))
            if frame == frames - 1:
                body += do_action(trace("main: ends"), STOP)
            body += tag(1)
    return swf_file(body + tag(0), version, compressed)


def game_movie(frames=60, fps=12, version=8, compressed=False, play_frames=40):
    """A game's shape: the main timeline halts on frame 1 (its menu) while a
    clip plays the game for `play_frames` frames, which then sends the main
    timeline to its last frame (game over), `frames` frames on."""
    game_over = (push(frames, 1) + get_variable("_parent") + push("gotoAndStop") + action(0x52)
                 + action(0x17))
    timeline = [moving_box(frame, play_frames) for frame in range(play_frames)]
    timeline[-1] += do_action(trace("game: over"), game_over, STOP)
    body = stage(frames, fps) + define_sprite(2, timeline) + place_named(2, 2, "game", 0, 0)
    body += do_action(trace("game: menu"), STOP) + tag(1)
    for frame in range(1, frames):
        if frame == frames - 1:
            body += do_action(trace("main: game over"), STOP)
        body += tag(1)
    return swf_file(body + tag(0), version, compressed)


def enumerating_movie(frames=3, fps=12, version=8, compressed=False):
    """A movie that sets a few names of its own on _global and its main
    timeline, then traces every name for..in finds on both: in frame 1 as
    Enumerate2 over the objects, in frame 2 as Enumerate over their paths.
    Frame 1 also traces the type of `flash` (hidden from movies before
    Flash 8). It stops on its last frame (at least 2)."""
    frames = max(frames, 2)
    global_, root = get_variable("_global"), get_variable("_level0")
    body = stage(frames, fps)
    body += do_action(set_member(global_, "movieGlobal", "set in frame 1"),
                      set_variable("movieTitle", "shapes"), set_variable("movieCount", 3),
                      list_members("_global holds:", global_, members_of(global_)),
                      list_members("_level0 holds:", root, members_of(root)),
                      trace("flash is ", get_variable("flash") + TYPEOF)) + tag(1)
    for frame in range(1, frames):
        if frame == 1:
            body += do_action(list_members("by path, _global holds:", global_, members_at("_global")),
                              list_members("by path, _level0 holds:", root, members_at("_level0")))
        if frame == frames - 1:
            body += do_action(STOP)
        body += tag(1)
    return swf_file(body + tag(0), version, compressed)


SHAPES = {
    "holding": holding_movie,
    "preloader": preloader_movie,
    "preloader-cartoon": functools.partial(preloader_movie, then_holds=False),
    "enumerate": enumerating_movie,
    "game": game_movie,
}


def read_tags(data):
    """(code, tag bytes) for each tag of a run of tags, headers kept as they were."""
    at = 0
    while at + 2 <= len(data):
        word, = struct.unpack_from("<H", data, at)
        length, head = word & 0x3F, 2
        if length == 0x3F:
            length, = struct.unpack_from("<I", data, at + 2)
            head = 6
        yield word >> 6, data[at:at + head], data[at + head:at + head + length]
        at += head + length


def traced_frames(data):
    """A run of tags with a trace before each ShowFrame, clips' own included."""
    marker = do_action(trace("frame ", get_property(TARGET), " ", get_property(CURRENT_FRAME)))
    out = b""
    for code, head, body in read_tags(data):
        if code == 39:
            out += tag(39, body[:4] + traced_frames(body[4:]))
            continue
        if code == 1:
            out += marker
        out += head + body
    return out


def with_frame_traces(data):
    """The movie with "frame <_target> <n>" traced as each frame of each of
    its timelines runs, after that frame's own scripts: its output then shows
    the frames in the order they ran."""
    compressed = data[:3] == b"CWS"
    body = zlib.decompress(data[8:]) if compressed else data[8:]
    start = (5 + 4 * (body[0] >> 3) + 7) // 8 + 4
    return swf_file(body[:start] + traced_frames(body[start:]), data[3], compressed)


def parse_color(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--frames", type=int, default=10)
    parser.add_argument("--size", default="320x240", help="stage size in pixels, WxH")
    parser.add_argument("--fps", type=float, default=12)
    parser.add_argument("--background", type=parse_color, default=(32, 32, 48))
    parser.add_argument("--colors", default="e62828", help="comma-separated RRGGBB colours, one per frame in turn")
    parser.add_argument("--report-frames", action="store_true", help='send FSCommand("frame", n) in frame n')
    parser.add_argument("--report-command", default="frame", help="the FSCommand that reports frames")
    parser.add_argument("--load", help="an address that frame 1 loads into level 1")
    parser.add_argument("--compressed", action="store_true", help="zlib-compressed (CWS)")
    parser.add_argument("--version", type=int, default=8, help="the SWF version")
    parser.add_argument("--actionscript", type=int, choices=(2, 3),
                        help="start with FileAttributes for ActionScript 2 or 3")
    parser.add_argument("--stop-at-end", action="store_true", help="stop() in the last frame")
    parser.add_argument("--shadow-level0", action="store_true", help='_root["_level0"] = 50 in frame 1')
    parser.add_argument("--shape", choices=sorted(SHAPES),
                        help="a movie shaped like a loader, a preloader or one that lists _global and _level0; "
                             "--frames gives its cartoon's length, --size and --colors do not apply")
    parser.add_argument("--get-url", nargs=3, action="append", default=[], metavar=("FRAME", "URL", "TARGET"),
                        help='getURL(URL, TARGET) in frame FRAME; an empty TARGET for none')
    parser.add_argument("--script", help='JavaScript that frame 1 asks the page to run through ExternalInterface, '
                             'then FSCommand("called", its answer)')
    args = parser.parse_args()
    if args.shape:
        data = SHAPES[args.shape](frames=args.frames, fps=args.fps, version=args.version, compressed=args.compressed)
        with open(args.output, "wb") as f:
            f.write(data)
        return
    width, height = (int(v) for v in args.size.lower().split("x"))
    data = make_swf(frames=args.frames, width=width, height=height, fps=args.fps,
                    background=args.background, colors=[parse_color(c) for c in args.colors.split(",")],
                    report_frames=args.report_frames, report_command=args.report_command,
                    load_movie=args.load, compressed=args.compressed, version=args.version,
                    actionscript=args.actionscript, stop_at_end=args.stop_at_end,
                    shadow_level0=args.shadow_level0,
                    links=[(int(frame), url, target) for frame, url, target in args.get_url],
                    script=args.script)
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
