# SPDX-License-Identifier: MIT
# tests/ttf/fonttools_check.py CONVERT — fontTools reads every table of the TrueType font
# (ttx and the library, no warning, checksums checked); the file's layout (directory, 4-byte
# alignment, checkSumAdjustment); the metrics, names and character map; and the outlines:
# for the table of small shapes the contours each must make, for every glyph and colour
# layer clockwise outer contours and counter-clockwise holes, no contour touching itself or
# another, exactly the lit pixels inside and an area of the pixels less one square unit a
# corner where two pixels meet only at that corner.
import io
import logging
import struct
import subprocess
import sys

from fontTools.ttLib import TTFont

import fixture

W, H, S = fixture.WIDTH, fixture.HEIGHT, fixture.UNIT
run = fixture.Run(sys.argv[1])
failures = []
check = lambda condition, message: fixture.check(failures, condition, message)

warnings = io.StringIO()
handler = logging.StreamHandler(warnings)
handler.setLevel(logging.WARNING)
logging.getLogger("fontTools").addHandler(handler)


def load(name):
    font = TTFont(run.path(name), checkChecksums=2, lazy=False)
    for tag in font.keys():
        font[tag]  # decompile every table
    return font


# ---- the file's layout ------------------------------------------------------------------
def check_layout(name, where=run):
    data = open(where.path(name), "rb").read()
    check(len(data) % 4 == 0, f"{name}: length {len(data)} not a multiple of 4")
    def words(b):
        b += b"\0" * (-len(b) % 4)
        return sum(struct.unpack(f">{len(b) // 4}I", b)) & 0xFFFFFFFF

    check(words(data) == 0xB1B0AFBA, f"{name}: the file does not sum to 0xB1B0AFBA (checkSumAdjustment)")
    version, count, search, selector, shift = struct.unpack(">IHHHH", data[:12])
    check(version == 0x00010000, f"{name}: sfnt version {version:#x}")
    power = 1 << (count.bit_length() - 1)
    check((search, selector, shift) == (16 * power, power.bit_length() - 1, 16 * count - 16 * power),
          f"{name}: searchRange, entrySelector, rangeShift {search}, {selector}, {shift}")
    tags = []
    for n in range(count):
        tag, checksum, offset, length = struct.unpack(">4sIII", data[12 + 16 * n:28 + 16 * n])
        tags.append(tag)
        check(offset % 4 == 0, f"{name}: table {tag} at {offset}, not on a 4-byte boundary")
        check(data[offset + length:(offset + length + 3) // 4 * 4].strip(b"\0") == b"", f"{name}: {tag} padding")
        table = bytearray(data[offset:offset + length])
        if tag == b"head":
            table[8:12] = b"\0\0\0\0"
        check(words(bytes(table)) == checksum, f"{name}: checksum of {tag}")
    check(tags == sorted(tags), f"{name}: the directory is not sorted by tag: {tags}")
    return tags


# ---- outlines ---------------------------------------------------------------------------
def contours_of(font, glyph_name):
    glyph = font["glyf"][glyph_name]
    if glyph.numberOfContours == 0:
        return []
    check(glyph.numberOfContours > 0, f"{glyph_name}: a composite glyph")
    coordinates, ends, flags = glyph.getCoordinates(font["glyf"])
    check(all(f & 1 for f in flags), f"{glyph_name}: a point off the curve")
    contours, start = [], 0
    for end in ends:
        contours.append([tuple(p) for p in coordinates[start:end + 1]])
        start = end + 1
    return contours


def signed_area(contour):  # positive: counter-clockwise (y up)
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(contour, contour[1:] + contour[:1])) / 2


def segments(contour):
    return list(zip(contour, contour[1:] + contour[:1]))


def touch(a, b):
    (ax0, ay0), (ax1, ay1) = a
    (bx0, by0), (bx1, by1) = b
    return (max(min(ax0, ax1), min(bx0, bx1)) <= min(max(ax0, ax1), max(bx0, bx1)) and
            max(min(ay0, ay1), min(by0, by1)) <= min(max(ay0, ay1), max(by0, by1)))


def windings(contours, width, height):
    """The winding number at each pixel's centre (windings[i][j]), counted along each row
    from the right: an edge going down (a clockwise outer contour's left side) counts +1."""
    grid = [[0] * height for _ in range(width)]
    for j in range(height):
        y = (height - 1 - j) * S + S // 2
        crossing = sorted((x0, 1 if y1 < y0 else -1) for c in contours for (x0, y0), (x1, y1) in segments(c)
                          if x0 == x1 and min(y0, y1) < y < max(y0, y1))
        for i in range(width):
            x = i * S + S // 2
            grid[i][j] = sum(d for cx, d in crossing if cx > x)
    return grid


def corner_touches(lit, width, height):
    count = 0
    for i in range(width - 1):
        for j in range(height - 1):
            a, b, c, d = lit(i, j), lit(i + 1, j), lit(i, j + 1), lit(i + 1, j + 1)
            count += (a and d and not b and not c) or (b and c and not a and not d)
    return count


def check_outline(font, glyph_name, lit, what, width=W, height=H):
    contours = contours_of(font, glyph_name)
    segs = [(n, k, s) for n, c in enumerate(contours) for k, s in enumerate(segments(c))]
    for n, c in enumerate(contours):
        check(len(c) >= 4, f"{what}: contour {n} has {len(c)} points")
        check(signed_area(c) != 0, f"{what}: contour {n} has no area")
        for p, q in segments(c):
            check((p[0] == q[0]) != (p[1] == q[1]), f"{what}: segment {p}-{q} not horizontal or vertical")
        for k in range(len(c)):  # corners only
            p, q, r = c[k - 1], c[k], c[(k + 1) % len(c)]
            check((p[0] == q[0] == r[0]) is False and (p[1] == q[1] == r[1]) is False, f"{what}: {q} is no corner")
    for a in range(len(segs) if width * height <= W * H else 0):  # pairwise: the small box only
        for b in range(a + 1, len(segs)):
            (n, k, s), (m, l, t) = segs[a], segs[b]
            size = len(contours[n])
            if n == m and (abs(k - l) == 1 or abs(k - l) == size - 1):
                continue  # neighbours share their end point
            check(not touch(s, t), f"{what}: contour {n} segment {s} touches contour {m} segment {t}")
    # Outer contours clockwise, holes counter-clockwise: the winding number is 1 inside the
    # lit pixels and 0 elsewhere, which holds only with that orientation.
    grid = windings(contours, width, height)
    for i in range(width):
        for j in range(height):
            check(grid[i][j] == (1 if lit(i, j) else 0), f"{what}: pixel {i},{j} winding {grid[i][j]}")
    pixels = sum(lit(i, j) for i in range(width) for j in range(height))
    area = -sum(signed_area(c) for c in contours)
    check(area == pixels * S * S - corner_touches(lit, width, height), f"{what}: area {area} for {pixels} pixels")
    return contours


run.export("Colour.ttf", "--palette", "TEST.COL")
font = load("Colour.ttf")
check_layout("Colour.ttf")
order = font.getGlyphOrder()
colr = font["COLR"].ColorLayers
used = run.colours()  # CPAL entry n: the n-th colour index the glyphs use
for k in range(fixture.GLYPHS):
    name = order[k + 1]
    lit = lambda i, j: run.lit(k, i, j)
    contours = check_outline(font, name, lit, f"glyph {k} ({name})")
    if fixture.FIRST_SHAPE <= k < fixture.FIRST_SHAPE + len(fixture.SHAPES):
        shape, _, outer, holes = fixture.SHAPES[k - fixture.FIRST_SHAPE]
        got = (sum(signed_area(c) < 0 for c in contours), sum(signed_area(c) > 0 for c in contours))
        check(got == (outer, holes), f"{shape}: {got[0]} outer contours and {got[1]} holes, not {outer} and {holes}")
    # One layer a colour the glyph uses, in the order of the palette's entries, which hold
    # the colours the font uses in the order of their indices.
    layers = colr.get(name, [])
    check([used[layer.colorID] for layer in layers] == run.colours(k), f"glyph {k}: layers {[l.colorID for l in layers]}")
    for layer in layers:
        check_outline(font, layer.name, lambda i, j: run.lit(k, i, j) and run.glyphs[k][i][j] == used[layer.colorID],
                      f"glyph {k} colour {used[layer.colorID]}")
    check(font["hmtx"][name] == (W * S, font["glyf"][name].xMin if contours else 0), f"glyph {k}: hmtx")

# ---- tables -----------------------------------------------------------------------------
head, hhea, os2, post, maxp = font["head"], font["hhea"], font["OS/2"], font["post"], font["maxp"]
check(head.unitsPerEm == S * H, f"unitsPerEm {head.unitsPerEm}")
check((hhea.ascent, hhea.descent, hhea.lineGap) == (S * H, 0, 0), "hhea ascender, descender, line gap")
check((os2.sTypoAscender, os2.sTypoDescender, os2.usWinAscent, os2.usWinDescent) == (S * H, 0, S * H, 0),
      "OS/2 vertical metrics")
check(post.isFixedPitch == 1 and post.formatType == 2.0, "post: fixed pitch, glyph names")
check(order[0] == ".notdef" and font["glyf"][".notdef"].numberOfContours == 2, ".notdef: a frame")
palette = font["CPAL"].palettes
check(len(palette) == 1 and len(palette[0]) == len(used), f"CPAL: one palette of the {len(used)} colours used")
for entry, index in enumerate(used):
    c = palette[0][entry]
    check((c.red, c.green, c.blue, c.alpha) == fixture.rgb(run.palette, index) + (255,), f"CPAL entry {entry}")
check(font["cmap"].getBestCmap() == {32 + k: order[k + 1] for k in range(fixture.GLYPHS)}, "cmap for --first 32")


def names_of(font):
    """The name records as {(platform, name ID): text}: Windows' UTF-16, the Macintosh's Mac Roman."""
    return {(r.platformID, r.nameID): r.toUnicode() for r in font["name"].names}


def check_names(font, family, full, postscript, copyright=None):
    """Every name for Windows as it is; for the Macintosh with only the characters Mac Roman
    holds, a family of none of them by its PostScript name, a copyright of none left out."""
    got = names_of(font)
    mac = lambda text: text.encode("mac_roman", "ignore").decode("mac_roman")
    for platform in (3, 1):
        as_given = (lambda text: text) if platform == 3 else mac
        name = as_given(family) or postscript
        want = {1: name, 2: "Regular", 3: f"runica-convert: {postscript}", 4: name, 5: "Version 1.0", 6: postscript}
        if copyright is not None and as_given(copyright):
            want[0] = as_given(copyright)
        check({n: t for (p, n), t in got.items() if p == platform} == want, f"{full}: names for platform {platform}: {got}")
    check({r.platformID: (r.platEncID, r.langID) for r in font["name"].names} == {3: (1, 0x409), 1: (0, 0)},
          f"{full}: name records' encodings and languages")


check_names(font, "Colour", "Colour.ttf", "Colour")

# ---- one ink colour or several; --colour, --no-colour --------------------------------------
# A font of one ink colour is plain outlines (the text colour applies); --colour keeps its one
# layer; --no-colour leaves out the layers of a font of several.
one = fixture.Run(sys.argv[1], one_colour=14)
cases = [  # run, file, options, layer colours (none: no COLR), the output's end
    (run, "Plain.ttf", ["--no-colour"], None, "plain outlines, drawn in the text colour"),
    (one, "One.ttf", [], None, "plain outlines, drawn in the text colour"),
    (one, "OneLayer.ttf", ["--colour"], [14], "colour layers in 1 colour"),
    (run, "Several.ttf", ["--colour"], used, f"colour layers in {len(used)} colours"),
]
for where, name, options, layers, end in cases:
    out = where.export(name, "--palette", "TEST.COL", *options)
    check(out.startswith(f"wrote {name}: a TrueType font, 62 glyphs (codes 32 to 93), {end}, background colour 1 "),
          f"{name}: {out!r}")
    made = TTFont(where.path(name))
    check(("COLR" in made) == (layers is not None) and ("CPAL" in made) == (layers is not None),
          f"{name}: COLR and CPAL {'missing' if layers else 'written'}")
    check((b"COLR" in check_layout(name, where)) == (layers is not None), f"{name}: the directory")
    if layers is not None:
        entries = [(c.red, c.green, c.blue) for c in made["CPAL"].palettes[0]]
        check(entries == [fixture.rgb(where.palette, i) for i in layers], f"{name}: CPAL {entries}")
        based = {g for g, ls in made["COLR"].ColorLayers.items() for _ in ls}
        inked = {made.getGlyphOrder()[k + 1] for k in range(fixture.GLYPHS) if where.colours(k)}
        check(based == inked, f"{name}: a base glyph for each glyph with ink")

# The power-on palette where there is no palette file: the VGA colours of the indices used.
run.export("PowerOn.ttf")
power_on = {(c.red, c.green, c.blue) for c in load("PowerOn.ttf")["CPAL"].palettes[0]}
vga = {0: (0, 0, 0), 4: (170, 0, 0), 9: (85, 85, 255), 14: (255, 255, 85)}
check(set(vga.values()) <= power_on, f"power-on CPAL colours {sorted(power_on)}")

# ---- codes: the character map, its Unicode ranges and code pages -------------------------
# The fixture's glyph 0 is all background: at code FIRST it is no glyph, and space (32) is
# always there, the fixture's glyph 32 - FIRST where it holds code 32, else empty.
cases = [  # --first, the codes in the cmap, Unicode range bits, code page bits, the note
    ("0", range(32, 62), {0}, 0, "note: codes 1 to 31 are control characters: their glyphs are in the font, "
                                 "but not in its character map\n"),
    ("32", range(32, 94), {0}, 1, ""),
    ("100", [32] + list(range(101, 127)) + list(range(160, 162)), {0, 1}, 0,
     "note: codes 127 to 159 are control characters: their glyphs are in the font, but not in its character map\n"),
    ("160", [32] + list(range(161, 222)), {0, 1}, 0, ""),
]
for first, codes, ranges, pages, note in cases:
    out = run.export("My Font.ttf", "--first", first, "--background", "1")
    check(f", colour layers in {len(used)} colours, background colour 1, " in out and out.endswith("\n" + note if note else "\n")
          and out.count("\n") == (2 if note else 1), f"--first {first}: {out!r}")
    held = sorted({32} | {int(first) + k for k in range(1, fixture.GLYPHS)})
    font = load("My Font.ttf")
    cmap = font["cmap"].getBestCmap()
    check(sorted(cmap) == list(codes), f"--first {first}: cmap {sorted(cmap)}")
    check(all(cmap[c] == font.getGlyphOrder()[held.index(c) + 1] for c in cmap), f"--first {first}: cmap glyphs")
    check_names(font, "My Font", f"--first {first}", "MyFont")
    os2 = font["OS/2"]
    check(os2.getUnicodeRanges() == ranges, f"--first {first}: Unicode ranges {os2.getUnicodeRanges()}")
    check(os2.recalcUnicodeRanges(font) == ranges, f"--first {first}: fontTools finds the ranges {os2.recalcUnicodeRanges(font)}")
    check((os2.ulCodePageRange1, os2.ulCodePageRange2) == (pages, 0),
          f"--first {first}: code pages {os2.ulCodePageRange1:#x} {os2.ulCodePageRange2:#x}")

# --family and --copyright: every record on both platforms; the Macintosh's only with the
# characters Mac Roman holds, the PostScript name ASCII without spaces.
for out, options, family, postscript, copyright in [
    ("Family.ttf", ["--family", "Pixel Café Ω ☺"], "Pixel Café Ω ☺", "PixelCaf", None),
    ("Named.woff2", ["--family", "Runica Sans", "--copyright", "© 2026 Runica ☺"], "Runica Sans", "RunicaSans",
     "© 2026 Runica ☺"),
    ("Han.ttf", ["--family", "像素", "--copyright", "版权"], "像素", "Runica", "版权"),
]:
    run.export(out, *options)
    check_names(TTFont(run.path(out)), family, out, postscript, copyright)

# SOURCE_DATE_EPOCH: the dates it gives, and the same bytes each time.
for name in ("Again.ttf", "Again.woff2"):
    made = []
    for _ in range(2):
        run.export(name, env={"SOURCE_DATE_EPOCH": "1700000000"})
        made.append(open(run.path(name), "rb").read())
    check(made[0] == made[1], f"SOURCE_DATE_EPOCH: two exports of {name} differ")
head = load("Again.ttf")["head"]
check(head.created == head.modified == 1700000000 + 2082844800, f"SOURCE_DATE_EPOCH: head dates {head.created}")

# ---- other box sizes: every glyph and layer's outline, the em -------------------------
for width, height in fixture.OTHER_SIZES:
    other = fixture.Run(sys.argv[1], width, height)
    other.export("Other.ttf")
    font = TTFont(other.path("Other.ttf"), checkChecksums=2)
    order, colr = font.getGlyphOrder(), font["COLR"].ColorLayers
    check(font["head"].unitsPerEm == S * height, f"{width}x{height}: unitsPerEm")
    for k in range(fixture.GLYPHS):
        name = order[k + 1]
        check_outline(font, name, lambda i, j: other.lit(k, i, j), f"{width}x{height} glyph {k}", width, height)
        for layer in colr.get(name, []):
            index = other.colours()[layer.colorID]
            check_outline(font, layer.name, lambda i, j: other.lit(k, i, j) and other.glyphs[k][i][j] == index,
                          f"{width}x{height} glyph {k} colour {index}", width, height)
        check(font["hmtx"][name][0] == width * S, f"{width}x{height} glyph {k}: advance")

ttx = subprocess.run(["timeout", "20", "ttx", "-q", "-o", run.path("Colour.ttx"), run.path("Colour.ttf")],
                     capture_output=True, text=True)
check(ttx.returncode == 0 and ttx.stdout + ttx.stderr == "", f"ttx: {ttx.returncode} {ttx.stderr}")
check(warnings.getvalue() == "", f"fontTools warned: {warnings.getvalue()}")
fixture.finish(failures, "fontTools reads every table; layout, metrics, names, cmap and outlines hold")
