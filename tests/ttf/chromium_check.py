# SPDX-License-Identifier: MIT
# tests/ttf/chromium_check.py CONVERT — headless Chromium loads the TrueType font through
# @font-face in a local page (its font sanitizer drops a font with a malformed table, and the
# page then shows the fallback font) and its screenshot shows every glyph at k pixels a font
# pixel in its colours, the page's background between them; at each size of the fixture.
import os
import subprocess
import sys
import tempfile

from PIL import Image

import fixture

SCALE = 3
COLUMNS, GAP = 8, 6


def shows_every_glyph(convert, W, H, failures):
    """Writes the font and a page of its glyphs, takes Chromium's screenshot and compares it."""
    cell_w, cell_h = SCALE * W + GAP, SCALE * H + GAP
    rows = (fixture.GLYPHS + COLUMNS - 1) // COLUMNS
    run = fixture.Run(convert, W, H)
    run.export("Colour.ttf", "--palette", "TEST.COL")
    canvas = "#%02x%02x%02x" % fixture.CANVAS
    cells = []
    for k in range(fixture.GLYPHS):
        x, y = GAP + (k % COLUMNS) * cell_w, GAP + (k // COLUMNS) * cell_h
        cells.append(f'<div style="left:{x}px;top:{y}px">&#{32 + k};</div>')
    page = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
@font-face {{ font-family: "Grabbed"; src: url("Colour.ttf") format("truetype"); }}
html, body {{ margin: 0; background: {canvas}; }}
div {{ position: absolute; font-family: "Grabbed", monospace; font-size: {SCALE * H}px;
       line-height: {SCALE * H}px; color: #00ff00; white-space: pre; }}
</style></head><body>
{''.join(cells)}
</body></html>
"""
    with open(run.path("page.html"), "w") as f:
        f.write(page)

    # Chromium draws little of a very small window: never less than 400 x 300.
    width, height = max(400, GAP + COLUMNS * cell_w), max(300, GAP + rows * cell_h)
    profile = tempfile.TemporaryDirectory(prefix="runica-chromium-")
    command = ["timeout", "30", "chromium", "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile.name}", "--force-device-scale-factor=1", "--hide-scrollbars",
               f"--window-size={width},{height}", f"--screenshot={run.path('shot.png')}",
               "--virtual-time-budget=5000", "file://" + run.path("page.html")]
    if os.geteuid() == 0:
        command.insert(3, "--no-sandbox")
    shot = subprocess.run(command, capture_output=True, text=True)
    if shot.returncode != 0 or not os.path.exists(run.path("shot.png")):
        sys.exit(f"chromium failed ({shot.returncode}): {shot.stderr}")

    image = Image.open(run.path("shot.png")).convert("RGB")
    for k in range(fixture.GLYPHS):
        left, top = GAP + (k % COLUMNS) * cell_w, GAP + (k // COLUMNS) * cell_h
        bad = 0
        for x in range(left - 1, left + SCALE * W + 1):
            for y in range(top - 1, top + SCALE * H + 1):
                i, j = (x - left) // SCALE, (y - top) // SCALE
                inside = 0 <= i < W and 0 <= j < H and x >= left and y >= top
                want = fixture.rgb(run.palette, run.glyphs[k][i][j]) if inside and run.lit(k, i, j) else fixture.CANVAS
                got = image.getpixel((x, y))
                if max(abs(a - b) for a, b in zip(got, want)) > 2:
                    bad += 1
                    if bad <= 3:
                        failures.append(f"{W}x{H} glyph {k} at {x - left},{y - top} (font pixel {i},{j}): "
                                        f"{got}, not {want}")


failures = []
for W, H in [(fixture.WIDTH, fixture.HEIGHT)] + fixture.OTHER_SIZES:
    shows_every_glyph(sys.argv[1], W, H, failures)
fixture.finish(failures, "Chromium shows every glyph in its colours at every size")
