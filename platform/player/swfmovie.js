"use strict";

// Reading SWF movies and adding the player's timeline script to them: plain
// code with no page, loaded by the player page and by the tests under Node.
(() => {
    // Inflating stops here: past it a file is a decompression bomb, not a
    // cartoon, and would take the renderer's memory before Ruffle said a word.
    const inflatedLimit = 256 * 1024 * 1024;

    // A movie file as SWF: the header's version and length, and its body
    // after the 8-byte header, inflated when compressed (CWS). `complete`
    // says whether the whole movie is here: for CWS whether the zlib stream
    // ended, checksum included, whatever length the header claims (headers
    // overstate it and understate it). `tooLarge` says the stream inflates to
    // more than the limit; reading stopped there and the body is empty. Null
    // for other files.
    async function readMovie(bytes) {
        const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 8));
        const signature = String.fromCharCode(...head.subarray(0, 3));
        if (head.length < 8 || (signature !== "FWS" && signature !== "CWS"))
            return null;
        const declared = new DataView(bytes).getUint32(4, true);
        if (signature === "FWS")
            return { version: head[3], declared, body: new Uint8Array(bytes, 8), complete: true, tooLarge: false };
        const reader = new Blob([new Uint8Array(bytes, 8)]).stream()
            .pipeThrough(new DecompressionStream("deflate")).getReader();
        const parts = [];
        let length = 0;
        let complete = false;
        let tooLarge = false;
        try {
            for (let part = await reader.read(); !part.done; part = await reader.read()) {
                length += part.value.length;
                if (length > inflatedLimit) {
                    tooLarge = true;
                    await reader.cancel();
                    break;
                }
                parts.push(part.value);
            }
            complete = !tooLarge;
        } catch (error) {
            // A stream cut short or corrupt ends in an error, after what it had.
        }
        if (tooLarge)
            return { version: head[3], declared, body: new Uint8Array(0), complete, tooLarge };
        const body = new Uint8Array(length);
        let at = 0;
        for (const part of parts) {
            body.set(part, at);
            at += part.length;
        }
        return { version: head[3], declared, body, complete, tooLarge };
    }

    // Ruffle's API has no frame position and no goto. An ActionScript 1/2
    // movie gets them from a script of ours added to its first frame: it
    // registers ExternalInterface callbacks on the main timeline, which Ruffle
    // makes methods of the player element once that frame has run.
    const timelineApi = {
        frame: "zirrabeeCurrentFrame",
        totalFrames: "zirrabeeTotalFrames",
        gotoAndPlay: "zirrabeeGotoAndPlay",
        gotoAndStop: "zirrabeeGotoAndStop",
    };

    // The few ActionScript actions the script needs.
    const avm1 = {
        getVariable: [0x1c],
        getMember: [0x4e],
        getProperty: [0x22],
        callMethod: [0x52],
        pop: [0x17],
        swap: [0x4d],
        return: [0x3e],
        record(code, payload) {
            return [code, payload.length & 0xff, payload.length >> 8, ...payload];
        },
        string(text) {
            return [...new TextEncoder().encode(text), 0];
        },
        // Strings, small integers, registers ({ register }), null and undefined.
        push(...values) {
            return avm1.record(0x96, values.flatMap(value => {
                if (value === null)
                    return [2];
                if (value === undefined)
                    return [3];
                if (typeof value === "object")
                    return [4, value.register];
                if (typeof value === "number")
                    return [7, value & 0xff, value >> 8 & 0xff, value >> 16 & 0xff, value >> 24 & 0xff];
                return [0, ...avm1.string(value)];
            }));
        },
        storeRegister(register) {
            return [...avm1.record(0x87, [register]), ...avm1.pop];
        },
        // gotoAndPlay(frame) or gotoAndStop(frame) on the current timeline,
        // the frame taken from the stack.
        gotoFrame(play) {
            return avm1.record(0x9f, [play ? 1 : 0]);
        },
        // Calls the function on the stack under its `count` arguments, the
        // way an anonymous function is called, and drops what it answers.
        call(count) {
            return [...avm1.push(count), ...avm1.swap, ...avm1.push(undefined), ...avm1.callMethod, ...avm1.pop];
        },
        // An anonymous function, left on the stack; it names no variable.
        defineFunction(parameters, body) {
            return [...avm1.record(0x9b, [
                0, parameters.length & 0xff, parameters.length >> 8,
                ...parameters.flatMap(avm1.string),
                body.length & 0xff, body.length >> 8,
            ]), ...body];
        },
        // An anonymous function without parameters whose registers 1 to
        // `registers` - 1 are its own, register 1 holding _global; no `this`,
        // `arguments` or `super` is made for it.
        defineGlobalFunction(registers, body) {
            const suppressThisArgumentsSuper = 0x2a, preloadGlobal = 0x01;
            return [...avm1.record(0x8e, [
                0, 0, 0, registers, suppressThisArgumentsSuper, preloadGlobal,
                body.length & 0xff, body.length >> 8,
            ]), ...body];
        },
    };

    // The DoAction tag with the callbacks, as small as it goes: every byte
    // of it counts in the size the movie reads of itself (below). It reads
    // no variable of the movie, so none can shadow what it reaches: _global
    // comes in a register of a function run once, and the callbacks act on
    // their own timeline (the main one, where they were made) through
    // GetProperty and GotoFrame2 with no name at all. Before Flash 8 the
    // `flash` package and ExternalInterface.addCallback are hidden by a flag
    // on the property, as in Flash Player: the script lifts the flag for its
    // own reading and sets it again.
    function timelineScriptTag(version) {
        const global = { register: 1 }, callback = { register: 2 }, setFlags = { register: 3 };
        const hiddenBefore8 = version < 8 ? 4096 : 0;
        // ASSetPropFlags(object, name, set, clear)
        const flags = (object, name, set, clear) => hiddenBefore8
            ? [...avm1.push(clear, set, name, object, 4, setFlags, undefined), ...avm1.callMethod, ...avm1.pop] : [];
        const member = name => [...avm1.push(name), ...avm1.getMember];
        const currentFrame = 4, totalFrames = 5;
        const property = index => [...avm1.push("", index), ...avm1.getProperty, ...avm1.return];
        const go = play => [...avm1.push("n"), ...avm1.getVariable, ...avm1.gotoFrame(play), ...property(currentFrame)];
        const callbacks = [
            [timelineApi.frame, [], property(currentFrame)],
            [timelineApi.totalFrames, [], property(totalFrames)],
            [timelineApi.gotoAndPlay, ["n"], go(true)],
            [timelineApi.gotoAndStop, ["n"], go(false)],
        ];
        const install = [
            ...(hiddenBefore8 ? [...avm1.push(global), ...member("ASSetPropFlags"), ...avm1.storeRegister(3)] : []),
            ...flags(global, "flash", 0, hiddenBefore8),
            // callback = _global.flash.external.ExternalInterface, then its addCallback
            ...avm1.push(global), ...member("flash"), ...member("external"), ...member("ExternalInterface"),
            ...avm1.storeRegister(2),
            ...flags(callback, "addCallback", 0, hiddenBefore8),
            ...avm1.push(callback), ...member("addCallback"),
            ...flags(callback, "addCallback", hiddenBefore8, 0),
            ...flags(global, "flash", hiddenBefore8, 0),
            ...avm1.storeRegister(2),
            // addCallback(name, null, function)
            ...callbacks.flatMap(([name, parameters, body]) => [
                ...avm1.defineFunction(parameters, body), ...avm1.push(null, name, 3, callback, undefined),
                ...avm1.callMethod, ...avm1.pop,
            ]),
        ];
        const code = [...avm1.defineGlobalFunction(4, install), ...avm1.call(0), 0];
        // A long tag header: code 12 (DoAction), then a 32-bit length.
        const header = 12 << 6 | 0x3f;
        const length = code.length;
        return new Uint8Array([header & 0xff, header >> 8, length & 0xff, length >> 8 & 0xff, length >> 16 & 0xff,
                               length >>> 24, ...code]);
    }

    // Where frame 1's actions begin in an uncompressed body: the offset of
    // its first DoAction or, without one, of its ShowFrame. Null for an
    // ActionScript 3 movie (its FileAttributes say so) or a body too broken
    // to tell.
    function frameOneActions(body) {
        if (body.length < 1)
            return null;
        const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
        // The stage rectangle, then frame rate and count.
        let at = Math.ceil((5 + 4 * (body[0] >> 3)) / 8) + 4;
        while (at + 2 <= body.length) {
            const word = view.getUint16(at, true);
            const code = word >> 6;
            let length = word & 0x3f;
            let head = 2;
            if (length === 0x3f) {
                if (at + 6 > body.length)
                    return null;
                length = view.getUint32(at + 2, true);
                head = 6;
            }
            const fileAttributes = 69, actionScript3 = 0x08;
            if (code === fileAttributes && length > 0 && at + head < body.length
                && body[at + head] & actionScript3)
                return null;
            const end = 0, showFrame = 1, doAction = 12;
            if (code === end)
                return null;
            if (code === showFrame || code === doAction)
                return at;
            at += head + length;
        }
        return null;
    }

    // The movie as Ruffle gets it: an ActionScript 1/2 movie as uncompressed
    // SWF with the timeline script added, the header's length grown by it,
    // every other byte as it was. Null when it stays as it came: movies
    // before Flash 6 (they cannot reach _global, nor so ExternalInterface),
    // ActionScript 3, a movie not all here, and a header whose length would
    // pass 4 GiB with the script.
    //
    // What the movie sees of the change is its size: getBytesTotal,
    // getBytesLoaded and a MovieClipLoader's progress on its own level
    // answer the header's length grown by the script (365 bytes from
    // Flash 8 on, 535 before, where the script also lifts the flags that
    // hide ExternalInterface), and a compressed movie's sizes are those of
    // its inflated file, as Ruffle is given it.
    function withTimelineScript(file) {
        const at = file && file.complete && file.version >= 6 ? frameOneActions(file.body) : null;
        if (at === null)
            return null;
        const script = timelineScriptTag(file.version);
        if (file.declared + script.length > 0xffffffff)
            return null;
        const result = new Uint8Array(8 + file.body.length + script.length);
        result.set([0x46, 0x57, 0x53, file.version]);
        new DataView(result.buffer).setUint32(4, file.declared + script.length, true);
        result.set(file.body.subarray(0, at), 8);
        result.set(script, 8 + at);
        result.set(file.body.subarray(at), 8 + at + script.length);
        return result;
    }

    const api = { readMovie, withTimelineScript, timelineApi };
    if (typeof module === "object")
        module.exports = api;
    else
        globalThis.ZirrabeeSwf = api;
})();
