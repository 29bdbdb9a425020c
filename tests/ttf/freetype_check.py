# SPDX-License-Identifier: MIT
# tests/ttf/freetype_check.py CONVERT — FreeType, through Pillow's ImageFont, renders each
# glyph of the TrueType font (at the fixture's standard box size and its other sizes): at H
# pixels per em in monochrome every pixel is the glyph's lit pixel exactly, with and without
# colour layers; with the colour layers at k·H pixels per em every font pixel is a k x k
# square of its palette colour, the background untouched.
import sys

from PIL import Image, ImageDraw, ImageFont

import fixture

SCALE = 4
failures = []

for W, H in [(fixture.WIDTH, fixture.HEIGHT)] + fixture.OTHER_SIZES:
    run = fixture.Run(sys.argv[1], W, H)
    run.export("Colour.ttf", "--palette", "TEST.COL")
    run.export("Plain.ttf", "--no-colour")
    size = f"{W}x{H}"

    for name in ("Colour.ttf", "Plain.ttf"):
        font = ImageFont.truetype(run.path(name), size=H, layout_engine=ImageFont.Layout.BASIC)
        for k in range(fixture.GLYPHS):
            image = Image.new("1", (W + 2, H + 2), 0)
            ImageDraw.Draw(image).text((1, 1), chr(32 + k), font=font, fill=1)
            for x in range(W + 2):
                for y in range(H + 2):
                    want = 0 < x <= W and 0 < y <= H and run.lit(k, x - 1, y - 1)
                    fixture.check(failures, bool(image.getpixel((x, y))) == want,
                                  f"{size} {name} monochrome glyph {k} pixel {x - 1},{y - 1}: "
                                  f"{'off' if want else 'on'}")

    font = ImageFont.truetype(run.path("Colour.ttf"), size=SCALE * H, layout_engine=ImageFont.Layout.BASIC)
    for k in range(fixture.GLYPHS):
        image = Image.new("RGB", (SCALE * W, SCALE * H), fixture.CANVAS)
        ImageDraw.Draw(image).text((0, 0), chr(32 + k), font=font, embedded_color=True)
        bad = 0
        for x in range(SCALE * W):
            for y in range(SCALE * H):
                i, j = x // SCALE, y // SCALE
                want = fixture.rgb(run.palette, run.glyphs[k][i][j]) if run.lit(k, i, j) else fixture.CANVAS
                got = image.getpixel((x, y))
                if max(abs(a - b) for a, b in zip(got, want)) > 2:
                    bad += 1
                    if bad <= 3:
                        failures.append(f"{size} colour glyph {k} device pixel {x},{y} (font pixel {i},{j}): "
                                        f"{got}, not {want}")
fixture.finish(failures, "FreeType draws every glyph's pixels, in one colour and in its colours, at every size")
