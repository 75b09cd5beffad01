"use strict";

// The movie rewriter under Node: what it reads from a file, and that what it
// gives Ruffle is the movie as it came or the movie with exactly one DoAction
// more, in frame 1 before the frame's first DoAction or ShowFrame.
const assert = require("node:assert/strict");
const { test } = require("node:test");
const zlib = require("node:zlib");
const swf = require("../../platform/player/swfmovie.js");
const { tags, movie, layouts, layoutMovie, assertRewrite } = require("./swfbuilder.js");

const long = { long: true };

test("ActionScript 1/2 movies get the script in frame 1, the rest as it was", async (t) => {
    for (const version of [6, 7, 8, 9, 10]) {
        for (const compressed of [false, true]) {
            for (const layout of layouts) {
                const name = `Flash ${version}, ${compressed ? "CWS" : "FWS"}, ${layout.name}`;
                await t.test(name, async () => {
                    const made = layoutMovie(layout, version, compressed);
                    const file = await swf.readMovie(made.buffer);
                    assert.equal(file.version, version);
                    assert.equal(file.declared, made.declared);
                    assert.ok(Buffer.from(file.body).equals(Buffer.from(made.body)));
                    assert.equal(file.complete, true);
                    assertRewrite(swf.withTimelineScript(file), made);
                });
            }
        }
    }
});

test("movies that stay as they came", async (t) => {
    const frame = [tags.doAction(), tags.showFrame(), tags.end()];
    const rows = [
        { name: "Flash 5", list: frame, version: 5 },
        { name: "Flash 4", list: frame, version: 4 },
        { name: "ActionScript 3, Flash 9", list: [tags.fileAttributes(0x08), ...frame], version: 9 },
        { name: "ActionScript 3 with metadata, Flash 10",
          list: [tags.fileAttributes(0x18), tags.metadata(), ...frame], version: 10 },
        { name: "ActionScript 3, long header", list: [tags.fileAttributes(0x08, long), ...frame], version: 9 },
    ];
    for (const row of rows) {
        for (const compressed of [false, true]) {
            await t.test(`${row.name}, ${compressed ? "CWS" : "FWS"}`, async () => {
                const made = movie(row.list, { version: row.version, compressed });
                assertRewrite(swf.withTimelineScript(await swf.readMovie(made.buffer)), made);
            });
        }
    }
});

test("files that are not SWF read as null", async (t) => {
    const rows = {
        "empty": [],
        "short header": [0x46, 0x57, 0x53, 8, 0, 0],
        "PNG": [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13],
        "LZMA SWF": [0x5a, 0x57, 0x53, 13, 30, 0, 0, 0, 0, 0, 0, 0],
        "lower case": [0x66, 0x77, 0x73, 8, 12, 0, 0, 0, 0, 0, 0, 0],
    };
    for (const [name, bytes] of Object.entries(rows)) {
        await t.test(name, async () => {
            assert.equal(await swf.readMovie(Uint8Array.from(bytes).buffer), null);
        });
    }
});

// Completeness comes from the stream, not from the length a header claims.
test("a compressed movie is complete when its stream ended", async (t) => {
    const list = [tags.backgroundColor(), tags.doAction(), tags.showFrame(), tags.showFrame(), tags.end()];
    const whole = movie(list, { compressed: true, insertAt: 1 });
    const fileOf = made => new Uint8Array(made.buffer);
    const rows = [
        { name: "header overstates its length", declared: 8 + whole.body.length + 5000, complete: true },
        { name: "header understates its length", declared: 20, complete: true },
        { name: "header claims 4 GiB", declared: 0xffffffff, complete: true },
        { name: "stream cut in half", cut: bytes => bytes.subarray(0, 8 + (bytes.length - 8) / 2), complete: false },
        { name: "stream without its checksum", cut: bytes => bytes.subarray(0, bytes.length - 4), complete: false },
        { name: "stream with a wrong checksum",
          cut: bytes => Uint8Array.from(bytes, (byte, i) => i === bytes.length - 1 ? byte ^ 1 : byte), complete: false },
        { name: "garbage after the header", cut: bytes => Uint8Array.from([...bytes.subarray(0, 8), ...new Uint8Array(64).fill(0x5a)]),
          complete: false },
    ];
    for (const row of rows) {
        await t.test(row.name, async () => {
            const made = movie(list, { compressed: true, insertAt: 1, declared: row.declared });
            const bytes = row.cut ? row.cut(fileOf(made)) : fileOf(made);
            const file = await swf.readMovie(bytes.slice().buffer);
            assert.equal(file.complete, row.complete);
            assert.ok(!file.tooLarge);
            if (row.complete) {
                assert.ok(Buffer.from(file.body).equals(Buffer.from(made.body)));
                const result = swf.withTimelineScript(file);
                if (made.declared + 1000 > 0xffffffff)
                    assert.equal(result, null, "a header length that would wrap is left alone");
                else
                    assertRewrite(result, made);
            } else {
                assert.equal(swf.withTimelineScript(file), null);
            }
        });
    }
});

test("inflating stops past 256 MiB and says so", async () => {
    const limit = 256 * 1024 * 1024;
    const inflated = new Uint8Array(limit + 1);
    inflated.set(movie([tags.showFrame(), tags.end()]).body);
    const header = Uint8Array.from([0x43, 0x57, 0x53, 8, 0, 0, 0, 0]);
    new DataView(header.buffer).setUint32(4, inflated.length + 8, true);
    const bomb = Buffer.concat([header, zlib.deflateSync(inflated, { level: 1 })]);
    const file = await swf.readMovie(bomb.buffer.slice(bomb.byteOffset, bomb.byteOffset + bomb.length));
    assert.equal(file.tooLarge, true);
    assert.equal(file.complete, false);
    assert.equal(file.body.length, 0);
    assert.equal(swf.withTimelineScript(file), null);
});

test("the callbacks are the timeline API's names", () => {
    assert.deepEqual(Object.keys(swf.timelineApi).sort(), ["frame", "gotoAndPlay", "gotoAndStop", "totalFrames"]);
    const made = movie([tags.showFrame(), tags.end()], { insertAt: 0 });
    const result = Buffer.from(swf.withTimelineScript({ version: 8, declared: made.declared, body: made.body, complete: true }));
    for (const name of Object.values(swf.timelineApi))
        assert.ok(result.includes(Buffer.from(name + "\0")), name);
});
