#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# bench/web_bench.py PAGE_DIR — the web page's figures for `make bench`, in headless
# Chromium: the main thread's busy time (the DevTools protocol's TaskDuration) over 10 s idle
# in the capture loop with SAMPLE.CEL loaded and at the browser's drive prompt, beside the
# same for an empty page of the same server; the time from navigation to the first frame drawn on the canvas; the .wasm size;
# the time 2 000 files uploaded at once take to be listed and written to the browser's storage.
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import devtools  # noqa: E402

IDLE_SECONDS = 10
UPLOADS = 2000


def upload_seconds(browser, folder):
    paths = []
    for i in range(UPLOADS):
        paths.append(os.path.join(folder, f"UP{i:05d}.BIN"))
        with open(paths[-1], "wb") as f:
            f.write(bytes([i % 256]) * 64)
    browser.evaluate("document.body.dataset.driveSaved = ''")
    started = time.monotonic()
    browser.upload("#upload", paths)
    browser.wait_for(f"document.querySelectorAll('#file-list .name').length >= {UPLOADS}"
                     " && document.body.dataset.driveSaved", seconds=300, what="the uploads listed and written")
    return time.monotonic() - started


def busy_ms(browser, seconds):
    def task():
        metrics = browser.call("Performance.getMetrics")["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
    before = task()
    browser.pump(seconds)
    return (task() - before) * 1000


def main():
    page = sys.argv[1]
    if not os.path.exists(os.path.join(page, "runica.html")):
        print(f"no page in {page}: `make web` builds it")
        return
    empty = tempfile.TemporaryDirectory(prefix="runica-web-bench-")
    with open(os.path.join(empty.name, "empty.html"), "w") as f:
        f.write("<!DOCTYPE html><title>empty</title>\n")
    server = devtools.Server(page)
    blank = devtools.Server(empty.name)
    browser = devtools.Browser(width=1280, height=760)
    try:
        b = browser
        b.call("Performance.enable")
        starts = []
        for _ in range(3):
            b.call("Page.navigate", url="about:blank")
            time.sleep(0.2)
            b.open(server.url + "/runica.html")
            b.wait_for("Module.runica.firstFrameAt", what="the first frame")
            starts.append(b.evaluate("Module.runica.firstFrameAt"))
        # SCREEN, LOAD CEL, SAMPLE.CEL, RETURN, the box over A: the capture loop, idle.
        for step in [lambda: b.click(20, 3), lambda: b.click(20, 3), lambda: b.click(20, 13),
                     lambda: b.key("Enter"), lambda: b.key("Enter"), lambda: b.click(300, 3),
                     lambda: b.move(24, 104)]:
            step()
            b.pump(0.6)
        b.pump(1)
        capture = busy_ms(b, IDLE_SECONDS)
        # SCREEN, LOAD CEL: the browser's drive prompt, its cursor blinking.
        for step in [lambda: b.click(20, 3), lambda: b.click(20, 3), lambda: b.click(20, 13)]:
            step()
            b.pump(0.6)
        b.pump(1)
        prompt = busy_ms(b, IDLE_SECONDS)
        uploads = upload_seconds(b, empty.name)
        b.call("Page.navigate", url=blank.url + "/empty.html")
        b.pump(1)
        idle_empty = busy_ms(b, IDLE_SECONDS)
    finally:
        browser.close()
        server.close()
        blank.close()
    wasm = os.path.getsize(os.path.join(page, "runica.wasm"))
    print(f"Main-thread busy time over {IDLE_SECONDS} s idle: capture loop {capture:.1f} ms"
          f" ({capture / IDLE_SECONDS / 10:.3f}% of the thread), the drive prompt with its blinking cursor"
          f" {prompt:.1f} ms, an empty page {idle_empty:.1f} ms")
    print(f"{UPLOADS} files uploaded at once, listed and written to the browser's storage: {uploads:.1f} s")
    print("Navigation to the first frame on the canvas: " + ", ".join(f"{s:.0f} ms" for s in sorted(starts)))
    print(f"runica.wasm: {wasm} bytes ({wasm / 1024:.0f} KiB); runica.data: "
          f"{os.path.getsize(os.path.join(page, 'runica.data'))} bytes")


if __name__ == "__main__":
    main()
