# SPDX-License-Identifier: MIT
# tests/web/storage_test.py PAGE_DIR — drive C: of the web page in the browser's storage, as
# users keep it: two tabs of one browser each SAVE through the program and upload, and a third
# holds every file byte for byte; two tabs' SAVEs close together are both in the list of the
# fonts saved; a delete in one tab reaches the others and is not undone; a tab closed right
# after its SAVE keeps it; with the browser's profile on a full file system
# the panel says the SAVE was not saved in the browser, and once space is freed the next SAVE
# writes it and the one before, both still there after a reload.
# Exit 77 (skipped) where the page is not built, unless CI is set; the full-disk case is
# skipped, saying why, only where no tmpfs can be mounted.
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

import devtools
from page_runs import require_page, settle

LISTED = "[...document.querySelectorAll('#file-list .name')].map(e => e.textContent)"


class Tab(devtools.Browser):
    """One more tab of `browser`'s Chromium, on the page at `url`, with its own DevTools session."""

    def __init__(self, browser, url):
        self.process = None
        target = browser.call("Target.createTarget", url="about:blank")["targetId"]
        self.target, self.browser = target, browser
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/list"))
        page = next(t for t in targets if t.get("id") == target)
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        self.next_id, self.events, self.console = 0, [], []
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.open(url)

    def close(self):
        """Closes the tab as a user does, whatever it is doing."""
        self.socket.close()
        self.browser.call("Target.closeTarget", targetId=self.target)






def save(page, name, written=True):
    """The program's LETTERS, SAVE, the name, Enter; until the file is on drive C: (in the
    tab's memory) and, when `written`, the write to the browser's storage has come back."""
    name_to_save(page, name)
    save_named(page, name, written)


def name_to_save(page, name):
    """LETTERS, SAVE and the name typed, not yet Enter. The first click shows the menu bar,
    which stays after a SAVE."""
    page.evaluate("document.getElementById('canvas').focus()")
    if not getattr(page, "bar_shown", False):
        page.click(160, 3); settle(page)
        page.bar_shown = True
    page.click(160, 3); settle(page)
    page.click(160, 25); settle(page, 0.5)
    page.type(name); settle(page)


def save_named(page, name, written=True):
    """Enter on the name name_to_save typed; as save() waits."""
    page.evaluate("document.body.dataset.driveSaved = ''; document.body.dataset.driveFailed = ''")
    page.key("Enter")
    page.wait_for(f"Module.FS.analyzePath('/C/{name}').exists", what=f"{name} on drive C:")
    if written:
        page.wait_for("document.body.dataset.driveSaved", what=f"{name} written to the browser's storage")
        settle(page, 2)   # the program's own word on the SAVE, and back to the screen


def upload(page, paths):
    page.upload("#upload", paths)
    names = json.dumps([os.path.basename(p) for p in paths])
    page.wait_for(f"{names}.every(n => {LISTED}.includes(n))", what=f"the uploads {names} listed")
    page.wait_for("document.body.dataset.driveSaved", what="the uploads written to the browser's storage")


def listed(page):
    return page.evaluate(LISTED)


def test_two_tabs_keep_each_others_files(browser, server, work):
    url = server.url + "/runica.html"
    uploads = {}
    for name, size in (("UPA.BIN", 3000), ("UPB.BIN", 5)):
        uploads[name] = os.urandom(size)
        with open(os.path.join(work, name), "wb") as f:
            f.write(uploads[name])
    a = browser
    a.open(url)
    b = Tab(browser, url)
    try:
        save(a, "FONTA")
        save(b, "FONTB")
        upload(a, [os.path.join(work, "UPA.BIN")])
        upload(b, [os.path.join(work, "UPB.BIN")])
        # Each tab takes up the other's writes and lists them.
        for page in (a, b):
            page.wait_for(f"['FONTA', 'FONTB', 'UPA.BIN', 'UPB.BIN'].every(n => {LISTED}.includes(n))",
                          what="both tabs' files listed in each tab")
        fonts = {n: a.drive_file(n) for n in ("FONTA", "FONTB")}
        assert fonts["FONTA"] and fonts["FONTA"] == b.drive_file("FONTA"), "the tabs hold other FONTAs"
        assert fonts["FONTB"] and fonts["FONTB"] == b.drive_file("FONTB"), "the tabs hold other FONTBs"
        third = Tab(browser, url)
        try:
            for name, want in list(fonts.items()) + list(uploads.items()):
                assert third.drive_file(name) == want, f"a new tab holds another {name} (or none)"
        finally:
            third.close()

        # A delete in one tab is one in the others, and a write of the other tab after it
        # does not bring the file back.
        a.evaluate("window.confirm = () => true;"
                   " document.querySelector(\"#file-list li:has(.name[data-name='UPB.BIN']) button:last-child\").click()")
        a.wait_for("document.body.dataset.driveSaved", what="the delete written")
        b.wait_for(f"!{LISTED}.includes('UPB.BIN')", what="the delete of UPB.BIN reaching the other tab")
        save(b, "FONTB2")
        # A tab closed right after its SAVE keeps it.
        save(b, "LAST", written=False)
        b.close()
        b = None
        third = Tab(browser, url)
        try:
            names = listed(third)
            assert "LAST" in names, f"the SAVE of a tab closed right after it is lost: {names}"
            assert "UPB.BIN" not in names and third.drive_file("UPB.BIN") is None, "a deleted file came back"
            for name in ("FONTA", "FONTB", "FONTB2", "UPA.BIN"):
                assert name in names, f"{name} is lost: {names}"
        finally:
            third.close()
    finally:
        if b is not None:
            b.close()


# Holds back, while window.holdAnnouncements is true, the other tabs' announcements of their
# writes to the tab's drive: as when a SAVE here comes before another tab's write is taken up.
HOLD_ANNOUNCEMENTS = """
window.holdAnnouncements = false;
window.BroadcastChannel = class extends window.BroadcastChannel {
  set onmessage(take) { super.onmessage = e => { if (!window.holdAnnouncements) take(e); }; }
  get onmessage() { return super.onmessage; }
};
"""


def test_two_tabs_saving_at_once_keep_both_fonts_listed(browser, server, work):
    url = server.url + "/runica.html"
    a = browser
    a.open(url)
    b = Tab(browser, url)
    try:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=HOLD_ANNOUNCEMENTS)
        b.reload()
        name_to_save(a, "TABA")
        name_to_save(b, "TABB")
        # B's SAVE reads B's list before A's write of its own reaches B.
        b.evaluate("window.holdAnnouncements = true")
        save_named(a, "TABA")
        save_named(b, "TABB")
        b.evaluate("window.holdAnnouncements = false")
        fonts = ".runica/fonts"
        both = ("font=/C/TABA\n", "font=/C/TABB\n")
        third = Tab(browser, url)
        try:
            listed_fonts = (third.drive_file(fonts) or b"").decode()
            assert all(f in listed_fonts for f in both), f"a new tab's list of fonts is {listed_fonts!r}"
        finally:
            third.close()
        for page, which in ((b, "the tab that merged"), (a, "the other tab")):
            page.wait_for(f"(() => {{ const t = new TextDecoder().decode(Module.FS.readFile('/C/{fonts}'));"
                          f" return {json.dumps(both)}.every(f => t.includes(f)); }})()",
                          what=f"both fonts in the list {which} holds")
    finally:
        b.close()


def mount_tmpfs(folder, size):
    """A tmpfs of `size` at `folder`; the reason where it cannot be mounted, else None."""
    if os.geteuid() != 0:
        return "not root: no tmpfs can be mounted for the full-disk case"
    run = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder], capture_output=True,
                         text=True)
    return None if run.returncode == 0 else f"no tmpfs can be mounted here: {run.stderr.strip()}"


def fill(folder):
    """Fills the file system of `folder` to its last byte; the filler's path."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 65536)
                f.flush()
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
                f.flush()
        except OSError:
            pass
    return path


def test_a_full_disk_is_said_and_a_later_save_survives(server, work):
    disk = os.path.join(work, "disk")
    os.mkdir(disk)
    reason = mount_tmpfs(disk, "256m")
    if reason:
        return reason
    try:
        browser = devtools.Browser(profile_in=disk)
        try:
            browser.open(server.url + "/runica.html")
            settle(browser, 1)
            filler = fill(disk)
            save(browser, "FULL", written=False)
            line = browser.wait_for("document.body.dataset.driveFailed && document.getElementById('saved').textContent",
                                    seconds=15, what="the panel's word on the write")
            assert line == "NOT saved in the browser yet: its storage is full", f"with the disk full the panel says {line!r}"
            settle(browser, 2)
            os.remove(filler)
            save(browser, "FREED")
            line = browser.evaluate("document.getElementById('saved').textContent")
            assert line == "saved in the browser", f"after space was freed the panel says {line!r}"
            want = {n: browser.drive_file(n) for n in ("FULL", "FREED")}
            browser.reload()
            for name, bytes_ in want.items():
                assert browser.drive_file(name) == bytes_, f"{name} is not on drive C: after the reload"
        finally:
            browser.close()
    finally:
        subprocess.run(["umount", "-l", disk], check=False)
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: storage_test.py PAGE_DIR")
    page = os.path.abspath(sys.argv[1])
    require_page(page)
    server = devtools.Server(page)
    work = tempfile.mkdtemp(prefix="runica-web-storage-")
    failed, skipped = 0, None
    try:
        for test in (test_two_tabs_keep_each_others_files, test_two_tabs_saving_at_once_keep_both_fonts_listed,
                     test_a_full_disk_is_said_and_a_later_save_survives):
            started = time.monotonic()
            browser = None if test is test_a_full_disk_is_said_and_a_later_save_survives else devtools.Browser()
            try:
                reason = test(browser, server, work) if browser else test(server, work)
                if reason:
                    skipped = reason
                    print(f"skip {test.__name__}: {reason}")
                else:
                    print(f"ok   {test.__name__} ({time.monotonic() - started:.1f} s)")
            except (AssertionError, devtools.PageError) as error:
                failed += 1
                print(f"FAIL {test.__name__}: {error}")
                if browser and browser.console:
                    print("     console: " + " | ".join(browser.console[-10:]))
            finally:
                if browser:
                    browser.close()
    finally:
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 77 if skipped else 0)


if __name__ == "__main__":
    main()
