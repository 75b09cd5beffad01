"use strict";

// The player keeps its movie rewriter inside player.js, a page script that
// hands nothing out. This runs that script's text once more against a
// stand-in page and hands out its two functions under the names the
// rewriter's module gives them: ZirrabeeSwf.readMovie and withTimelineScript.
(() => {
    const request = new XMLHttpRequest();
    request.open("GET", "player/player.js", false);
    request.send();
    const text = request.responseText.replace(/\}\)\(\);\s*$/,
        "globalThis.ZirrabeeSwf = { readMovie, withTimelineScript };\n})();");
    const page = { fetch() {}, addEventListener() {}, createElement: () => ({}) };
    new Function("window", "document", text)(page, page);
})();
