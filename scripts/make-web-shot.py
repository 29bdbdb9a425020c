#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# scripts/make-web-shot.py PAGE_DIR OUT — makes docs/web.png, the manual's picture of the
# web page: SAMPLE.CEL loaded and the capture box over A, with the panel beside it, as
# headless Chromium shows the page at 1280x760.
import base64
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import devtools  # noqa: E402


def main():
    page, out = sys.argv[1:3]
    server = devtools.Server(page)
    browser = devtools.Browser(width=1280, height=760)
    try:
        b = browser
        b.open(server.url + "/runica.html")
        for step in [lambda: b.click(20, 3), lambda: b.click(20, 3), lambda: b.click(20, 13),
                     lambda: b.key("Enter"), lambda: b.key("Enter"), lambda: b.click(300, 3),
                     lambda: b.move(24, 104)]:
            step()
            b.pump(0.6)
        b.pump(2)   # the storage note
        shot = b.call("Page.captureScreenshot", format="png")
        with open(out, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
