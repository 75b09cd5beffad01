"use strict";

// The movie control's page: hosts Ruffle, routes its network access through
// the application and carries out the control's commands.
(() => {
    // The page is made before its movie is known; the control opens the movie in it.
    let movie = null;
    // 0 to 100, as the control gives it.
    let volume = 100;

    // Events for the application, read from the console by the control.
    function report(event, detail) {
        console.log("zirrabee:" + JSON.stringify(Object.assign({ event }, detail)));
    }

    let player = null;

    // Ruffle drops a volume given before its instance exists; by the time of
    // the movie's metadata it exists and no frame has run yet.
    function applyVolume() {
        if (player)
            player.volume = volume / 100;
    }

    function fail(text) {
        const message = document.getElementById("message");
        if (!message.hidden)
            return;
        message.textContent = text;
        message.hidden = false;
        if (player)
            player.style.visibility = "hidden";
        report("failed", { message: text });
    }

    // The site sends no CORS headers, so http(s) goes through the
    // application's proxy, beside this page under its own token.
    function routed(url) {
        if (url.protocol !== "http:" && url.protocol !== "https:")
            return url;
        return new URL("web/" + url.protocol.slice(0, -1) + "/" + url.host + url.pathname + url.search,
                       location.href);
    }

    // Whether a compressed (CWS) movie's stream inflates to less than the
    // length its header gives.
    async function cutShort(bytes) {
        const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 8));
        if (head.length < 8 || String.fromCharCode(head[0], head[1], head[2]) !== "CWS")
            return false;
        const declared = new DataView(bytes).getUint32(4, true);
        const reader = new Blob([new Uint8Array(bytes, 8)]).stream()
            .pipeThrough(new DecompressionStream("deflate")).getReader();
        let length = 8;
        try {
            for (let part = await reader.read(); !part.done; part = await reader.read())
                length += part.value.length;
        } catch (error) {
            // A stream cut short ends in an error, after what it had.
        }
        return length < declared;
    }

    // A compressed movie cut short leaves Ruffle waiting for the rest for
    // ever: its header comes, never a frame, never an error. Once the whole
    // file is here and a few seconds have passed without the timeline moving
    // on from its first frame, the movie is not coming.
    const frameWaitMs = 5000;
    async function movieDownloaded(bytes) {
        if (!await cutShort(bytes))
            return;
        setTimeout(async () => {
            if (!player || !(await withMenu()).pastFirstFrame)
                fail("这个动画无法播放。\n" + movie);
        }, frameWaitMs);
    }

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
        const target = routed(address);
        if (target.protocol !== location.protocol)
            return nativeFetch(input, init);
        const method = (init && init.method) || (request ? request.method : "GET");
        let body = init && init.body !== undefined ? init.body : null;
        if (body === null && request && method !== "GET" && method !== "HEAD")
            body = await request.arrayBuffer();
        const isMovie = movie !== null && address.href === new URL(movie).href;
        return new Promise((resolve, reject) => {
            const xhr = new XMLHttpRequest();
            xhr.open(method, target.href);
            xhr.responseType = "arraybuffer";
            xhr.onload = () => {
                const response = new Response(xhr.response, {
                    status: xhr.status || 200,
                    statusText: xhr.statusText,
                    headers: responseHeaders(xhr, target),
                });
                // Ruffle takes the movie's own address from the response.
                Object.defineProperty(response, "url", { value: address.href });
                resolve(response);
                if (isMovie)
                    movieDownloaded(xhr.response);
            };
            xhr.onerror = () => {
                if (isMovie)
                    fail("这个动画无法载入。\n" + address.href);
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
        // FSCommand and ExternalInterface, the movie's way to talk to the
        // player, reach the page only with script access. That also lets a
        // movie run script in this page; the page can still reach nothing but
        // the site and the movie's own host: the application refuses every
        // other address, whichever way it is asked for.
        allowScriptAccess: true,
        allowFullscreen: false,
        upgradeToHttps: false,
        warnOnUnsupportedContent: false,
        polyfills: false,
        quality: "high",
        scale: "showAll",
        logLevel: "error",
    };

    let movieLoaded;
    let queue = new Promise(resolve => { movieLoaded = resolve; });

    // Ruffle's API has no frame commands. Its context menu carries Flash's own
    // Play (a toggle of the main timeline, checked while it plays), Rewind and
    // Back (disabled on frame 1) and Forward for movies of more than one frame,
    // so the commands run those items without showing the menu. Pausing goes
    // through the same toggle: suspending the player would take the items away.
    // Labels are English: the profile pins it.
    const hiddenMenu = document.createElement("style");
    hiddenMenu.textContent = "#context-menu-overlay { visibility: hidden; }";
    const nextTask = () => new Promise(resolve => setTimeout(resolve, 0));
    const nextFrame = () => new Promise(resolve => requestAnimationFrame(resolve));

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

    // Commands wait for the movie, in the order they were given.
    window.zirrabee = {
        open(address) {
            movie = address;
            loadRuffle().then(start, () => fail("动画播放器无法启动。"));
        },
        command(name) {
            queue = queue.then(() => commands[name]()).catch(error => console.error(error));
        },
        setVolume(percent) {
            volume = percent;
            applyVolume();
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
        if (movie !== null)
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

    function start() {
        player = window.RufflePlayer.newest().createPlayer();
        player.addEventListener("loadedmetadata", async () => {
            applyVolume();
            report("loaded", {});
            await timelineStarted();
            movieLoaded();
        });
        player.onFSCommand = (command, args) => report("fscommand", { command, args: String(args) });
        // Ruffle's own error panel (a file that is no movie, among others) is
        // English and full of links: ours replaces it.
        new MutationObserver(() => {
            if (player.shadowRoot.getElementById("panic"))
                fail("这个动画无法播放。\n" + movie);
        }).observe(player.shadowRoot, { childList: true, subtree: true });
        document.body.appendChild(player);
        player.load({ url: movie, base: new URL(".", movie).href })
            .catch(error => fail("这个动画无法载入。\n" + String(error)));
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
