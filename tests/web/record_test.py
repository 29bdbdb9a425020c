# SPDX-License-Identifier: MIT
# tests/web/record_test.py PAGE_DIR SCRIPT CONVERT DEMO — the page goes on where the user left
# off, in headless Chromium as a user drives it: a reload shows the picture opened last in its
# own colours (the pixels of `runica-convert view` of its CEL with its palette), then, once a
# font is saved, that font at its box size with its picture; the record lies in /C/.runica,
# which neither the program's browser nor the Files list shows; Files' go on takes the
# recorded size and is offered only for fonts; and Open picture keeps the glyph store and the
# box size, glyphs not saved staying unsaved.
# Exit 77 (skipped) where the page is not built, unless CI is set; Chromium is on the test
# install list, so without it the test fails.
import io
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

import devtools
import page_runs
from page_runs import integer_scaling, load_first_cel, require_page, run_cases, settle





def start(b, server):
    b.open(server.url + "/runica.html")
    integer_scaling(b)


def reload(b):
    b.reload()
    settle(b, 0.5)
    integer_scaling(b)


# Where the default box holds each letter of SAMPLE.CEL exactly.
def box_over(letter):
    k = ord(letter) - 32
    return 20 * (k % 16) + 4, 60 + 20 * (k // 16) + 4


def grab(b, letter):
    b.move(*box_over(letter)); settle(b)
    b.key(letter); settle(b, 0.5)
    b.key("Y"); settle(b, 2.2)   # the beep and the pause of 1.5 s


def wider(b, times):
    for _ in range(times):
        b.key("`"); settle(b)


def save(b, name):
    """SAVE under `name`, then RETURN: capturing again."""
    page_runs.save(b, name)
    b.click(300, 3); settle(b, 0.5)


def open_picture(b, path, name):
    b.evaluate("window.asked = false; window.confirm = () => { window.asked = true; return true; };"
               " document.getElementById('picture-line').textContent = ''")
    b.upload("#picture", [path])
    line = b.wait_for("!document.getElementById('picture-line').textContent.startsWith('Converting')"
                      " && document.getElementById('picture-line').textContent", what=f"{path} opened")
    assert line.startswith(f"Shown: {name}.CEL and {name}.COL ("), f"Open picture says {line!r}"
    settle(b, 1)


def screen(b):
    """The 320x200 screen the canvas shows, a pixel from the middle of each block."""
    shown = Image.open(io.BytesIO(b.canvas_png())).convert("RGB")
    assert shown.size == (1600, 1200), f"the canvas is {shown.size}, not 1600x1200"
    return [shown.getpixel((x * 5 + 2, y * 6 + 3)) for y in range(200) for x in range(320)]


def view(b, tools, work, name):
    """`runica-convert view` of drive C:'s NAME.CEL with NAME.COL, as 320x200 RGB pixels."""
    for ext in (".CEL", ".COL"):
        with open(os.path.join(work, name + ext), "wb") as f:
            f.write(b.drive_file(name + ext))
    run = subprocess.run([tools.convert, "view", name + ".CEL", name + ".png", "--palette", name + ".COL"], cwd=work,
                         capture_output=True, text=True, timeout=30)
    assert run.returncode == 0, run.stderr
    return list(Image.open(os.path.join(work, name + ".png")).convert("RGB").getdata())


def assert_shows(b, tools, work, name, what):
    """The screen is NAME.CEL in NAME.COL's colours but for the capture box and its readout."""
    want = view(b, tools, work, name)
    differ = sum(1 for a, w in zip(screen(b), want) if a != w)
    assert differ < 1000, f"{what}: {differ} of 64000 screen pixels are not {name}.CEL's in {name}.COL's colours"


class Tools:
    def __init__(self, script, convert, demo):
        self.script, self.convert, self.demo = script, convert, demo


def script_font(tools, steps, name):
    """The font runica-script saves as `name` after `steps`, in a fresh copy of the demo folder."""
    folder = tempfile.mkdtemp(prefix="runica-web-record-")
    try:
        for n in ("SMALL.FON", "PALLETTE.COL", "SAMPLE.CEL"):
            shutil.copy(os.path.join(tools.demo, n), folder)
        with open(os.path.join(folder, "steps.script"), "w") as f:
            f.write("\n".join(steps) + "\n")
        subprocess.run([tools.script, "steps.script"], cwd=folder, capture_output=True, timeout=60,
                       env=dict(os.environ, XDG_STATE_HOME=folder))
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(folder)


def letters_gif(work):
    gif = Image.new("P", (320, 200))
    gif.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, (i * 40) % 256)])
    gif.putdata([(x // 20 + y // 25) % 16 for y in range(200) for x in range(320)])
    path = os.path.join(work, "letters.gif")
    gif.save(path)
    return path


def test_a_reload_goes_on_with_the_picture_then_the_font(b, server, tools, work):
    start(b, server)
    open_picture(b, letters_gif(work), "LETTERS")
    assert b.drive_file(".runica/last-picture") == b"runica state 1\npicture=/C/LETTERS.CEL\npalette=/C/LETTERS.COL\n"
    # A picture opened with no font saved since: the reload shows it alone, in its colours.
    reload(b)
    assert_shows(b, tools, work, "LETTERS", "the reload after Open picture")

    # 12x10, "A" grabbed off the picture, SAVE: the record is the desktop's, with paths on C:.
    wider(b, 2)
    b.move(40, 50); settle(b)
    b.key("A"); settle(b, 0.5)
    b.key("Y"); settle(b, 2.2)
    save(b, "UPPER")
    upper = b.drive_file("UPPER")
    assert len(upper) == 62 * 12 * 10 and any(upper), "UPPER is not the glyph grabbed at 12x10"
    assert b.drive_file(".runica/last-font") == \
        b"runica state 1\nfont=/C/UPPER\nsize=12x10\npicture=/C/LETTERS.CEL\npalette=/C/LETTERS.COL\n"
    assert b.drive_file(".runica/last-picture") is None, "a SAVE leaves the picture opened before it recorded"

    # The program's browser does not list the record's folder: the first entry LOAD CEL lists
    # at C:'s root is LETTERS.CEL, which shows as before.
    load_first_cel(b)
    assert_shows(b, tools, work, "LETTERS", "LOAD CEL of the first entry listed")

    # Every start goes on with the font at its box size, and its picture in its colours.
    reload(b)
    assert_shows(b, tools, work, "LETTERS", "the reload after SAVE")
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 0, "a font gone on with counts as unsaved"
    save(b, "AGAIN")
    assert b.drive_file("AGAIN") == upper, "after the reload SAVE writes other glyphs or another size than UPPER's"

    # Files: no hidden entry; go on only for the files that can be fonts.
    for name in ("OWN.GPL", "OTHER"):
        with open(os.path.join(work, name), "wb") as f:
            f.write(bytes(6200))
    b.upload("#upload", [os.path.join(work, "OWN.GPL"), os.path.join(work, "OTHER")])
    b.wait_for("!!document.querySelector(\"#file-list .name[data-name='OTHER']\")", what="the uploads listed")
    listed = b.evaluate("[...document.querySelectorAll('#file-list li')].map(li =>"
                        " [li.querySelector('.name').textContent, [...li.querySelectorAll('button')]"
                        ".some(e => e.textContent === 'go on')])")
    want = {"AGAIN": True, "LETTERS.CEL": False, "LETTERS.COL": False, "LETTERS.gpl": False, "OTHER": True,
            "OWN.GPL": False, "PALLETTE.COL": False, "SAMPLE.CEL": False, "SMALL.FON": False, "UPPER": True}
    assert dict(listed) == want, f"the Files list is {listed}"

    # Go on with AGAIN, the font the record names, takes its 12x10 without asking; OTHER,
    # unrecorded and of a length several sizes fit, has its size asked.
    goes_on = ("window.asked = false; window.prompt = () => { window.asked = true; return '10x10'; };"
               " document.querySelector(\"#file-list li:has(.name[data-name='NAME']) button\").click(); window.asked")
    assert b.evaluate(goes_on.replace("NAME", "AGAIN")) is False, "go on with the font saved last asks its size"
    settle(b, 1)
    save(b, "THIRD")
    assert b.drive_file("THIRD") == upper, "go on with the font saved last takes another size or other glyphs"
    assert b.evaluate(goes_on.replace("NAME", "OTHER")) is True, "go on with a font of no recorded size does not ask it"


def test_open_picture_keeps_the_glyphs_and_their_box(b, server, tools, work):
    start(b, server)
    load_first_cel(b)   # SAMPLE.CEL
    wider(b, 2)
    grab(b, "A")
    save(b, "FIRST")
    grab(b, "B")
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 1
    open_picture(b, letters_gif(work), "LETTERS")
    assert b.evaluate("window.asked") is False, "Open picture asks whether to lose glyphs it keeps"
    assert_shows(b, tools, work, "LETTERS", "Open picture with a font")
    # B stays unsaved: leaving the page asks.
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 1, "Open picture made the unsaved glyphs saved"
    b.send("Page.reload")
    dialog = b.wait_event("Page.javascriptDialogOpening")
    assert dialog["type"] == "beforeunload", f"leaving asks with a {dialog['type']} dialog"
    b.call("Page.handleJavaScriptDialog", accept=False)
    settle(b)
    save(b, "KEPT")
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 0, "SAVE leaves the glyphs kept unsaved"

    steps = ["move 20 3", "click", "click", "move 20 13", "click", "key enter", "key down", "key down",
             "key enter", "move 300 3", "click", "key `", "key `"]
    for letter in "AB":
        x, y = box_over(letter)
        steps += [f"move {x} {y}", "idle 2", f"key {letter}", "key Y"]
    steps += ["move 160 3", "click", "click", "move 160 25", "click", "type KEPT", "key enter", "idle 2"]
    want = script_font(tools, steps, "KEPT")
    assert len(want) == 62 * 12 * 10
    assert b.drive_file("KEPT") == want, "the glyphs kept through Open picture differ from runica-script's"


TESTS = [test_a_reload_goes_on_with_the_picture_then_the_font, test_open_picture_keeps_the_glyphs_and_their_box]


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: record_test.py PAGE_DIR SCRIPT CONVERT DEMO")
    page, script_exe, convert_exe, demo = (os.path.abspath(a) for a in sys.argv[1:])
    require_page(page)
    tools = Tools(script_exe, convert_exe, demo)
    run_cases(TESTS, devtools.Server(page), tools, work_prefix="runica-web-record-")


if __name__ == "__main__":
    main()
