"use strict";

// Reading SWF movies and adding the player's timeline script to them: plain
// code with no page, loaded by the player page and by the tests under Node.
(() => {
    // A movie file as SWF: the header's version and length, and its body
    // after the 8-byte header, inflated when compressed (CWS). `complete` is
    // false when the stream ends before the length the header gives. Null for
    // other files.
    async function readMovie(bytes) {
        const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 8));
        const signature = String.fromCharCode(...head.subarray(0, 3));
        if (head.length < 8 || (signature !== "FWS" && signature !== "CWS"))
            return null;
        const declared = new DataView(bytes).getUint32(4, true);
        if (signature === "FWS")
            return { version: head[3], declared, body: new Uint8Array(bytes, 8), complete: true };
        const reader = new Blob([new Uint8Array(bytes, 8)]).stream()
            .pipeThrough(new DecompressionStream("deflate")).getReader();
        const parts = [];
        let length = 0;
        try {
            for (let part = await reader.read(); !part.done; part = await reader.read()) {
                parts.push(part.value);
                length += part.value.length;
            }
        } catch (error) {
            // A stream cut short ends in an error, after what it had.
        }
        const body = new Uint8Array(length);
        let at = 0;
        for (const part of parts) {
            body.set(part, at);
            at += part.length;
        }
        return { version: head[3], declared, body, complete: 8 + length >= declared };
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
    // The few ActionScript 1 actions the script needs.
    const avm1 = {
        getVariable: [0x1c],
        getMember: [0x4e],
        callMethod: [0x52],
        callFunction: [0x3d],
        pop: [0x17],
        return: [0x3e],
        record(code, payload) {
            return [code, payload.length & 0xff, payload.length >> 8, ...payload];
        },
        string(text) {
            return [...new TextEncoder().encode(text), 0];
        },
        // Strings, small integers and null.
        push(...values) {
            return avm1.record(0x96, values.flatMap(value => {
                if (value === null)
                    return [2];
                if (typeof value === "number")
                    return [7, value & 0xff, value >> 8 & 0xff, value >> 16 & 0xff, value >> 24 & 0xff];
                return [0, ...avm1.string(value)];
            }));
        },
        // An anonymous function, left on the stack; it names no variable.
        defineFunction(parameters, body) {
            return [...avm1.record(0x9b, [
                0, parameters.length & 0xff, parameters.length >> 8,
                ...parameters.flatMap(avm1.string),
                body.length & 0xff, body.length >> 8,
            ]), ...body];
        },
    };

    // The DoAction tag with the callbacks. It names no variable of the movie
    // and reaches its main timeline as _level0, the same from any scope.
    // Before Flash 8 the `flash` package and ExternalInterface.addCallback
    // are hidden by a flag on the property, as in Flash Player: the script
    // lifts the flag for its own use and sets it again.
    function timelineScriptTag() {
        const hiddenBefore8 = 4096;
        const flags = (object, name, set, clear) => [
            ...avm1.push(clear, set, name), ...object,
            ...avm1.push(4, "ASSetPropFlags"), ...avm1.callFunction, ...avm1.pop,
        ];
        const global = [...avm1.push("_global"), ...avm1.getVariable];
        const externalInterface = [
            ...avm1.push("flash"), ...avm1.getVariable, ...avm1.push("external"), ...avm1.getMember,
            ...avm1.push("ExternalInterface"), ...avm1.getMember,
        ];
        const root = [...avm1.push("_level0"), ...avm1.getVariable];
        const property = name => [...root, ...avm1.push(name), ...avm1.getMember, ...avm1.return];
        // goto(n), answering the frame it arrived at.
        const go = method => [
            ...avm1.push("n"), ...avm1.getVariable, ...avm1.push(1), ...root, ...avm1.push(method),
            ...avm1.callMethod, ...avm1.pop, ...property("_currentframe"),
        ];
        const callbacks = [
            [timelineApi.frame, [], property("_currentframe")],
            [timelineApi.totalFrames, [], property("_totalframes")],
            [timelineApi.gotoAndPlay, ["n"], go("gotoAndPlay")],
            [timelineApi.gotoAndStop, ["n"], go("gotoAndStop")],
        ];
        // flash.external.ExternalInterface.addCallback(name, null, function)
        const code = [
            ...flags(global, "flash", 0, hiddenBefore8),
            ...flags(externalInterface, "addCallback", 0, hiddenBefore8),
            ...callbacks.flatMap(([name, parameters, body]) => [
                ...avm1.defineFunction(parameters, body), ...avm1.push(null, name, 3),
                ...externalInterface, ...avm1.push("addCallback"), ...avm1.callMethod, ...avm1.pop,
            ]),
            ...flags(externalInterface, "addCallback", hiddenBefore8, 0),
            ...flags(global, "flash", hiddenBefore8, 0),
            0,
        ];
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
    // every other byte as it was. Null when it stays as it came, as movies
    // before Flash 6 do: they cannot reach _global, nor so ExternalInterface.
    function withTimelineScript(file) {
        const at = file && file.complete && file.version >= 6 ? frameOneActions(file.body) : null;
        if (at === null)
            return null;
        const script = timelineScriptTag();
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
