# SPDX-License-Identifier: MIT
# tests/web/colours_test.py PAGE_DIR SCRIPT CONVERT DEMO — a picture's exact colours through the
# web page: Open picture of a PNG whose colours lie a DAC step from Runica's interface colours
# writes the NAME.gpl runica-convert picture writes beside NAME.COL, and Export of a font
# grabbed from that picture, with that NAME.gpl as its palette, downloads the sheet
# runica-convert writes, every glyph in the picture's own colours.
# Exit 77 (skipped) where the page is not built, unless CI is set; without Chromium it fails.
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

import devtools
from page_runs import require_page, run_cases

GOLD, NEAR_OUTLINE = (255, 209, 102), (0, 0, 254)  # the DAC shows them as (255, 211, 101) and (0, 0, 255)




def picture(path):
    """320x200 of a deep blue, with a pattern of the gold, the near outline colour, the box
    outline's own (0, 0, 255) and a grey a step from the menu face over (40..99, 40..99)."""
    colours = [GOLD, NEAR_OUTLINE, (0, 0, 255), (171, 170, 170)]
    image = Image.new("RGB", (320, 200), (29, 53, 87))
    for y in range(40, 100):
        for x in range(40, 100):
            image.putpixel((x, y), colours[(x // 2 + y) % len(colours)])
    image.save(path)


def font_of(script_exe, demo, work):
    """MYFONT: "A" and "B" grabbed from the picture in runica-script, 10x10."""
    folder = tempfile.mkdtemp(prefix="runica-web-colours-script-")
    try:
        for name in ("SMALL.FON", "PALLETTE.COL", "SAMPLE.CEL"):
            shutil.copy(os.path.join(demo, name), folder)
        shutil.copy(os.path.join(work, "colours.png"), folder)
        steps = ["idle 1", "move 39 39", "key A", "key y", "move 56 62", "key B", "key y",
                 "move 160 3", "click", "click", "move 160 25", "click", "type MYFONT", "key enter"]
        with open(os.path.join(folder, "steps.script"), "w") as f:
            f.write("\n".join(steps) + "\n")
        env = {**os.environ, "XDG_STATE_HOME": os.path.join(folder, "state")}
        run = subprocess.run([script_exe, "steps.script", "colours.png"], cwd=folder, capture_output=True, timeout=60,
                             env=env)
        assert run.returncode == 255, run.stderr
        shutil.copy(os.path.join(folder, "MYFONT"), work)
    finally:
        shutil.rmtree(folder)


def test_open_picture_and_export_keep_the_pictures_colours(b, server, tools):
    script_exe, convert, demo = tools
    b.open(server.url + "/runica.html")
    b.pump(0.5)
    work = tempfile.mkdtemp(prefix="runica-web-colours-")
    try:
        picture(os.path.join(work, "colours.png"))
        b.evaluate("document.getElementById('picture-line').textContent = ''")
        b.upload("#picture", [os.path.join(work, "colours.png")])
        line = b.wait_for("!document.getElementById('picture-line').textContent.startsWith('Converting')"
                          " && document.getElementById('picture-line').textContent", what="colours.png opened")
        assert line.startswith("Shown: COLOURS.CEL and COLOURS.COL ("), f"the page says {line!r}"
        run = subprocess.run([convert, "picture", "colours.png", "COLOURS.CEL", "--palette", "COLOURS.COL"], cwd=work,
                             capture_output=True, text=True, timeout=30)
        assert run.returncode == 0, run.stderr
        for name in ("COLOURS.CEL", "COLOURS.COL", "COLOURS.gpl"):
            with open(os.path.join(work, name), "rb") as f:
                assert b.drive_file(name) == f.read(), f"{name} on drive C: is not runica-convert picture's"

        font_of(script_exe, demo, work)
        b.upload("#upload", [os.path.join(work, "MYFONT")])
        b.wait_for("Module.FS.analyzePath('/C/MYFONT').exists"
                   " && document.querySelector('#export-palette option[value=\"COLOURS.gpl\"]') !== null",
                   what="MYFONT on drive C: and COLOURS.gpl offered as a palette")
        run = subprocess.run([convert, "font", "MYFONT", "--size", "10x10", "mine.png", "--palette", "COLOURS.gpl"],
                             cwd=work, capture_output=True, text=True, timeout=30)
        assert run.returncode == 0, run.stderr
        fields = {"font": "MYFONT", "size": "10x10", "format": "png", "palette": "COLOURS.gpl", "name": "mine",
                  "options": ""}
        got = b.downloads_of("".join(f"document.getElementById('export-{k}').value = '{v}';" for k, v in fields.items())
                             + " document.getElementById('export-go').click()", 1)
        with open(os.path.join(work, "mine.png"), "rb") as f:
            assert got == {"mine.png": f.read()}, f"Export downloads {sorted(got)}, not runica-convert's mine.png"
        shown = set(Image.open(os.path.join(work, "mine.png")).convert("RGB").getdata())
        assert GOLD in shown and NEAR_OUTLINE in shown, "the sheet lacks the picture's own colours"
        assert (255, 211, 101) not in shown, "the sheet shows the gold in the DAC's 6 bits"
    finally:
        shutil.rmtree(work)


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: colours_test.py PAGE_DIR SCRIPT CONVERT DEMO")
    page, script_exe, convert_exe, demo = (os.path.abspath(a) for a in sys.argv[1:])
    require_page(page)
    run_cases([test_open_picture_and_export_keep_the_pictures_colours], devtools.Server(page),
              (script_exe, convert_exe, demo))


if __name__ == "__main__":
    main()
