"use strict";

// The movie control's page: hosts Ruffle, routes its network access through
// the application and carries out the control's commands.
(() => {
    // 0 to 100, as the control gives it.
    let volume = 100;

    // Events for the application, read from the console by the control.
    function report(event, detail) {
        console.log("zirrabee:" + JSON.stringify(Object.assign({ event }, detail)));
    }

    // The site sends no CORS headers, so http(s) goes through the
    // application's proxy, under the token of the movie that asks.
    function routed(url, base) {
        if (url.protocol !== "http:" && url.protocol !== "https:")
            return url;
        return new URL("web/" + url.protocol.slice(0, -1) + "/" + url.host + url.pathname + url.search, base);
    }

    // The movie the page plays now. A page goes on to the next movie with a
    // fresh player under a fresh token: what belonged to the one before
    // (its player, timers, commands and reports) ends with its session.
    let current = null;

    // Ruffle's API has no frame position and no goto. An ActionScript 1/2
    // movie gets them from a script the rewriter adds to its first frame.
    const { readMovie, withTimelineScript, timelineApi } = window.ZirrabeeSwf;

    function responseHeaders(xhr, url) {
        const headers = new Headers();
        for (const line of xhr.getAllResponseHeaders().split(/\r?\n/)) {
            const colon = line.indexOf(":");
            if (colon > 0)
                headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
        }
        if (url.pathname.endsWith(".wasm"))
            headers.set("content-type", "application/wasm");
        return headers;
    }

    // Qt 6.4's fetch() cannot reach a custom scheme (the scheme flag for it
    // came with Qt 6.6): requests for this scheme go through XHR instead.
    const nativeFetch = window.fetch.bind(window);
    window.fetch = async (input, init) => {
        const request = input instanceof Request ? input : null;
        const address = new URL(request ? request.url : String(input), document.baseURI);
        // A request stays its session's, whatever the page plays by the time it is answered.
        const session = current;
        const target = routed(address, session ? session.base : location.href);
        if (target.protocol !== location.protocol)
            return nativeFetch(input, init);
        const method = (init && init.method) || (request ? request.method : "GET");
        let body = init && init.body !== undefined ? init.body : null;
        if (body === null && request && method !== "GET" && method !== "HEAD")
            body = await request.arrayBuffer();
        const isMovie = session !== null && address.href === new URL(session.movie).href;
        return new Promise((resolve, reject) => {
            const xhr = new XMLHttpRequest();
            xhr.open(method, target.href);
            xhr.responseType = "arraybuffer";
            xhr.onload = async () => {
                const file = isMovie ? await readMovie(xhr.response) : null;
                if (file && file.tooLarge) {
                    session.fail(session.texts.unplayable + "\n" + session.movie);
                    reject(new TypeError("Too large to play: " + address.href));
                    return;
                }
                const scripted = withTimelineScript(file);
                if (scripted)
                    session.timelineScripted = true;
                const body = scripted || xhr.response;
                const headers = responseHeaders(xhr, target);
                if (body !== xhr.response)
                    headers.set("content-length", String(body.byteLength));
                const response = new Response(body, {
                    status: xhr.status || 200,
                    statusText: xhr.statusText,
                    headers,
                });
                // Ruffle takes the movie's own address from the response.
                Object.defineProperty(response, "url", { value: address.href });
                resolve(response);
                if (file && !file.complete)
                    session.watchCutShort();
            };
            xhr.onerror = () => {
                if (isMovie)
                    session.fail(session.texts.unloadable + "\n" + address.href);
                else
                    console.error("Could not load " + address.href);
                reject(new TypeError("Failed to fetch " + address.href));
            };
            xhr.send(body);
        });
    };

    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.config = {
        autoplay: "on",
        unmuteOverlay: "hidden",
        splashScreen: false,
        contextMenu: "on",
        // A movie talks to the player through FSCommand and the callbacks
        // the player registers (ExternalInterface.addCallback); both need
        // script access. Its own ExternalInterface.call runs no script in
        // this page: Ruffle evaluates it, and the page's policy allows no eval.
        // Script that runs here all the same reaches only the site and the
        // movie's own host: the application refuses every other address.
        allowScriptAccess: true,
        allowFullscreen: false,
        upgradeToHttps: false,
        warnOnUnsupportedContent: false,
        polyfills: false,
        quality: "high",
        scale: "showAll",
        logLevel: "error",
    };

    const nextTask = () => new Promise(resolve => setTimeout(resolve, 0));
    // A hidden page gets no animation frames, and a player closed while its movie starts hides
    // it: a timer stands in, so that the commands waiting for the movie still run.
    const nextFrame = () => new Promise(resolve => {
        requestAnimationFrame(resolve);
        setTimeout(() => resolve(performance.now()), 100);
    });

    // One movie in the page: its player and everything that follows it.
    // serial tells its reports from those of the movie before; texts are
    // what the family is told of a movie that fails, in the interface's
    // language.
    function session(movie, base, serial, texts) {
        let player = null;
        // Set once the movie is hidden behind a message: halted, sound and all,
        // it takes no more commands.
        let failed = false;
        // Set once the page has gone on to another movie: nothing of this one
        // reaches the application or the next player any more.
        let closed = false;
        const hiddenMenu = document.createElement("style");
        hiddenMenu.textContent = "#context-menu-overlay { visibility: hidden; }";

        function say(event, detail) {
            if (!closed)
                report(event, Object.assign({ movie: serial }, detail));
        }

        // Ruffle drops a volume given before its instance exists; by the time of
        // the movie's metadata it exists and no frame has run yet.
        function applyVolume() {
            if (player)
                player.volume = volume / 100;
        }

        const message = document.getElementById("message");
        function fail(text) {
            if (failed || closed)
                return;
            failed = true;
            message.textContent = text;
            message.hidden = false;
            if (player) {
                player.style.visibility = "hidden";
                player.pause();
            }
            say("failed", { message: text });
        }

        // A compressed movie cut short leaves Ruffle waiting for the rest for
        // ever: its header comes, never a frame, never an error. Once the whole
        // file is here and a few seconds have passed without the timeline moving
        // on from its first frame, the movie is not coming. The timeline is looked
        // at all through the wait: a short loop is back on its first frame now
        // and then.
        const frameWaitMs = 5000;
        const frameLookMs = 250;
        function watchCutShort() {
            const since = Date.now();
            const look = async () => {
                if (closed)
                    return;
                if (player && (await withMenu()).pastFirstFrame)
                    return;
                if (Date.now() - since < frameWaitMs)
                    setTimeout(look, frameLookMs);
                else
                    fail(texts.unplayable + "\n" + movie);
            };
            setTimeout(look, frameLookMs);
        }

        let movieLoaded;
        let queue = new Promise(resolve => { movieLoaded = resolve; });
        const movieStarted = queue;

        // Ruffle's API has no frame commands. Its context menu carries Flash's own
        // Play (a toggle of the main timeline, checked while it plays), Rewind and
        // Back (disabled on frame 1) and Forward for movies of more than one frame,
        // so the commands run those items without showing the menu. Pausing goes
        // through the same toggle: suspending the player would take the items away.
        // Labels are English: the profile pins it.
        // Opens a fresh menu and reads the timeline's state from it; with `act`,
        // clicks the item it picks. The menu's items act during the click, so the
        // next fresh menu already shows the result.
        async function withMenu(act) {
            // The previous item closes its menu after acting; a menu opened before that would be stale.
            await nextTask();
            player.shadowRoot.appendChild(hiddenMenu);
            try {
                player.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
                const items = [...player.shadowRoot.querySelectorAll("#context-menu > li.menu-item")];
                const find = label => items.find(li => li.dataset.text === label);
                const enabled = label => !!find(label) && !find(label).classList.contains("disabled");
                const play = find("Play");
                const state = {
                    hasTimeline: !!play,
                    playing: !!play && play.classList.contains("checked"),
                    pastFirstFrame: enabled("Back"),
                    enabled,
                };
                const label = act ? act(state) : null;
                if (label && enabled(label))
                    find(label).click();
                else
                    document.documentElement.click();
                return state;
            } finally {
                hiddenMenu.remove();
            }
        }

        // A movie script may start the timeline again; give up after a few tries
        // rather than fight it forever.
        const attempts = 4;

        // Runs `step` on fresh menus until it asks for nothing more.
        async function settle(step) {
            for (let i = 0; i < attempts; ++i) {
                let acted = false;
                await withMenu(state => {
                    const label = state.hasTimeline ? step(state) : null;
                    acted = !!label;
                    return label;
                });
                if (!acted)
                    return;
            }
        }

        const pause = () => settle(state => state.playing ? "Play" : null);

        // One step, then halted like Flash's own Forward and Back.
        async function stepFrame(label) {
            await withMenu(() => label);
            await pause();
        }

        const commands = {
            async play() {
                if (!player.isPlaying)
                    player.play();
                await settle(state => state.playing ? null : "Play");
            },
            stopPlay: pause,
            // Rewind goes to frame 1 and halts; on frame 1 it is disabled and the
            // movie may still be playing, so the Play toggle halts it there.
            rewind: () => settle(state => state.enabled("Rewind") ? "Rewind" : state.playing ? "Play" : null),
            back: () => stepFrame("Back"),
            forward: () => stepFrame("Forward"),
        };

        // What the main timeline allows, once known: a Seekable one is followed
        // and commanded through the timeline script's callbacks.
        let timelineKnown;
        const timelineReady = new Promise(resolve => { timelineKnown = resolve; });
        const followed = {
            seekable: false,
            totalFrames: 0,
            frameRate: 12,
            // The frame last seen, and when it was first seen there.
            frame: 0,
            at: 0,
            // Where the run of frames being played began, and whether a command put the timeline there.
            runFrom: 1,
            runByCommand: false,
            reportedFrame: 0,
            reportedAt: -Infinity,
            reportDue: null,
            poll: null,
        };
        // Frame reports reach the application through the console: a few a second.
        const reportGapMs = 200;

        const callTimeline = (name, ...args) => player[timelineApi[name]](...args);

        // The callbacks exist once frame 1 has run, so by the time the commands
        // may start at the latest.
        async function callbacksAppear() {
            let started = false;
            movieStarted.then(() => { started = true; });
            while (typeof player[timelineApi.frame] !== "function") {
                if (started || closed)
                    return false;
                await new Promise(resolve => setTimeout(resolve, 50));
            }
            return true;
        }

        // Reports what the main timeline allows once the movie's header is read
        // and, for a Seekable one, starts following its frame.
        async function followTimeline() {
            try {
                await startFollowing();
            } finally {
                timelineKnown();
            }
        }

        async function startFollowing() {
            const metadata = player.metadata || {};
            let timeline = metadata.isActionScript3 ? "actionScript3"
                : metadata.numFrames === 1 ? "oneFrame" : "unknown";
            let totalFrames = metadata.numFrames || 0;
            if (timeline === "unknown" && self.timelineScripted && await callbacksAppear()) {
                timeline = "seekable";
                totalFrames = callTimeline("totalFrames") || totalFrames;
            }
            say("timeline", { timeline, totalFrames, frameRate: metadata.frameRate || 0 });
            if (timeline === "seekable") {
                Object.assign(followed, { seekable: true, totalFrames, frameRate: metadata.frameRate || 12 });
                lookedAt(callTimeline("frame"), false);
                followed.poll = setInterval(pollFrame, Math.min(Math.max(500 / followed.frameRate, 16), 100));
            }
        }

        function reportFrame() {
            clearTimeout(followed.reportDue);
            followed.reportDue = null;
            followed.reportedFrame = followed.frame;
            followed.reportedAt = performance.now();
            say("frame", { frame: followed.frame });
        }

        function reportFrameSoon() {
            if (followed.reportDue !== null)
                return;
            const wait = Math.max(0, followed.reportedAt + reportGapMs - performance.now());
            followed.reportDue = setTimeout(() => {
                if (followed.frame !== followed.reportedFrame)
                    reportFrame();
                followed.reportDue = null;
            }, wait);
        }

        // The frame a command left the movie on (or, at the start, the movie
        // itself): reported at once, and no arrival at the end whatever it is.
        function lookedAt(frame, byCommand = true) {
            followed.frame = frame;
            followed.at = performance.now();
            beginRun(byCommand ? frame : 1, byCommand);
            reportFrame();
        }

        function beginRun(frame, byCommand) {
            followed.runFrom = frame;
            followed.runByCommand = byCommand;
        }

        // The end, for continuous play, is where the main timeline has played the
        // cartoon. It plays in runs: frames one after another, each look finding
        // it no further on than the time since it came to the frame before allows.
        // A run begins at frame 1, where a command put the timeline, or where the
        // movie jumped to. The movie ends when a run reaches the last frame (to
        // halt there, or to pass it between two looks and come round) and holds
        // at least cartoonSeconds of frames at the movie's rate; a run a command
        // began needs the whole timeline that long. So a main timeline that holds
        // or loops a few frames while a clip plays the cartoon (loaders,
        // preloaders, games), or is too short to be one, never ends: the user
        // goes on with Next.
        // A few seconds: the shortest cartoons of the demo run 3.2 s.
        const cartoonSeconds = 3;
        // A look may find the timeline a few frames further on than the time
        // since the previous frame was first seen allows (the page and Ruffle do
        // not keep time to the frame), and Ruffle catches up frames after a stall
        // of the page. A hold longer than a stall is a halt: from there only the
        // next few frames continue the run, not a jump.
        const lookSlack = 2;
        const stallMs = 1000;

        function runIsCartoon() {
            const frames = followed.runByCommand ? followed.totalFrames : followed.totalFrames - followed.runFrom + 1;
            return frames >= cartoonSeconds * followed.frameRate;
        }

        function pollFrame() {
            const now = performance.now();
            const frame = callTimeline("frame");
            if (typeof frame !== "number" || frame === followed.frame)
                return;
            const ran = Math.min(now - followed.at, stallMs) * followed.frameRate / 1000 + lookSlack;
            followed.at = now;
            const last = followed.totalFrames;
            const previous = followed.frame;
            followed.frame = frame;
            const onward = frame > previous && frame - previous <= ran;
            // The frames that can have run carry it past the end and round to `frame`.
            const cameRound = frame < previous && ran >= last - previous + frame;
            // Arriving by coming round from a last frame already seen is no second arrival.
            const arrived = onward ? frame === last : cameRound && previous !== last;
            if (arrived && runIsCartoon()) {
                reportFrame();
                say("end", {});
            } else {
                reportFrameSoon();
            }
            if (cameRound)
                beginRun(1, false);
            else if (!onward)
                beginRun(frame, false);
        }

        function goto(method, frame) {
            lookedAt(callTimeline(method, Math.min(Math.max(frame, 1), followed.totalFrames)));
        }

        // Frame-exact commands on a Seekable timeline. A goto to the frame shown
        // runs no frame again; it only plays or halts.
        const timelineCommands = {
            play() {
                if (!player.isPlaying)
                    player.play();
                goto("gotoAndPlay", callTimeline("frame"));
            },
            stopPlay: () => goto("gotoAndStop", callTimeline("frame")),
            rewind: () => goto("gotoAndStop", 1),
            back: () => goto("gotoAndStop", callTimeline("frame") - 1),
            forward: () => goto("gotoAndStop", callTimeline("frame") + 1),
            async seek(frame) {
                const { playing } = await withMenu();
                goto(playing ? "gotoAndPlay" : "gotoAndStop", frame);
            },
        };

        // Halting the root timeline before its first frame has run would keep that
        // frame from ever showing, so commands wait until the timeline has left
        // frame 1 or was halted there by the movie itself. The menu may lack the
        // timeline for a moment after the metadata. A movie that keeps looping on
        // frame 1, or hides its menu, gets the span of some of its frames.
        async function timelineStarted() {
            const metadata = player.metadata || {};
            if (!(metadata.numFrames > 1))
                return;
            const frameMs = 1000 / (metadata.frameRate || 12);
            const since = await nextFrame();
            for (;;) {
                const state = await withMenu();
                if (state.hasTimeline && (!state.playing || state.pastFirstFrame))
                    return;
                if (await nextFrame() - since > 20 * frameMs)
                    return;
            }
        }

        let panicWatch = null;
        function start() {
            if (closed)
                return;
            player = window.RufflePlayer.newest().createPlayer();
            player.addEventListener("loadedmetadata", async () => {
                applyVolume();
                say("loaded", {});
                followTimeline();
                await timelineStarted();
                movieLoaded();
            });
            player.onFSCommand = (command, args) => say("fscommand", { command, args: String(args) });
            // Ruffle's own error panel (a file that is no movie, among others) is
            // English and full of links: ours replaces it.
            panicWatch = new MutationObserver(() => {
                if (player.shadowRoot.getElementById("panic"))
                    fail(texts.unplayable + "\n" + movie);
            });
            panicWatch.observe(player.shadowRoot, { childList: true, subtree: true });
            document.body.appendChild(player);
            player.load({ url: movie, base: new URL(".", movie).href })
                .catch(error => fail(texts.unloadable + "\n" + String(error)));
        }

        // The player goes, and Ruffle's instance with it: its sound, its timers,
        // its frames. Commands still queued find the session closed.
        function close() {
            closed = true;
            clearInterval(followed.poll);
            clearTimeout(followed.reportDue);
            if (panicWatch)
                panicWatch.disconnect();
            if (player)
                player.remove();
            message.hidden = true;
            message.textContent = "";
        }

        const self = {
            movie,
            base,
            texts,
            timelineScripted: false,
            fail,
            watchCutShort,
            applyVolume,
            close,
            command(name, ...args) {
                queue = queue.then(() => timelineReady).then(() => {
                    const route = followed.seekable ? timelineCommands : commands;
                    return !failed && !closed && route[name] && route[name](...args);
                }).catch(error => console.error(error));
            },
        };
        // When the page gets to the movie, for the benchmark's split of a start.
        say("opened", {});
        loadRuffle().then(start, () => fail(texts.noPlayer));
        return self;
    }

    // Commands wait for the movie, in the order they were given; seeking
    // needs a Seekable timeline.
    window.zirrabee = {
        open(address, base, serial, texts) {
            if (current)
                current.close();
            current = session(address, base, serial, texts);
        },
        command(name, ...args) {
            if (current)
                current.command(name, ...args);
        },
        setVolume(percent) {
            volume = percent;
            if (current)
                current.applyVolume();
        },
        // The page waits for its next movie.
        close() {
            if (current)
                current.close();
            current = null;
        },
    };

    let ruffle = null;
    function loadRuffle() {
        if (!ruffle) {
            ruffle = new Promise((resolve, reject) => {
                const script = document.createElement("script");
                script.src = "ruffle/ruffle.js";
                script.onload = resolve;
                script.onerror = reject;
                document.head.appendChild(script);
            });
        }
        return ruffle;
    }

    // A page's first player fetches and compiles Ruffle's wasm. A spare page
    // has a player of an empty movie pay for that before its own movie comes;
    // the empty player goes once it has been built. A movie opened meanwhile
    // does not wait for it: both players wait for the same compilation.
    const emptyMovie = new Uint8Array([0x46, 0x57, 0x53, 10, 15, 0, 0, 0, 0, 0, 12, 1, 0, 0, 0]);
    async function warmUp() {
        await loadRuffle();
        if (current !== null)
            return;
        const warming = window.RufflePlayer.newest().createPlayer();
        warming.style.cssText = "position: absolute; visibility: hidden;";
        document.body.appendChild(warming);
        try {
            await warming.load({ data: emptyMovie, autoplay: "off" });
        } finally {
            warming.remove();
        }
    }

    document.addEventListener("DOMContentLoaded", () => {
        if (new URLSearchParams(location.search).has("warm")) {
            // A failure here is the movie's to report, the same way as on a page that was not warmed.
            // Marks the spare as ready for whoever looks at the page.
            warmUp().then(() => { document.body.dataset.ruffle = "warm"; }, () => {});
        } else {
            loadRuffle().catch(() => {});
        }
    });
})();
