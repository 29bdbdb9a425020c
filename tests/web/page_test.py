# SPDX-License-Identifier: MIT
# tests/web/page_test.py PAGE_DIR SCRIPT CONVERT DEMO KEY_CODES — Runica's web page in headless
# Chromium, as a user drives it: the menu bar it shows equals runica-script's shot of the same
# state scaled up, and a whole first font made with real pointer and key events is, downloaded,
# the file runica-script writes for the same steps, and still on drive C: after a reload, where
# the Files panel goes on with it; every key the script's `key` step names reaches the program,
# with and without Shift, as the codes runica-script gives it (KEY_CODES, the codes a program
# reads from runica-script's keyboard); the panel names a font by the DOS names' rule, offers
# runica-convert's export formats, and each export, with every choice of the panel, downloads
# what runica-convert writes; and a decode past its time limit is refused in one line without
# stopping the page.
# Exit 77 (skipped) where the page is not built, unless CI is set; Chromium is on the test
# install list, so without it the test fails.
import base64
import io
import itertools
import json
import os
import re
import shlex
import shutil
import string
import subprocess
import sys
import tempfile

from PIL import Image

import devtools
from page_runs import load_first_cel, require_page, run_cases, save, settle

ALT, CTRL, SHIFT = 1, 2, 8


class Tools:
    """The native programs the page is compared with, and the demo folder."""

    def __init__(self, script, convert, demo, key_codes):
        self.script, self.convert, self.demo, self.key_codes = script, convert, demo, key_codes




def script_run(script_exe, demo, steps):
    """runica-script over `steps` in a fresh copy of the demo folder: (folder, exit code)."""
    folder = tempfile.mkdtemp(prefix="runica-web-script-")
    for name in ("SMALL.FON", "PALLETTE.COL", "SAMPLE.CEL"):
        shutil.copy(os.path.join(demo, name), folder)
    with open(os.path.join(folder, "steps.script"), "w") as f:
        f.write("\n".join(steps) + "\n")
    run = subprocess.run([script_exe, "steps.script", "--shots", folder], cwd=folder, capture_output=True, timeout=60)
    return folder, run.returncode


def start(browser, server):
    browser.open(server.url + "/runica.html")
    browser.pump(0.5)




def test_menu_bar_is_the_scripts_shot_scaled(browser, server, tools):
    start(browser, server)
    # A canvas of 1600x1200 device pixels in integer scaling (Alt+F11) shows each screen
    # pixel as an exact block of 5x6: the shot scaled by nearest neighbour.
    browser.evaluate("document.getElementById('canvas').style.flex = 'none';"
                     " document.getElementById('canvas').style.width = '1600px';"
                     " window.dispatchEvent(new Event('resize'))")
    settle(browser)
    browser.key("F11", modifiers=ALT)
    browser.click(20, 3)
    settle(browser, 0.8)
    shown = Image.open(io.BytesIO(browser.canvas_png())).convert("RGB")
    folder, _ = script_run(tools.script, tools.demo, ["move 20 3", "click", "idle 2", "shot bar"])
    try:
        want = Image.open(os.path.join(folder, "bar.png")).convert("RGB").resize((1600, 1200), Image.NEAREST)
    finally:
        shutil.rmtree(folder)
    assert shown.size == (1600, 1200), f"the canvas is {shown.size}, not 1600x1200"
    differ = sum(1 for a, b in zip(shown.getdata(), want.getdata()) if a != b)
    assert differ == 0, f"{differ} canvas pixels differ from runica-script's shot of the open bar"


# Letters of SAMPLE.CEL and where the default box holds each exactly.
def box_over(letter):
    k = ord(letter) - 32
    return 20 * (k % 16) + 4, 60 + 20 * (k // 16) + 4


def test_first_font_is_the_scripts_and_outlives_a_reload(browser, server, tools):
    start(browser, server)
    b = browser
    # LOAD CEL of the first entry drive C: lists, SAMPLE.CEL.
    load_first_cel(b)
    # The speaker's tones, as the host asks the page for them.
    b.evaluate("window.tones = []; const tone = Module.runica.tone;"
               " Module.runica.tone = hz => { window.tones.push(hz); tone(hz); }")
    for letter in "ABC":
        b.move(*box_over(letter)); settle(b)
        b.key(letter); settle(b, 0.5)
        b.key("Y"); settle(b, 2.2)   # the beep and the pause of 1.5 s
    # A move of the box draws only what changed: its old and new outline and the readout,
    # a small part of the canvas, in a frame or two.
    b.evaluate("window.drawn = []; const put = Module.runica.putPixels;"
               " Module.runica.putPixels = (p, x, y, w, h) => { window.drawn.push(w * h); put(p, x, y, w, h); }")
    b.move(*box_over("D")); settle(b, 0.5)
    drawn, canvas = b.evaluate("[window.drawn, canvas.width * canvas.height]")
    assert drawn and sum(drawn) < canvas // 10, f"a move of the box drew {sum(drawn)} of {canvas} canvas pixels"
    tones = b.evaluate("window.tones")
    assert tones == [200, 0] * 3, f"three stored letters sound {tones}, not three beeps of 200 Hz"
    assert b.evaluate("Module.runica.audioState()") == "running", "Web Audio is not running after the clicks"
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 1, "three stored glyphs do not count as unsaved"
    # Leaving the page now asks; staying keeps the run.
    b.send("Page.reload")
    dialog = b.wait_event("Page.javascriptDialogOpening")
    assert dialog["type"] == "beforeunload", f"leaving asks with a {dialog['type']} dialog"
    b.call("Page.handleJavaScriptDialog", accept=False)
    settle(b)
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 1, "staying on the page lost the run"
    save(b, "MYFONT")
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 0, "SAVE leaves the glyphs unsaved"

    steps = ["move 20 3", "click", "click", "move 20 13", "click", "key enter", "key down", "key down",
             "key enter", "move 300 3", "click"]
    for letter in "ABC":
        x, y = box_over(letter)
        steps += [f"move {x} {y}", "idle 2", f"key {letter}", "key Y"]
    steps += ["move 160 3", "click", "click", "move 160 25", "click", "type MYFONT", "key enter", "idle 2"]
    folder, _ = script_run(tools.script, tools.demo, steps)
    try:
        with open(os.path.join(folder, "MYFONT"), "rb") as f:
            want = f.read()
    finally:
        shutil.rmtree(folder)
    assert len(want) == 62 * 10 * 10

    b.wait_for("[...document.querySelectorAll('#file-list .name')].some(e => e.textContent === 'MYFONT')",
               what="MYFONT in the Files panel")
    name, got = b.download("#file-list li:has(.name[data-name='MYFONT']) a")
    assert name == "MYFONT", f"the download is named {name}"
    assert got == want, "the downloaded font differs from runica-script's"

    b.reload()
    b.wait_for("[...document.querySelectorAll('#file-list .name')].some(e => e.textContent === 'MYFONT')",
               what="MYFONT listed after the reload")
    assert b.drive_file("MYFONT") == want, "after the reload drive C: holds another MYFONT"

    # Go on with it (its box size asked, 10x10): Runica starts again with its glyphs, and a
    # SAVE of them under another name writes the same bytes.
    b.evaluate("window.prompt = () => '10x10'; window.confirm = () => true;"
               " document.querySelector(\"#file-list li:has(.name[data-name='MYFONT']) button\").click()")
    settle(b, 1)
    assert b.evaluate("Module._runica_glyphs_unsaved()") == 0, "a font gone on with counts as unsaved"
    save(b, "AGAIN")
    assert b.drive_file("AGAIN") == want, "the font gone on with saves as other bytes"


# The keys of a US keyboard that type, each alone and with Shift; and the keys the script
# names, by their KeyboardEvent.key and key code (space types).
TYPING_KEYS = ["`~", "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+", "[{", "]}", "\\|",
               ";:", "'\"", ",<", ".>", "/?"] + [c + c.upper() for c in string.ascii_lowercase]
NAMED_KEYS = [("enter", "Enter", 13), ("esc", "Escape", 27), ("tab", "Tab", 9), ("backspace", "Backspace", 8),
              ("space", " ", 32), ("up", "ArrowUp", 38), ("down", "ArrowDown", 40), ("left", "ArrowLeft", 37),
              ("right", "ArrowRight", 39), ("home", "Home", 36), ("end", "End", 35), ("pgup", "PageUp", 33),
              ("pgdn", "PageDown", 34), ("ins", "Insert", 45), ("del", "Delete", 46)] + \
             [(f"f{n}", f"F{n}", 111 + n) for n in range(1, 13)]


def key_presses():
    """Every key the script's `key` step takes, as a person presses it on the page, without and
    with Shift: (the script's key, KeyboardEvent.key, modifiers, key code)."""
    presses = []
    for plain, shifted in TYPING_KEYS:
        code = ord(plain.upper()) if plain.isalnum() else 0
        presses += [(plain, plain, 0, code), (shifted, shifted, SHIFT, code)]
    for name, key, code in NAMED_KEYS:
        presses += [(name, key, 0, code), ("shift-tab" if name == "tab" else name, key, SHIFT, code)]
    for c in string.ascii_lowercase:
        presses += [(f"ctrl-{c}", c, CTRL, ord(c.upper())), (f"ctrl-{c}", c.upper(), CTRL | SHIFT, ord(c.upper()))]
    return presses


def pressed(press):
    """A press as a person names it: "Shift+Tab", "Ctrl+Shift+A", "~"."""
    _, key, modifiers, _ = press
    held = ("Ctrl+" if modifiers & CTRL else "") + ("Shift+" if modifiers & SHIFT else "")
    return held + {" ": "Space"}.get(key, key)


def as_read(codes):
    """Codes as the program reads them, a key at a time: a 0 and the scan code after it are one key."""
    keys, i = [], 0
    while i < len(codes):
        n = 2 if codes[i] == 0 else 1
        keys.append(codes[i:i + n])
        i += n
    return keys


def test_every_key_reaches_the_program_as_runica_scripts(browser, server, tools):
    # Every name of the keyboard's one table of key codes is pressed.
    with open(os.path.join(devtools.ROOT, "platform", "core", "keyboard.h")) as f:
        table = set(re.findall(r'\{"([a-z0-9-]+)", \{', f.read()))
    presses = key_presses()
    missing = table - {p[0] for p in presses}
    assert not missing, f"the test presses no key for {sorted(missing)}"
    folder = tempfile.mkdtemp(prefix="runica-web-keys-")
    try:
        with open(os.path.join(folder, "keys.script"), "w") as f:
            f.write("".join(f"key {p[0]}\n" for p in presses))
        run = subprocess.run([tools.key_codes, "keys.script"], cwd=folder, capture_output=True, text=True, timeout=30)
        assert run.returncode == 0, run.stderr
        want = as_read([int(c) for c in run.stdout.split()])
        assert len(want) == len(presses), f"runica-script read {len(want)} keys of {len(presses)}"
        # Ctrl+Break ends the run with runica-script's exit code, the same with Shift.
        for name in ("SMALL.FON", "PALLETTE.COL"):
            shutil.copy(os.path.join(tools.demo, name), folder)
        with open(os.path.join(folder, "break.script"), "w") as f:
            f.write("key ctrl-break\nidle 20\n")
        ended = subprocess.run([tools.script, "break.script"], cwd=folder, capture_output=True, text=True, timeout=30)
    finally:
        shutil.rmtree(folder)
    b = browser
    start(b, server)
    # The program reads no key while the menu bar is open: the keys wait in the keyboard
    # buffer, which holds 15, and are taken out of it after each 15.
    b.click(20, 3); settle(b)
    wrong = []
    for at in range(0, len(presses), 15):
        batch = presses[at:at + 15]
        b.press_all([p[1:] for p in batch])
        got = as_read([int(c) for c in b.evaluate("Module.UTF8ToString(Module._runica_take_waiting_keys())").split()])
        for press, w, g in itertools.zip_longest(batch, want[at:at + 15], got):
            if w != g:
                wrong.append(f"{pressed(press)} gives {g}, runica-script's `key {press[0]}` {w}")
    assert not wrong, f"keys that reach the program otherwise than runica-script's ({len(wrong)}): " + "; ".join(wrong[:12])
    assert ended.returncode == 255 and "script ended" not in ended.stderr, ended.stderr
    for modifiers in (CTRL, CTRL | SHIFT):
        b.reload()
        b.press_all([("Pause", modifiers, 19)])
        code = b.wait_for("document.body.dataset.exitCode", what="the run to end")
        assert code == str(ended.returncode), \
            f"{pressed(('', 'Pause', modifiers, 19))} ends the run with {code}, runica-script's ctrl-break with {ended.returncode}"


def test_on_a_2x_display_the_canvas_has_its_device_pixels(browser, server, tools):
    # A display of two device pixels a CSS pixel: the canvas takes twice its box's size in
    # pixels, and the pointer still finds the menu bar.
    browser.call("Emulation.setDeviceMetricsOverride", width=1280, height=760, deviceScaleFactor=2, mobile=False)
    start(browser, server)
    box = browser.canvas_box()
    size = browser.evaluate("[canvas.width, canvas.height]")
    assert size == [round(2 * box[2]), round(2 * box[3])], f"a canvas box of {box[2:]} has {size} pixels"
    browser.click(20, 3)
    settle(browser, 0.8)
    # The bar's face (colour 7 of PALLETTE.COL) across the top, in device pixels.
    face = browser.evaluate("Array.from(canvas.getContext('2d').getImageData(canvas.width / 2, 2, 1, 1).data)")
    folder, _ = script_run(tools.script, tools.demo, ["move 20 3", "click", "idle 2", "shot bar"])
    try:
        want = Image.open(os.path.join(folder, "bar.png")).convert("RGB").getpixel((160, 0))
    finally:
        shutil.rmtree(folder)
    assert tuple(face[:3]) == want, f"the top of the canvas is {face[:3]}, not the open bar's {want}"


def test_without_webassembly_the_page_says_so_in_one_sentence(browser, server, tools):
    # A browser without WebAssembly, as the page finds it.
    browser.call("Page.addScriptToEvaluateOnNewDocument", source="delete window.WebAssembly;")
    browser.call("Page.navigate", url=server.url + "/runica.html")
    text = browser.wait_for("document.getElementById('message') && !document.getElementById('message').hidden"
                            " && document.getElementById('message').textContent",
                            what="the page's message")
    assert text == "Runica cannot start: this browser does not run WebAssembly.", f"the page says {text!r}"


def pictures(work):
    """A paletted GIF, a PNG of 300 colours and a damaged PNG in `work`."""
    gif = Image.new("P", (320, 200))
    gif.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, (i * 40) % 256)])
    gif.putdata([(x // 20 + y // 25) % 16 for y in range(200) for x in range(320)])
    gif.save(os.path.join(work, "letters.gif"))
    png = Image.new("RGB", (300, 180))
    png.putdata([((i % 300) * 13 % 256, (i % 300) // 2, 255 - (i % 300) % 200) for i in range(300 * 180)])
    assert len(set(png.getdata())) == 300
    png.save(os.path.join(work, "colours.png"))
    out = io.BytesIO()
    Image.new("RGB", (64, 64), (200, 10, 10)).save(out, "PNG")
    data = bytearray(out.getvalue())
    at = data.index(b"IDAT") + 8
    data[at:at + 16] = b"\xff" * 16
    with open(os.path.join(work, "broken.png"), "wb") as f:
        f.write(data)


def test_open_picture_and_sheet_write_what_runica_convert_writes(browser, server, tools):
    b = browser
    start(b, server)
    work = tempfile.mkdtemp(prefix="runica-web-pictures-")
    try:
        pictures(work)
        for picture, name in (("letters.gif", "LETTERS"), ("colours.png", "COLOURS"), ("broken.png", "BROKEN")):
            b.evaluate("document.getElementById('picture-line').textContent = ''")
            b.upload("#picture", [os.path.join(work, picture)])
            line = b.wait_for("!document.getElementById('picture-line').textContent.startsWith('Converting')"
                              " && document.getElementById('picture-line').textContent", what=f"{picture} opened")
            run = subprocess.run([tools.convert, "picture", picture, name + ".CEL", "--palette", name + ".COL"],
                                 cwd=work, capture_output=True, text=True, timeout=30)
            if run.returncode != 0:
                # The converter's one line, and nothing on drive C:.
                assert line == run.stderr.strip().replace("runica-convert: ", "runica: ", 1), \
                    f"the page says {line!r}, runica-convert {run.stderr.strip()!r}"
                assert b.drive_file(name + ".CEL") is None and b.drive_file(name + ".COL") is None
                continue
            assert line.startswith(f"Shown: {name}.CEL and {name}.COL ("), f"the page says {line!r}"
            for ext in (".CEL", ".COL"):
                with open(os.path.join(work, name + ext), "rb") as f:
                    assert b.drive_file(name + ext) == f.read(), f"{name}{ext} on drive C: is not runica-convert's"
            if picture == "letters.gif":
                # Runica started again with it shown in its colours: index 5 at (30, 100).
                settle(b, 1)
                shown = Image.open(io.BytesIO(b.canvas_png())).convert("RGB")
                left, top, width, height = b.canvas_box()
                colour = shown.getpixel((int((30.5) * width / 320), int((100.5) * height / 200)))
                with open(os.path.join(work, name + ".COL"), "rb") as f:
                    dac = f.read()[15:18]
                want = tuple((v << 2) | (v >> 4) for v in dac)
                assert colour == want, f"after Open picture the screen shows {colour} at (30, 100), not {want}"
        assert run.returncode == 2, "the damaged PNG converted"
        # Sheet: grab's cut of SAMPLE.CEL (read as it is) and of the GIF (decoded by the Worker,
        # its palette beside the font).
        shutil.copy(os.path.join(tools.demo, "SAMPLE.CEL"), work)
        for sheet, name, options in (("SAMPLE.CEL", "GRABBED", ["--origin", "5,65", "--gap", "10,10"]),
                                     ("letters.gif", "GIFFONT", ["--columns", "16"])):
            b.evaluate(f"document.getElementById('sheet-name').value = '{name}';"
                       " document.getElementById('sheet-cell').value = '10x10';"
                       f" document.getElementById('sheet-options').value = '{' '.join(options)}';"
                       " document.getElementById('sheet-line').textContent = ''")
            b.upload("#sheet", [os.path.join(work, sheet)])
            line = b.wait_for("!document.getElementById('sheet-line').textContent.startsWith('Converting')"
                              " && document.getElementById('sheet-line').textContent", what=f"{sheet} cut")
            outputs = [name] if sheet.endswith(".CEL") else [name, name + ".COL"]
            extra = [] if sheet.endswith(".CEL") else ["--palette", name + ".COL"]
            run = subprocess.run([tools.convert, "grab", sheet, "--cell", "10x10", name, *extra, *options], cwd=work,
                                 capture_output=True, text=True, timeout=30)
            assert run.returncode == 0, run.stderr
            assert line.strip() == run.stdout.strip(), f"the page says {line!r}, runica-convert {run.stdout.strip()!r}"
            for out in outputs:
                with open(os.path.join(work, out), "rb") as f:
                    assert b.drive_file(out) == f.read(), f"{out} on drive C: is not runica-convert grab's"
        # Names of the DOS characters beyond letters, digits, - and _ (and of letters no DOS
        # name holds): Sheet names its font as Open picture names a picture of those words,
        # which is as the window names it.
        for words in ("ßig's{#1}", "~`^(a)!$%&@"):
            shutil.copy(os.path.join(work, "letters.gif"), os.path.join(work, words + ".gif"))
            b.evaluate("document.getElementById('picture-line').textContent = ''")
            b.upload("#picture", [os.path.join(work, words + ".gif")])
            line = b.wait_for("!document.getElementById('picture-line').textContent.startsWith('Converting')"
                              " && document.getElementById('picture-line').textContent", what=f"{words}.gif opened")
            assert line.startswith("Shown: ") and ".CEL and " in line, f"opening {words}.gif says {line!r}"
            name = line[len("Shown: "):line.index(".CEL and ")]
            b.evaluate(f"document.getElementById('sheet-name').value = {json.dumps(words)};"
                       " document.getElementById('sheet-options').value = '--origin 5,65 --gap 10,10';"
                       " document.getElementById('sheet-line').textContent = ''")
            b.upload("#sheet", [os.path.join(work, "SAMPLE.CEL")])
            line = b.wait_for("!document.getElementById('sheet-line').textContent.startsWith('Converting')"
                              " && document.getElementById('sheet-line').textContent", what=f"the sheet cut as {words}")
            run = subprocess.run([tools.convert, "grab", "SAMPLE.CEL", "--cell", "10x10", name, "--origin", "5,65",
                                  "--gap", "10,10"], cwd=work,
                                 capture_output=True, text=True, timeout=30)
            assert run.returncode == 0, run.stderr
            assert line.strip() == run.stdout.strip(), f"the page says {line!r}, runica-convert {run.stdout.strip()!r}"
            with open(os.path.join(work, name), "rb") as f:
                assert b.drive_file(name) == f.read(), f"the sheet named {words!r} is not runica-convert grab's {name}"
    finally:
        shutil.rmtree(work)


def export_formats(convert, work, font):
    """runica-convert's export formats in its table's order, as its refusal of another extension lists them."""
    run = subprocess.run([convert, "font", font, "--size", "8x12", "none.none"], cwd=work, capture_output=True,
                         text=True, timeout=30)
    listed = re.search(r"\(use (.*)\)$", run.stderr.strip())
    assert run.returncode == 2 and listed, f"runica-convert refuses an unknown format with {run.stderr!r}"
    return [e.lstrip(".") for e in re.split(r", | or ", listed.group(1))]


def readme_used_for(extension):
    """The README's words for where an export format is used, in its table of the formats."""
    with open(os.path.join(devtools.ROOT, "README.md")) as f:
        row = next(line for line in f if line.startswith(f"| `.{extension}` | "))
    return row.split(" | ")[1].replace("`", "")


# Exports with every choice the panel offers away from its default: the palette (none is the
# default), the name, and further options, the format's own among them, in a table of
# (format, palette, name, options). All are of the box size 8x12, not the default 10x10.
EXPORTS = [
    ("ttf", "GAME.COL", "MyGame", '--family "My Game" --copyright "(c) 2027 Me" --proportional --spacing 2'
                                      ' --space-width 3 --baseline 9 --colour'),
    ("woff2", "", "web", "--no-colour --background 0 --first 33 --add SECOND:100"),
    ("fnt", "GAME.COL", "game", "--format xml --proportional --spacing -1 --add SECOND:97"),
    ("png", "", "sheet", "--first 64 --background 50"),
    ("bdf", "GAME.COL", "Game Font", "--proportional --space-width 5 --baseline 6"),
    ("psf", "", "console", "--first 128 --background 0"),
    ("psfu", "GAME.COL", "console2", "--add SECOND:200 --baseline 4"),
    ("h", "GAME.COL", "glyphs", "--first 48 --proportional --spacing 0"),
]


def test_export_downloads_what_runica_convert_writes(browser, server, tools):
    # The page's environment takes ?source_date_epoch= before main, as runica-convert's
    # takes SOURCE_DATE_EPOCH: the TrueType dates follow it.
    epoch = "1700000000"
    b = browser
    b.open(server.url + "/runica.html?source_date_epoch=" + epoch)
    work = tempfile.mkdtemp(prefix="runica-web-export-")
    try:
        for name, step in (("GLYPHS", 7), ("SECOND", 5)):
            with open(os.path.join(work, name), "wb") as f:
                f.write(bytes((i * step) % 13 and 50 + i % 5 for i in range(62 * 8 * 12)))
        # A palette of other colours than the power-on ones (which PALLETTE.COL holds).
        with open(os.path.join(work, "GAME.COL"), "wb") as f:
            f.write(bytes((i * 37 + i // 3) % 64 for i in range(768)))
        b.upload("#upload", [os.path.join(work, n) for n in ("GLYPHS", "SECOND", "GAME.COL")])
        b.wait_for("['GLYPHS', 'SECOND', 'GAME.COL'].every(n => Module.FS.analyzePath('/C/' + n).exists)"
                   " && document.querySelector('#export-palette option[value=\"GAME.COL\"]') !== null"
                   " && document.querySelector('#export-font option[value=SECOND]') !== null",
                   what="the uploaded files on drive C:")
        # The page offers runica-convert's formats, each named in the README's words.
        formats = export_formats(tools.convert, work, "GLYPHS")
        offered = b.evaluate("[...document.getElementById('export-format').options].map(o => [o.value, o.textContent])")
        assert [value for value, _ in offered] == formats, f"the page offers {offered}, runica-convert {formats}"
        for value, label in offered:
            assert label.startswith(f".{value}: ") and readme_used_for(value).startswith(label.split(": ", 1)[1]), \
                f"the page offers .{value} as {label!r}, the README's table says {readme_used_for(value)!r}"
        assert sorted(case[0] for case in EXPORTS) == sorted(formats), "the exports below are not one a format"
        for fmt, palette, name, options in EXPORTS:
            before = set(os.listdir(work))
            command = ["font", "GLYPHS", "--size", "8x12", f"{name}.{fmt}"] + (["--palette", palette] if palette else [])
            command += shlex.split(options)
            run = subprocess.run([tools.convert, *command], cwd=work, capture_output=True, text=True, timeout=30,
                                 env={**os.environ, "SOURCE_DATE_EPOCH": epoch})
            assert run.returncode == 0, run.stderr
            want = {}
            for n in set(os.listdir(work)) - before:
                with open(os.path.join(work, n), "rb") as f:
                    want[n] = f.read()
            fields = {"font": "GLYPHS", "size": "8x12", "format": fmt, "palette": palette, "name": name,
                      "options": options}
            said = shlex.join(command)
            try:
                got = b.downloads_of("".join(f"document.getElementById('export-{k}').value = {json.dumps(v)};"
                                             for k, v in fields.items()) +
                                     " document.getElementById('export-go').click()", len(want))
            except devtools.PageError:
                line = b.evaluate("document.getElementById('export-line').textContent")
                raise AssertionError(f"`{said}` on the page downloads nothing: {line!r}") from None
            assert sorted(got) == sorted(want), f"`{said}` on the page downloads {sorted(got)}, not {sorted(want)}"
            for n in want:
                assert got[n] == want[n], f"`{said}` on the page downloads another {n} than runica-convert's"
            line = b.evaluate("document.getElementById('export-line').textContent")
            assert line.strip() == run.stdout.strip(), f"`{said}` on the page says {line!r}, runica-convert {run.stdout!r}"
        # A refusal is the converter's one line in the page, and downloads nothing.
        b.evaluate("document.getElementById('export-size').value = '9x9'; document.getElementById('export-go').click()")
        line = b.evaluate("document.getElementById('export-line').textContent")
        assert line.startswith("runica-convert: ") and "9x9" in line, f"a font of the wrong size gives {line!r}"
    finally:
        shutil.rmtree(work)


def test_a_decode_past_its_time_limit_is_refused_and_the_page_goes_on(browser, server, tools):
    # The page ends a decoding Worker past its time limit. The limit is shortened to 1 ms
    # while the test asks for it (by wrapping setTimeout before the page's own script runs),
    # so that no Worker can answer in time; then a picture opens as usual.
    b = browser
    b.call("Page.addScriptToEvaluateOnNewDocument", source="""
        (function () {
          var setTimer = window.setTimeout;
          window.setTimeout = function (f, ms) {
            var rest = Array.prototype.slice.call(arguments, 2);
            if (window.runicaTestShortDecode && ms === 10000) ms = 1;
            return setTimer.apply(window, [f, ms].concat(rest));
          };
        })();""")
    start(b, server)
    work = tempfile.mkdtemp(prefix="runica-web-limit-")
    try:
        pictures(work)
        opened = ("!document.getElementById('picture-line').textContent.startsWith('Converting')"
                  " && document.getElementById('picture-line').textContent")
        b.evaluate("window.runicaTestShortDecode = true; document.getElementById('picture-line').textContent = ''")
        b.upload("#picture", [os.path.join(work, "letters.gif")])
        line = b.wait_for(opened, what="the decode ended past its limit")
        assert line.startswith("runica: ") and "decoding it did not end within 10 s" in line, \
            f"a decode past its time limit gives {line!r}"
        assert b.drive_file("LETTERS.CEL") is None and b.drive_file("LETTERS.COL") is None
        b.evaluate("window.runicaTestShortDecode = false; document.getElementById('picture-line').textContent = ''")
        b.upload("#picture", [os.path.join(work, "letters.gif")])
        line = b.wait_for(opened, what="the picture opened after the refusal")
        assert line.startswith("Shown: LETTERS.CEL and LETTERS.COL ("), f"after the refusal the page says {line!r}"
    finally:
        shutil.rmtree(work)


TESTS = [test_menu_bar_is_the_scripts_shot_scaled, test_first_font_is_the_scripts_and_outlives_a_reload,
         test_every_key_reaches_the_program_as_runica_scripts,
         test_on_a_2x_display_the_canvas_has_its_device_pixels,
         test_without_webassembly_the_page_says_so_in_one_sentence,
         test_open_picture_and_sheet_write_what_runica_convert_writes,
         test_export_downloads_what_runica_convert_writes,
         test_a_decode_past_its_time_limit_is_refused_and_the_page_goes_on]


def main():
    if len(sys.argv) != 6:
        sys.exit("usage: page_test.py PAGE_DIR SCRIPT CONVERT DEMO KEY_CODES")
    page, script_exe, convert_exe, demo, key_codes = (os.path.abspath(a) for a in sys.argv[1:])
    require_page(page)
    tools = Tools(script_exe, convert_exe, demo, key_codes)
    run_cases(TESTS, devtools.Server(page), tools)


if __name__ == "__main__":
    main()
