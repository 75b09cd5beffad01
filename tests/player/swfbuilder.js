"use strict";

// Builds SWF movies for the rewriter's tests from lists of tags, and checks
// what the rewriter made of one against what it was given.
const assert = require("node:assert/strict");
const zlib = require("node:zlib");

// A tag with its record header; `long` writes the 32-bit length form even
// for a short body, as some authoring tools do.
function tag(code, body = [], { long = false } = {}) {
    const bytes = Uint8Array.from(body);
    if (!long && bytes.length < 0x3f)
        return Uint8Array.from([(code << 6 | bytes.length) & 0xff, code >> 2, ...bytes]);
    const head = new Uint8Array(6);
    const view = new DataView(head.buffer);
    view.setUint16(0, code << 6 | 0x3f, true);
    view.setUint32(2, bytes.length, true);
    return Uint8Array.from([...head, ...bytes]);
}

const text = value => [...Buffer.from(value, "utf8"), 0];
const u16 = value => [value & 0xff, value >> 8 & 0xff];

// ActionScript byte code: stop(), a trace of a string, the end of a list.
const actions = {
    stop: [0x07],
    trace: value => [0x96, ...u16(value.length + 2), 0, ...text(value), 0x26],
    end: [0x00],
};

const tags = {
    end: options => tag(0, [], options),
    showFrame: options => tag(1, [], options),
    backgroundColor: options => tag(9, [32, 32, 48], options),
    doAction: (code = actions.stop, options) => tag(12, [...code, ...actions.end], options),
    protect: options => tag(24, [], options),
    frameLabel: (name, options) => tag(43, text(name), options),
    soundStreamHead: options => tag(45, [0x0e, 0x0e, 0x00, 0x00], options),
    defineSprite: (id, frames, children, options) =>
        tag(39, [...u16(id), ...u16(frames), ...children.flatMap(child => [...child])], options),
    exportAssets: (id, name, options) => tag(56, [...u16(1), ...u16(id), ...text(name)], options),
    doInitAction: (id, code = actions.trace("init"), options) =>
        tag(59, [...u16(id), ...code, ...actions.end], options),
    enableDebugger: options => tag(64, [0, 0, ...text("")], options),
    scriptLimits: options => tag(65, [...u16(256), ...u16(15)], options),
    // Bit 3 says ActionScript 3, bit 4 that Metadata follows.
    fileAttributes: (flags = 0x10, options) => tag(69, [flags, 0, 0, 0], options),
    metadata: options => tag(77, text("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>"), options),
};

// The stage rectangle (0..320 x 0..240 pixels in twips), 12 frames a second.
function movieHeader(frames) {
    const bits = [];
    const push = (count, value) => {
        for (let i = count - 1; i >= 0; --i)
            bits.push(value >> i & 1);
    };
    push(5, 14);
    for (const value of [0, 6400, 0, 4800])
        push(14, value);
    while (bits.length % 8)
        bits.push(0);
    const rect = [];
    for (let i = 0; i < bits.length; i += 8)
        rect.push(parseInt(bits.slice(i, i + 8).join(""), 2));
    return Uint8Array.from([...rect, 0, 12, ...u16(frames)]);
}

function concat(parts) {
    const result = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
        result.set(part, at);
        at += part.length;
    }
    return result;
}

// A movie of `list` (tags); `insertAt` is the index of the tag the script goes
// before, or null when the movie is to stay as it came. Returns the file as
// an ArrayBuffer, its uncompressed body and where in the body the script goes.
function movie(list, { version = 8, compressed = false, declared, insertAt = null, frames = 2 } = {}) {
    const head = movieHeader(frames);
    const body = concat([head, ...list]);
    const length = declared === undefined ? 8 + body.length : declared;
    const header = Uint8Array.from([compressed ? 0x43 : 0x46, 0x57, 0x53, version, 0, 0, 0, 0]);
    new DataView(header.buffer).setUint32(4, length, true);
    const file = concat([header, compressed ? zlib.deflateSync(body) : body]);
    const at = insertAt === null ? null : head.length + list.slice(0, insertAt).reduce((sum, t) => sum + t.length, 0);
    return { buffer: file.buffer, body, at, declared: length, version };
}

// Where a NUL-terminated string that starts at `at` ends, past its NUL.
function stringEnd(bytes, at, to) {
    const nul = bytes.subarray(at, to).indexOf(0);
    assert.ok(nul >= 0, "a string runs past its record at " + at);
    return at + nul + 1;
}

// Sizes of the values a Push record holds, by type; strings are read to their NUL.
const pushSizes = { 1: 4, 2: 0, 3: 0, 4: 1, 5: 1, 6: 8, 7: 4, 8: 1, 9: 2 };

// The record's payload read field by field fills it exactly.
function assertPayload(bytes, code, from, to) {
    let at = from;
    if (code === 0x96) {
        while (at < to) {
            const type = bytes[at++];
            if (type === 0)
                at = stringEnd(bytes, at, to);
            else if (type in pushSizes)
                at += pushSizes[type];
            else
                assert.fail("a Push value of unknown type " + type);
        }
    } else if (code === 0x9b) {
        at = stringEnd(bytes, at, to);
        const count = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        for (let i = 0; i < count; ++i)
            at = stringEnd(bytes, at, to);
        at += 2;
    } else if (code === 0x8e) {
        at = stringEnd(bytes, at, to);
        const count = bytes[at] | bytes[at + 1] << 8;
        at += 5;
        for (let i = 0; i < count; ++i)
            at = stringEnd(bytes, at + 1, to);
        at += 2;
    } else {
        return;
    }
    assert.equal(at, to, `record 0x${code.toString(16)} at ${from - 3} is not filled exactly`);
}

// Walks a list of ActionScript records from `from` to `to`: each record fits
// and holds exactly its fields, every function's code ends on a record
// boundary, and the list ends with ActionEnd at `to`.
function assertActions(bytes, from, to) {
    let at = from;
    const ends = [];
    while (at < to) {
        const code = bytes[at];
        if (code === 0 && at + 1 === to)
            break;
        assert.notEqual(code, 0, "an ActionEnd inside the list at " + at);
        let length = 0;
        if (code >= 0x80) {
            assert.ok(at + 3 <= to, "a record header past the end at " + at);
            length = bytes[at + 1] | bytes[at + 2] << 8;
        }
        const next = at + 1 + (code >= 0x80 ? 2 : 0) + length;
        assert.ok(next <= to, "a record past the end at " + at);
        assertPayload(bytes, code, at + 3, next);
        if (code === 0x9b || code === 0x8e) {
            // DefineFunction(2): the code size is the record's last 16 bits.
            const size = bytes[next - 2] | bytes[next - 1] << 8;
            assert.ok(next + size <= to, "a function's code past the end at " + at);
            ends.push(next + size);
        }
        at = next;
        while (ends.length && ends[ends.length - 1] <= at)
            assert.equal(ends.pop(), at, "a function's code ends inside a record");
    }
    assert.equal(ends.length, 0);
    assert.equal(at + 1, to, "the list does not end with ActionEnd at its tag's end");
}

// The rewriter's promise: nothing (the movie stays as it came), or the body
// as an uncompressed file with exactly one DoAction inserted at `at` and the
// header's length grown by exactly that tag.
function assertRewrite(result, { body, at, declared, version }) {
    if (at === null) {
        assert.equal(result, null);
        return;
    }
    assert.ok(result instanceof Uint8Array, "the movie was left as it came");
    const added = result.length - 8 - body.length;
    assert.ok(added > 6, "no tag was inserted");
    assert.deepEqual([...result.subarray(0, 4)], [0x46, 0x57, 0x53, version]);
    assert.equal(new DataView(result.buffer, result.byteOffset).getUint32(4, true), declared + added);
    assert.ok(Buffer.from(result.subarray(8, 8 + at)).equals(Buffer.from(body.subarray(0, at))), "bytes before the script differ");
    assert.ok(Buffer.from(result.subarray(8 + at + added)).equals(Buffer.from(body.subarray(at))), "bytes after the script differ");
    const inserted = result.subarray(8 + at, 8 + at + added);
    const word = inserted[0] | inserted[1] << 8;
    assert.equal(word >> 6, 12, "the inserted tag is no DoAction");
    const length = (word & 0x3f) === 0x3f
        ? new DataView(inserted.buffer, inserted.byteOffset + 2, 4).getUint32(0, true) : word & 0x3f;
    const head = (word & 0x3f) === 0x3f ? 6 : 2;
    assert.equal(head + length, added, "the inserted tag's length is not its size");
    assertActions(inserted, head, added);
}

const long = { long: true };

// A sprite with actions and frames of its own, which must not be taken for
// the main timeline's.
const sprite = (options) => tags.defineSprite(1, 2, [
    tags.doAction(actions.trace("sprite"), options), tags.showFrame(options),
    tags.showFrame(options), tags.end(options)], options);

// What authoring tools write before and in frame 1. Each layout gives its
// tags and the index of the tag the script goes before; `prelude` is what an
// SWF 8 or later file starts with.
const layouts = [
    { name: "bare frame", tags: [tags.backgroundColor(), tags.showFrame(), tags.showFrame(), tags.end()], at: 1 },
    { name: "frame 1 actions", tags: [tags.backgroundColor(), tags.doAction(), tags.showFrame(), tags.end()], at: 1 },
    { name: "actions only from frame 2",
      tags: [tags.backgroundColor(), tags.showFrame(), tags.doAction(), tags.showFrame(), tags.end()], at: 1 },
    { name: "everything a tool writes",
      tags: [tags.scriptLimits(), tags.backgroundColor(), tags.protect(), tags.enableDebugger(),
             sprite(), tags.exportAssets(1, "clip"), tags.doInitAction(1), tags.soundStreamHead(),
             tags.frameLabel("start"), tags.doAction(), tags.doAction(actions.trace("second")),
             tags.showFrame(), tags.showFrame(), tags.end()], at: 9 },
    { name: "everything, long headers on short tags",
      tags: [tags.scriptLimits(long), tags.backgroundColor(long), tags.protect(long), tags.enableDebugger(long),
             sprite(long), tags.exportAssets(1, "clip", long), tags.doInitAction(1, undefined, long),
             tags.soundStreamHead(long), tags.frameLabel("start", long), tags.doAction(undefined, long),
             tags.showFrame(long), tags.showFrame(long), tags.end(long)], at: 9 },
    { name: "a sprite's actions before the frame's ShowFrame",
      tags: [sprite(), tags.showFrame(), tags.end()], at: 1 },
    { name: "one frame", tags: [tags.doAction(), tags.showFrame(), tags.end()], at: 0, frames: 1 },
    // Nothing to run the script in.
    { name: "no frame", tags: [tags.backgroundColor(), tags.end()], at: null },
    { name: "no tags", tags: [], at: null },
    // Ruffle plays what there is of a file cut short.
    { name: "frame 1's DoAction cut short", tags: [tags.backgroundColor(), tags.doAction().subarray(0, 4)], at: 1 },
    { name: "a long header cut short", tags: [tags.backgroundColor(), tags.showFrame(long).subarray(0, 4)], at: null },
];

const prelude = version => version >= 8 ? [tags.fileAttributes(0x10), tags.metadata()] : [];

// A layout as a movie of `version`, starting as that version's files do.
function layoutMovie(layout, version, compressed) {
    const before = prelude(version);
    return movie([...before, ...layout.tags], {
        version, compressed, frames: layout.frames,
        insertAt: layout.at === null ? null : before.length + layout.at });
}

module.exports = { tag, tags, actions, movie, concat, layouts, layoutMovie, assertRewrite, assertActions };
