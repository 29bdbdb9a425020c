# SPDX-License-Identifier: MIT
# tests/ttf/fontforge_check.py CONVERT — FontForge opens the TrueType font (each size of the
# fixture) and its validation finds nothing wrong with any glyph: no open or self-intersecting
# contour, none the wrong way round, no missing extrema, and maxp's limits hold.
import sys

import fontforge

import fixture

# FontForge's validation bits (the "Validated" bit, 0x1, says only that it ran).
PROBLEMS = {
    0x2: "open contour", 0x4: "self-intersecting", 0x8: "wrong direction", 0x10: "flipped references",
    0x20: "missing extrema", 0x40: "glyph name does not match its code", 0x80: "too many points",
    0x100: "too many hints", 0x200: "bad glyph name", 0x400: "more points than maxp says",
    0x800: "more contours than maxp says", 0x1000: "more composite points than maxp says",
    0x2000: "more composite contours than maxp says", 0x4000: "instructions longer than maxp says",
    0x8000: "more references than maxp says", 0x10000: "references deeper than maxp says",
    0x40000: "points too far apart", 0x80000: "coordinates not whole", 0x100000: "missing anchor",
    0x200000: "duplicate glyph name", 0x400000: "duplicate code", 0x800000: "overlapping hints",
}

failures = []
for width, height in [(fixture.WIDTH, fixture.HEIGHT)] + fixture.OTHER_SIZES:
    run = fixture.Run(sys.argv[1], width, height)
    for name, options in (("Colour.ttf", ["--palette", "TEST.COL"]), ("Plain.ttf", ["--no-colour"])):
        run.export(name, *options)
        font = fontforge.open(run.path(name))
        what = f"{width}x{height} {name}"
        count = 0
        for glyph in font.glyphs():
            count += 1
            found = glyph.validate(True) & ~0x1
            problems = [text for bit, text in PROBLEMS.items() if found & bit] or ([hex(found)] if found else [])
            fixture.check(failures, not problems, f"{what} {glyph.glyphname}: {', '.join(problems)}")
        fixture.check(failures, count > fixture.GLYPHS, f"{what}: FontForge sees {count} glyphs")
        fixture.check(failures, font.validate(True) & ~0x1 == 0, f"{what}: the font fails validation")
        font.close()
fixture.finish(failures, "FontForge finds no problem in any glyph at any size")
