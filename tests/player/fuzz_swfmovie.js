"use strict";

// Fuzzes the movie rewriter: random files and mutations of the test builder's
// movies, each read and rewritten. Every input must be answered without an
// exception, within a bounded time, and keep the rewriter's promise (the
// movie as it came, or it with exactly one DoAction inserted in frame 1).
// A failing or hanging input is written to <artifact prefix><seed>-<n>.swf.
// It runs for the given CPU seconds (on a busy machine, longer by the clock).
//
//   node fuzz_swfmovie.js [--seconds 600] [--seed N] [--artifact-prefix DIR/fuzz_swfmovie-]
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const { Worker, isMainThread, parentPort, workerData } = require("node:worker_threads");

// An input taking this long has hung; a bomb within the inflating limit takes about a second.
const hangMs = 20000;
const maxInput = 1 << 16;

function options() {
    const args = process.argv.slice(2);
    const value = (name, fallback) => {
        const i = args.indexOf(name);
        return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
    };
    return {
        seconds: Number(value("--seconds", 600)),
        seed: Number(value("--seed", Date.now() % 0x7fffffff)),
        prefix: value("--artifact-prefix", path.join(process.cwd(), "fuzz_swfmovie-")),
    };
}

// xorshift32: the same seed gives the same inputs.
function random(seed) {
    let state = seed >>> 0 || 1;
    const next = () => {
        state ^= state << 13;
        state ^= state >>> 17;
        state ^= state << 5;
        return (state >>> 0) / 0x100000000;
    };
    return { below: n => Math.floor(next() * n), chance: p => next() < p };
}

// Where the script goes, found without the rewriter's code: the tag that
// starts frame 1's actions (its first DoAction, else its ShowFrame), or null
// for ActionScript 3, an End first, or a body that runs out.
function expectedAt(body) {
    if (body.length === 0)
        return null;
    const rectBits = 5 + 4 * (body[0] >> 3);
    let at = ((rectBits + 7) >> 3) + 4;
    for (;;) {
        if (at + 2 > body.length)
            return null;
        const code = (body[at] | body[at + 1] << 8) >> 6;
        let size = body[at] & 0x3f;
        let head = 2;
        if (size === 0x3f) {
            if (at + 6 > body.length)
                return null;
            size = Buffer.from(body.buffer, body.byteOffset + at + 2, 4).readUInt32LE(0);
            head = 6;
        }
        if (code === 69 && size > 0 && at + head < body.length && (body[at + head] & 8))
            return null;
        if (code === 0)
            return null;
        if (code === 1 || code === 12)
            return at;
        at += head + size;
    }
}

async function check(swf, builder, input) {
    const bytes = input.slice();
    const file = await swf.readMovie(bytes.buffer);
    const signature = String.fromCharCode(...input.subarray(0, 3));
    if (input.length < 8 || (signature !== "FWS" && signature !== "CWS")) {
        assert.equal(file, null);
        return;
    }
    assert.equal(file.version, input[3]);
    assert.equal(file.declared, Buffer.from(input.buffer, input.byteOffset + 4, 4).readUInt32LE(0));
    if (signature === "FWS") {
        assert.equal(file.complete, true);
        assert.ok(Buffer.from(file.body).equals(Buffer.from(input.subarray(8))));
    } else {
        let inflated = null;
        try {
            inflated = zlib.inflateSync(input.subarray(8), { maxOutputLength: 256 * 1024 * 1024 + 1 });
        } catch (error) {
            // The stream is broken or too large: the rewriter must say it is not complete.
        }
        if (inflated !== null && inflated.length <= 256 * 1024 * 1024) {
            assert.equal(file.complete, true, "an intact stream read as incomplete");
            assert.ok(Buffer.from(file.body).equals(inflated));
        } else {
            assert.equal(file.complete, false, "a broken stream read as complete");
        }
    }
    const result = swf.withTimelineScript(file);
    let at = file.complete && file.version >= 6 ? expectedAt(file.body) : null;
    // A header length the script (under 1000 bytes) would carry past 4 GiB is left alone.
    if (at !== null && result === null && file.declared + 1000 > 0xffffffff)
        at = null;
    builder.assertRewrite(result, { body: file.body, at, declared: file.declared, version: file.version });
}

// The builder's valid movies, compressed or not, every version.
function seeds(builder) {
    const list = [];
    for (const layout of builder.layouts) {
        for (const version of [5, 6, 7, 8, 9, 10]) {
            for (const compressed of [false, true])
                list.push(new Uint8Array(builder.layoutMovie(layout, version, compressed).buffer));
        }
    }
    return list;
}

function inflatedFile(file) {
    try {
        return Uint8Array.from([0x46, 0x57, 0x53, ...file.subarray(3, 8), ...zlib.inflateSync(file.subarray(8))]);
    } catch (error) {
        return file;
    }
}

function compressedFile(file) {
    return Uint8Array.from([0x43, 0x57, 0x53, ...file.subarray(3, 8), ...zlib.deflateSync(file.subarray(8))]);
}

// One mutation of `file`; `other` is a second seed for splicing.
function mutate(rng, file, other) {
    const bytes = [...file];
    const interesting = [0x00, 0x01, 0x08, 0x0c, 0x3f, 0x40, 0x7f, 0x80, 0xff];
    const pick = () => rng.below(Math.max(bytes.length, 1));
    switch (rng.below(7)) {
    case 0:
        bytes[pick()] ^= 1 << rng.below(8);
        break;
    case 1:
        bytes[pick()] = interesting[rng.below(interesting.length)];
        break;
    case 2:
        bytes.splice(pick(), rng.below(16) + 1);
        break;
    case 3: {
        const from = pick();
        bytes.splice(pick(), 0, ...bytes.slice(from, from + rng.below(32) + 1));
        break;
    }
    case 4:
        bytes.length = pick();
        break;
    case 5: {
        // A long tag length anywhere.
        const at = pick();
        bytes.splice(at, 4, ...[0, 0, 0, 0].map(() => rng.chance(0.5) ? 0xff : rng.below(256)));
        break;
    }
    default: {
        const cut = pick();
        bytes.splice(cut, bytes.length - cut, ...other.subarray(rng.below(other.length)));
        break;
    }
    }
    return Uint8Array.from(bytes.slice(0, maxInput));
}

function randomFile(rng) {
    const body = Uint8Array.from({ length: rng.below(512) }, () => rng.below(256));
    const header = [rng.chance(0.5) ? 0x46 : 0x43, 0x57, 0x53, rng.below(16), rng.below(256), rng.below(256), 0, 0];
    const file = Uint8Array.from([...header, ...body]);
    return header[0] === 0x43 && rng.chance(0.7) ? compressedFile(inflatedFile(file)) : file;
}

// The next input: mostly mutations of seeds, their bodies mutated before
// compression so that the mutation reaches the tags.
function nextInput(rng, pool) {
    if (rng.chance(0.1))
        return randomFile(rng);
    const seed = pool[rng.below(pool.length)];
    const other = pool[rng.below(pool.length)];
    const packed = seed[0] === 0x43;
    let file = packed && rng.chance(0.8) ? inflatedFile(seed) : seed;
    for (let n = rng.below(4) + 1; n > 0; --n)
        file = mutate(rng, file, other);
    return packed && file[0] === 0x46 && file.length >= 8 ? compressedFile(file) : file;
}

async function work() {
    const swf = require("../../platform/player/swfmovie.js");
    const builder = require("./swfbuilder.js");
    const shared = new Int32Array(workerData.shared);
    const current = new Uint8Array(workerData.shared, 8);
    const rng = random(workerData.seed);
    const pool = seeds(builder);
    const cpuStart = process.cpuUsage();
    const cpuSeconds = () => {
        const used = process.cpuUsage(cpuStart);
        return (used.user + used.system) / 1e6;
    };
    let count = 0;
    while (cpuSeconds() < workerData.seconds) {
        const input = nextInput(rng, pool);
        current.set(input);
        Atomics.store(shared, 1, input.length);
        Atomics.add(shared, 0, 1);
        try {
            await check(swf, builder, input);
        } catch (error) {
            parentPort.postMessage({ failed: String(error && error.stack || error), input });
            return;
        }
        ++count;
    }
    parentPort.postMessage({ count });
}

function main() {
    const { seconds, seed, prefix } = options();
    const shared = new SharedArrayBuffer(8 + maxInput);
    const counter = new Int32Array(shared);
    const worker = new Worker(__filename, { workerData: { shared, seed, seconds } });
    const started = Date.now();
    const cpuStart = process.cpuUsage();
    const save = input => {
        fs.mkdirSync(path.dirname(prefix), { recursive: true });
        const file = `${prefix}${seed}-${Atomics.load(counter, 0)}.swf`;
        fs.writeFileSync(file, input);
        return file;
    };
    const finish = (message, status) => {
        const cpu = process.cpuUsage(cpuStart);
        console.log(`fuzz_swfmovie: seed ${seed}, ${message}, ${((Date.now() - started) / 1000).toFixed(0)} s,`
                    + ` ${((cpu.user + cpu.system) / 1e6).toFixed(0)} CPU s`);
        process.exit(status);
    };
    let seen = 0;
    let since = Date.now();
    setInterval(() => {
        const now = Atomics.load(counter, 0);
        if (now !== seen) {
            seen = now;
            since = Date.now();
        } else if (Date.now() - since > hangMs) {
            const input = new Uint8Array(shared, 8, Atomics.load(counter, 1)).slice();
            worker.terminate();
            finish(`input ${now} hung for ${hangMs / 1000} s: ${save(input)}`, 1);
        }
    }, 1000);
    worker.on("message", message => {
        if (message.failed) {
            console.error(message.failed);
            finish(`input ${Atomics.load(counter, 0)} failed: ${save(message.input)}`, 1);
        } else {
            finish(`${message.count} inputs, no failure`, 0);
        }
    });
    worker.on("error", error => {
        console.error(error);
        finish("the fuzzer itself failed", 1);
    });
}

if (isMainThread)
    main();
else
    work();
