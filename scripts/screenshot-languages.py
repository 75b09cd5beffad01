#!/usr/bin/env python3
"""Takes the README's pictures of the interface in Chinese and in English: the real client
against the demo site and catalogue, a category open and a title's menu shown, once with
LANGUAGE=zh_CN and once with LANGUAGE=en.

Run by scripts/screenshots with the build's settings; writes OUT-zh.png and OUT-en.png.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e import MAIN_CAPTION, TITLE, Run, drive  # noqa: E402

# The main window's caption; the English splash is called "Zirrabee Kids' Songs" alone.
LANGUAGES = {"zh": ("zh_CN", MAIN_CAPTION), "en": ("en", "Zirrabee Kids' Songs  V")}


def main():
    out = os.path.abspath(sys.argv.pop(sys.argv.index("--out") + 1))
    sys.argv.remove("--out")

    def steps(run, log):
        for suffix, (language, caption) in LANGUAGES.items():
            run.start_client(log, caption=caption, LANGUAGE=language)
            run.open_category()
            run.stack.click(*run.tree_row(TITLE.row))
            run.stack.xdotool("click", "3")
            time.sleep(1)
            run.stack.screenshot(run.main, f"{out}-{suffix}.png", on_screen=True)
            run.stack.key("Escape")
            run.quit()
            print(f"screenshot-languages: {out}-{suffix}.png")
    return drive(__doc__.splitlines()[0], Run, steps)


if __name__ == "__main__":
    sys.exit(main())
