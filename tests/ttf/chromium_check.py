# SPDX-License-Identifier: MIT
# tests/ttf/chromium_check.py CONVERT — headless Chromium loads the font through @font-face in
# a local page (its font sanitizer drops a font with a malformed table, and the page then
# shows the fallback font) and its screenshot shows every glyph at k pixels a font pixel: a
# font of several colours in its colours at each size of the fixture, a font of one colour
# (plain outlines) in the CSS `color` of the text; each as TrueType and as WOFF2, which
# draw the same pixels.
import os
import subprocess
import sys
import tempfile

from PIL import Image

import fixture

SCALE = 3
COLUMNS, GAP = 8, 6
TEXT = (200, 0, 0)  # the page's text colour


def screenshot(run, font_file, W, H):
    """Chromium's screenshot of a page that sets each glyph of `font_file` in its own cell."""
    cell_w, cell_h = SCALE * W + GAP, SCALE * H + GAP
    rows = (fixture.GLYPHS + COLUMNS - 1) // COLUMNS
    canvas = "#%02x%02x%02x" % fixture.CANVAS
    flavour = "woff2" if font_file.endswith(".woff2") else "truetype"
    cells = []
    for k in range(fixture.GLYPHS):
        x, y = GAP + (k % COLUMNS) * cell_w, GAP + (k // COLUMNS) * cell_h
        cells.append(f'<div style="left:{x}px;top:{y}px">&#{32 + k};</div>')
    page = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
@font-face {{ font-family: "Grabbed"; src: url("{font_file}") format("{flavour}"); }}
html, body {{ margin: 0; background: {canvas}; }}
div {{ position: absolute; font-family: "Grabbed", monospace; font-size: {SCALE * H}px;
       line-height: {SCALE * H}px; color: rgb{TEXT}; white-space: pre; }}
</style></head><body>
{''.join(cells)}
</body></html>
"""
    name = font_file.replace(".", "_")
    with open(run.path(f"{name}.html"), "w") as f:
        f.write(page)

    # Chromium draws little of a very small window: never less than 400 x 300.
    width, height = max(400, GAP + COLUMNS * cell_w), max(300, GAP + rows * cell_h)
    profile = tempfile.TemporaryDirectory(prefix="runica-chromium-")
    shot = run.path(f"{name}.png")
    command = ["timeout", "30", "chromium", "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile.name}", "--force-device-scale-factor=1", "--hide-scrollbars",
               f"--window-size={width},{height}", f"--screenshot={shot}",
               "--virtual-time-budget=5000", "file://" + run.path(f"{name}.html")]
    if os.geteuid() == 0:
        command.insert(3, "--no-sandbox")
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(shot):
        sys.exit(f"chromium failed ({result.returncode}): {result.stderr}")
    return Image.open(shot).convert("RGB")


def compare(image, run, W, H, colour_of, what, failures):
    """Each glyph's cell: its lit pixels in colour_of(index), the page's background around them."""
    cell_w, cell_h = SCALE * W + GAP, SCALE * H + GAP
    for k in range(fixture.GLYPHS):
        left, top = GAP + (k % COLUMNS) * cell_w, GAP + (k // COLUMNS) * cell_h
        bad = 0
        for x in range(left - 1, left + SCALE * W + 1):
            for y in range(top - 1, top + SCALE * H + 1):
                i, j = (x - left) // SCALE, (y - top) // SCALE
                inside = 0 <= i < W and 0 <= j < H and x >= left and y >= top
                want = colour_of(run.glyphs[k][i][j]) if inside and run.lit(k, i, j) else fixture.CANVAS
                got = image.getpixel((x, y))
                if max(abs(a - b) for a, b in zip(got, want)) > 2:
                    bad += 1
                    if bad <= 3:
                        failures.append(f"{what} glyph {k} at {x - left},{y - top} (font pixel {i},{j}): "
                                        f"{got}, not {want}")


failures = []
for W, H in [(fixture.WIDTH, fixture.HEIGHT)] + fixture.OTHER_SIZES:
    run = fixture.Run(sys.argv[1], W, H)
    run.export("Colour.ttf", "--palette", "TEST.COL")
    shots = {}
    for name in ("Colour.ttf",) + (("Colour.woff2",) if (W, H) == (fixture.WIDTH, fixture.HEIGHT) else ()):
        if name.endswith(".woff2"):
            run.export(name, "--palette", "TEST.COL")
        shots[name] = screenshot(run, name, W, H)
        compare(shots[name], run, W, H, lambda index: fixture.rgb(run.palette, index), f"{W}x{H} {name}", failures)
    if "Colour.woff2" in shots:
        fixture.check(failures, shots["Colour.woff2"].tobytes() == shots["Colour.ttf"].tobytes(),
                      "Colour.woff2 and Colour.ttf draw different pixels")

# One ink colour: plain outlines, which Chromium draws in the text's CSS colour.
one = fixture.Run(sys.argv[1], one_colour=14)
shots = {}
for name in ("One.ttf", "One.woff2"):
    out = one.export(name, "--palette", "TEST.COL")
    fixture.check(failures, ", plain outlines, drawn in the text colour, " in out, f"{name}: {out!r}")
    shots[name] = screenshot(one, name, fixture.WIDTH, fixture.HEIGHT)
    compare(shots[name], one, fixture.WIDTH, fixture.HEIGHT, lambda index: TEXT, f"one colour {name}", failures)
fixture.check(failures, shots["One.woff2"].tobytes() == shots["One.ttf"].tobytes(),
              "One.woff2 and One.ttf draw different pixels")
fixture.finish(failures, "Chromium shows every glyph in its colours at every size, a one-colour font in the CSS "
                         "colour, WOFF2 as TrueType")
