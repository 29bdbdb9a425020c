# SPDX-License-Identifier: MIT
# tests/web/page_runs.py — what every web test shares: its start (the page built, Chromium
# there), its waits, the program's steps several tests take (integer scaling, a SAVE), and
# the run of its cases, each in a fresh browser, with a line for each and the browser's last
# console lines for one that fails.
import os
import shutil
import sys
import tempfile
import time

import devtools


def skip_or_fail(reason):
    """Without the page the test skips (exit 77), but where CI is set it fails."""
    print(reason)
    sys.exit(1 if os.environ.get("CI") else 77)


def require_page(page):
    """The page `make web` built in `page`, and Chromium to drive it."""
    if not os.path.exists(os.path.join(page, "runica.html")):
        skip_or_fail(f"no page in {page}: `make web` builds it")
    if shutil.which("chromium") is None:
        print("chromium is not installed (scripts/install-deps.sh --tests installs it)")
        sys.exit(1)


def settle(browser, seconds=0.3):
    browser.pump(seconds)


ALT = 1   # the modifier bit of Alt in DevTools' key events


def integer_scaling(browser):
    """A canvas of 1600x1200 device pixels in integer scaling (Alt+F11): each screen pixel an
    exact block of 5x6, where the tests point at the screen and read it."""
    browser.evaluate("document.getElementById('canvas').style.flex = 'none';"
                     " document.getElementById('canvas').style.width = '1600px';"
                     " window.dispatchEvent(new Event('resize'))")
    settle(browser)
    browser.key("F11", modifiers=ALT)
    settle(browser, 0.5)


def load_first_cel(browser):
    """The program's SCREEN, LOAD CEL; Enter for drive C:'s root (which lists no . and ..),
    Enter for the first entry listed; RETURN."""
    browser.click(20, 3); settle(browser)
    browser.click(20, 3); settle(browser)
    browser.click(20, 13); settle(browser, 0.8)
    browser.key("Enter"); settle(browser, 0.5)
    browser.key("Enter"); settle(browser, 0.8)
    browser.click(300, 3); settle(browser, 0.5)


def save(browser, name):
    """The program's LETTERS, SAVE, the name, Enter; until drive C: has been written to
    IndexedDB. The menu bar stays open."""
    browser.click(160, 3); settle(browser)
    browser.click(160, 3); settle(browser)
    browser.click(160, 25); settle(browser, 0.5)
    browser.type(name); settle(browser)
    browser.evaluate("document.body.dataset.driveSaved = ''")
    browser.key("Enter")
    browser.wait_for("document.body.dataset.driveSaved", what="drive C: to be written to IndexedDB")
    settle(browser, 2)


def run_cases(cases, server, *args, work_prefix=None):
    """Runs each case as case(browser, server, *args[, work]) in a fresh browser (and, with
    `work_prefix`, a fresh scratch folder, removed after it); exits 1 when any failed."""
    failed = 0
    try:
        for case in cases:
            started = time.monotonic()
            browser = devtools.Browser()
            work = tempfile.mkdtemp(prefix=work_prefix) if work_prefix else None
            try:
                case(browser, server, *args, *([work] if work else []))
                print(f"ok   {case.__name__} ({time.monotonic() - started:.1f} s)")
            except (AssertionError, devtools.PageError) as error:
                failed += 1
                print(f"FAIL {case.__name__}: {error}")
                if browser.console:
                    print("     console: " + " | ".join(browser.console[-10:]))
            finally:
                browser.close()
                if work:
                    shutil.rmtree(work)
    finally:
        server.close()
    sys.exit(1 if failed else 0)
