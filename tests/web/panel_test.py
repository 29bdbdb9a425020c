# SPDX-License-Identifier: MIT
# tests/web/panel_test.py PAGE_DIR CONVERT DEMO — the page's panel in headless Chromium as a
# user drives it: Export offers fonts only and, once a font is saved, starts from that font,
# the box size recorded at its SAVE and its picture's GIMP palette, and exports with them;
# Files shows each file's size and time; Sheet cuts straight to an export with the export's
# options, downloading what `runica-convert grab SHEET ... OUT.ext` writes, byte for byte;
# the panel fits its width, wide and narrow, and a converter's lines stand one a line.
# Exit 77 (skipped) where the page is not built, unless CI is set; Chromium is on the test
# install list, so without it the test fails.
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import devtools
from page_runs import integer_scaling, require_page, run_cases, settle


def start(b, server, scaled=True):
    b.open(server.url + "/runica.html")
    b.wait_for("document.body.dataset.started", what="Runica to start")
    settle(b, 0.5)
    if scaled:
        integer_scaling(b)


def sample_png(tools, work):
    """SAMPLE.CEL in PALLETTE.COL's colours as a PNG: a picture whose letters lie where SAMPLE.CEL's do."""
    for name in ("SAMPLE.CEL", "PALLETTE.COL"):
        shutil.copy(os.path.join(tools.demo, name), work)
    run = subprocess.run([tools.convert, "view", "SAMPLE.CEL", "letters.png", "--palette", "PALLETTE.COL"], cwd=work,
                         capture_output=True, text=True, timeout=30)
    assert run.returncode == 0, run.stderr
    return os.path.join(work, "letters.png")


def value(b, id_):
    return b.evaluate(f"document.getElementById({json.dumps(id_)}).value")


def test_export_starts_from_the_font_saved_last_and_files_show_size_and_time(browser, server, tools):
    b = browser
    work = tempfile.mkdtemp(prefix="runica-web-panel-")
    try:
        start(b, server)
        fonts = b.evaluate("[...document.getElementById('export-font').options].map(o => o.value)")
        assert fonts == [], f"on a fresh page Export offers {fonts} as fonts"
        # Open a picture (LETTERS.CEL, LETTERS.COL, LETTERS.gpl), grab "A" at 12x10, SAVE.
        b.upload("#picture", [sample_png(tools, work)])
        line = b.wait_for("!document.getElementById('picture-line').textContent.startsWith('Converting')"
                          " && document.getElementById('picture-line').textContent", what="the picture opened")
        assert line.startswith("Shown: LETTERS.CEL and LETTERS.COL ("), f"Open picture says {line!r}"
        settle(b, 2)
        for _ in range(2):
            b.key("`"); settle(b)
        k = ord("A") - 32   # where the default box holds SAMPLE.CEL's "A" exactly
        b.move(20 * (k % 16) + 4, 60 + 20 * (k // 16) + 4); settle(b)
        b.key("A"); settle(b, 0.5)
        b.key("Y"); settle(b, 2.5)   # the beep and the pause of 1.5 s
        b.click(160, 3); settle(b, 0.5)
        b.click(160, 3); settle(b, 0.5)
        b.click(160, 25); settle(b, 0.5)
        b.type("MINE"); settle(b)
        b.evaluate("document.body.dataset.driveSaved = ''")
        b.key("Enter")
        b.wait_for("document.body.dataset.driveSaved && document.querySelector('#export-font option[value=MINE]') !== null",
                   what="the SAVE to reach drive C:")
        settle(b, 1)
        b.click(300, 3); settle(b, 0.5)
        got = [value(b, "export-font"), value(b, "export-size"), value(b, "export-palette")]
        assert got == ["MINE", "12x10", "LETTERS.gpl"], f"after SAVE Export starts from {got}"
        # A choice of the user's stands until the next SAVE.
        b.evaluate("document.getElementById('export-size').value = '12x10 '; Module.page.driveChanged()")
        assert value(b, "export-size") == "12x10 ", "listing drive C: again undoes the user's box size"
        # Export with those defaults is runica-convert font MINE with that size and palette.
        with open(os.path.join(work, "MINE"), "wb") as f:
            f.write(b.drive_file("MINE"))
        with open(os.path.join(work, "LETTERS.gpl"), "wb") as f:
            f.write(b.drive_file("LETTERS.gpl"))
        run = subprocess.run([tools.convert, "font", "MINE", "--size", "12x10", "Mine.ttf", "--palette", "LETTERS.gpl"],
                             cwd=work, capture_output=True, text=True, timeout=30)
        assert run.returncode == 0, run.stderr
        got = b.downloads_of("document.getElementById('export-format').value = 'ttf';"
                             " document.getElementById('export-name').value = 'Mine';"
                             " document.getElementById('export-go').click()", 1)
        with open(os.path.join(work, "Mine.ttf"), "rb") as f:
            assert got == {"Mine.ttf": f.read()}, f"Export's defaults download {sorted(got)}, not runica-convert's Mine.ttf"
        # Files: each file's size in bytes and its time, to the minute.
        rows = b.evaluate("[...document.querySelectorAll('#file-list li')].map(li =>"
                          " [li.querySelector('.name').dataset.name, li.querySelector('.about').textContent])")
        about = dict(rows)
        assert set(about) >= {"MINE", "LETTERS.CEL", "LETTERS.COL", "LETTERS.gpl"}, f"Files lists {sorted(about)}"
        now = datetime.datetime.now()
        for name in ("MINE", "LETTERS.CEL"):
            size, when = about[name].split(", ")
            assert size == f"{len(b.drive_file(name)):,} bytes", f"Files says {name} is {size}"
            shown = datetime.datetime.strptime(when, "%Y-%m-%d %H:%M")
            assert abs((now - shown).total_seconds()) < 300, f"Files gives {name} the time {when}, not now ({now})"
    finally:
        shutil.rmtree(work)


# Sheets cut straight to an export: the sheet, the export's extension, the options.
SHEETS = [
    ("SAMPLE.CEL", "fnt", ["--origin", "5,65", "--gap", "10,10", "--chars", "abcdefghijklmnopqrstuvwxyz",
                           "--proportional", "--baseline", "8"]),
    ("letters.png", "fnt", ["--origin", "5,65", "--gap", "10,10", "--code-page", "437"]),
    ("SAMPLE.CEL", "bdf", ["--origin", "5,65", "--gap", "10,10", "--chars", "äöü", "--baseline", "9"]),
]


def sheet_fields(options):
    """The panel's fields for grab's options: (chars, code page 437, proportional, baseline, the rest)."""
    rest, chars, page, proportional, baseline = [], "", False, False, ""
    i = 0
    while i < len(options):
        o = options[i]
        if o == "--chars":
            chars, i = options[i + 1], i + 2
        elif o == "--code-page":
            page, i = True, i + 2
        elif o == "--proportional":
            proportional, i = True, i + 1
        elif o == "--baseline":
            baseline, i = options[i + 1], i + 2
        else:
            rest.append(o); i += 1
    return chars, page, proportional, baseline, " ".join(rest)


def test_sheet_cuts_straight_to_an_export_as_runica_convert_grab(browser, server, tools):
    b = browser
    work = tempfile.mkdtemp(prefix="runica-web-panel-")
    try:
        sample_png(tools, work)
        start(b, server)
        offered = b.evaluate("[...document.getElementById('sheet-format').options].map(o => o.value)")
        exports = b.evaluate("[...document.getElementById('export-format').options].map(o => o.value)")
        assert offered == [""] + exports, f"Sheet offers {offered}, not a Runica font file and every export {exports}"
        for number, (sheet, ext, options) in enumerate(SHEETS):
            name = f"Cut{number}"   # a name of its own, as the browser keeps every download in one folder
            said = f"grab {sheet} --cell 10x10 {name}.{ext} {' '.join(options)}"
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)
            run = subprocess.run([tools.convert, "grab", os.path.join(work, sheet), "--cell", "10x10",
                                  os.path.join(out, f"{name}.{ext}"), *options], capture_output=True, text=True, timeout=30)
            assert run.returncode == 0, f"{said}: {run.stderr}"
            want = {}
            for n in os.listdir(out):
                with open(os.path.join(out, n), "rb") as f:
                    want[n] = f.read()
            chars, page, proportional, baseline = sheet_fields(options)[:4]
            rest = sheet_fields(options)[4]
            b.evaluate(f"document.getElementById('sheet-format').value = {json.dumps(ext)};"
                       " document.getElementById('sheet-format').dispatchEvent(new Event('change'));"
                       f" document.getElementById('sheet-name').value = '{name}';"
                       " document.getElementById('sheet-cell').value = '10x10';"
                       f" document.getElementById('sheet-chars').value = {json.dumps(chars)};"
                       f" document.getElementById('sheet-code-page').checked = {json.dumps(page)};"
                       f" document.getElementById('sheet-proportional').checked = {json.dumps(proportional)};"
                       f" document.getElementById('sheet-baseline').value = {json.dumps(baseline)};"
                       f" document.getElementById('sheet-options').value = {json.dumps(rest)};"
                       " document.getElementById('sheet-line').textContent = ''")
            before = set(os.listdir(b.downloads))
            b.upload("#sheet", [os.path.join(work, sheet)])
            line = b.wait_for("!document.getElementById('sheet-line').textContent.startsWith('Converting')"
                              " && document.getElementById('sheet-line').textContent", what=said)
            deadline = time.monotonic() + 20
            got = {}
            while time.monotonic() < deadline and len(got) < len(want):
                b.pump(0.2)
                got = {}
                for n in set(os.listdir(b.downloads)) - before:
                    if not n.endswith(".crdownload"):
                        with open(os.path.join(b.downloads, n), "rb") as f:
                            got[n] = f.read()
            assert sorted(got) == sorted(want), f"`{said}` on the page downloads {sorted(got)}, not {sorted(want)}: {line!r}"
            for n in want:
                assert got[n] == want[n], f"`{said}` on the page downloads another {n} than runica-convert grab's"
            assert b.drive_file(name) is None and b.drive_file(f"{name}.{ext}") is None, f"`{said}` wrote to drive C:"
        # A Runica font file keeps codes and no more: the export's options are not offered for it.
        disabled = b.evaluate("document.getElementById('sheet-format').value = '';"
                              " document.getElementById('sheet-format').dispatchEvent(new Event('change'));"
                              " [...document.querySelectorAll('#sheet-panel .export-only')].every(i => i.disabled)")
        assert disabled, "into a Runica font file, Sheet still offers the export's options"
    finally:
        shutil.rmtree(work)


def overflow(b):
    """What sticks out sideways: the panel, the page, and each of the panel's controls and rows."""
    return b.evaluate("""(() => {
      const out = [];
      const panel = document.getElementById('panel');
      if (panel.scrollWidth > panel.clientWidth) out.push(`the panel ${panel.scrollWidth} > ${panel.clientWidth}`);
      const page = document.documentElement;
      if (page.scrollWidth > page.clientWidth) out.push(`the page ${page.scrollWidth} > ${page.clientWidth}`);
      const edge = panel.getBoundingClientRect().right;
      panel.querySelectorAll('button, a, select, input, .name, .about').forEach(e => {
        const r = e.getBoundingClientRect();
        if (r.width && r.right > edge + 0.5) out.push(`${e.id || e.textContent} ends at ${r.right} > ${edge}`);
        if (e.tagName === 'BUTTON' && e.scrollWidth > e.clientWidth) out.push(`the button ${e.textContent} is cut`);
      });
      return out;
    })()""")


def test_the_panel_fits_its_width_with_one_message_a_line(browser, server, tools):
    b = browser
    work = tempfile.mkdtemp(prefix="runica-web-panel-")
    try:
        sample_png(tools, work)
        long_name = os.path.join(work, "A-FONT-SHEET-WITH-A-NAME-FAR-LONGER-THAN-THE-PANEL-IS-WIDE.png")
        shutil.copy(os.path.join(work, "letters.png"), long_name)
        start(b, server, scaled=False)
        b.upload("#upload", [long_name])
        b.wait_for("document.querySelectorAll('#file-list li').length > 3", what="the upload listed")
        # A sheet cut into a Runica font file: the converter's lines for the font and its palette.
        b.evaluate("document.getElementById('sheet-name').value = 'GREEN';"
                   " document.getElementById('sheet-options').value = '--origin 5,65 --gap 10,10';"
                   " document.getElementById('sheet-line').textContent = ''")
        b.upload("#sheet", [os.path.join(work, "letters.png")])
        b.wait_for("!document.getElementById('sheet-line').textContent.startsWith('Converting')"
                   " && document.getElementById('sheet-line').textContent", what="the sheet cut")
        lines = [l for l in b.evaluate("document.getElementById('sheet-line').textContent").split("\n") if l]
        assert len(lines) >= 2 and any("GREEN.COL" in l for l in lines), f"the sheet's lines are {lines}"
        for width in (1920, 1100, 700, 360):
            b.call("Emulation.setDeviceMetricsOverride", width=width, height=1000, deviceScaleFactor=1, mobile=False)
            settle(b, 0.5)
            assert overflow(b) == [], f"at {width} px wide: {overflow(b)}"
            shown = [l for l in b.evaluate("document.getElementById('sheet-line').innerText").split("\n") if l]
            tops = b.evaluate("""(() => {
              const node = document.getElementById('sheet-line').firstChild, text = node.textContent, tops = [];
              let at = 0;
              for (const line of text.split('\\n')) {
                if (line) { const r = document.createRange(); r.setStart(node, at); r.setEnd(node, at + 1);
                            tops.push(r.getBoundingClientRect().top); }
                at += line.length + 1;
              }
              return tops;
            })()""")
            assert len(shown) >= len(lines) and len(set(tops)) == len(lines), \
                f"at {width} px wide the sheet's {len(lines)} lines run together: {shown}"
    finally:
        shutil.rmtree(work)


class Tools:
    def __init__(self, convert, demo):
        self.convert, self.demo = convert, demo


TESTS = [test_export_starts_from_the_font_saved_last_and_files_show_size_and_time,
         test_sheet_cuts_straight_to_an_export_as_runica_convert_grab,
         test_the_panel_fits_its_width_with_one_message_a_line]


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: panel_test.py PAGE_DIR CONVERT DEMO")
    page, convert_exe, demo = (os.path.abspath(a) for a in sys.argv[1:])
    require_page(page)
    tools = Tools(convert_exe, demo)
    run_cases(TESTS, devtools.Server(page), tools)


if __name__ == "__main__":
    main()
