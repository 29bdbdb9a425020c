# SPDX-License-Identifier: MIT
# tests/ttf/fixture.py — what the TrueType tests share: a font file drawn here (a table of
# small pixel shapes, then glyphs of random pixels in several colours, all on background
# colour 1; at other sizes random glyphs only), written out with runica-convert, and the
# expected pixels and colours. Every TrueType and WOFF2 font written is checked by
# ots-sanitize (the checks browsers make) and read whole by fontTools, which must not warn.
import io
import logging
import os
import random
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

WIDTH, HEIGHT = 12, 10
UNIT = 128
BACKGROUND = 1
GLYPHS = 62

# The shapes: '.' is the background, '#' colour 0 (which is lit: it is not the background),
# other letters the colours below. outer, holes: the contours the shape must make.
COLOURS = {'#': 0, 'r': 4, 'y': 14, 'w': 15, 'b': 9}
SHAPES = [
    # name, rows, outer contours, holes
    ("single pixel", ["#"], 1, 0),
    ("ring with a hole", ["###", "#.#", "###"], 1, 1),
    ("diagonal corner touch", ["#.", ".#"], 2, 0),
    ("other diagonal", [".#", "#."], 2, 0),
    ("L", ["#..", "#..", "###"], 1, 0),
    ("checkerboard", ["#.#.", ".#.#", "#.#.", ".#.#"], 8, 0),
    ("holes touching at a corner", ["####", "#.##", "##.#", "####"], 1, 1),
    ("two colours in a ring", ["rrrr", "r..y", "yyyy"], 1, 1),
    ("whole box", None, 1, 0),  # every pixel of the box
]
FIRST_SHAPE = 1  # glyph 0 (space) is all background
# Besides the standard size, the smallest and largest boxes and an odd one (random glyphs).
OTHER_SIZES = [(2, 2), (31, 31), (3, 17)]


def shape_glyph(rows, width, height):
    """A glyph (glyph[column][row]) with the shape drawn at (1, 1)."""
    glyph = [[BACKGROUND] * height for _ in range(width)]
    if rows is None:
        # Colour 15, not 0: a glyph wholly of colour 0 is a cell never stored, and no glyph.
        return [[15] * height for _ in range(width)]
    for j, line in enumerate(rows):
        for i, c in enumerate(line):
            if c != '.':
                glyph[1 + i][1 + j] = COLOURS[c]
    return glyph


def glyphs(width, height):
    """Space all background, then the shapes (at the standard size), then random glyphs."""
    rng = random.Random(20240612 + 100 * width + height)
    out = [[[BACKGROUND] * height for _ in range(width)]]
    if (width, height) == (WIDTH, HEIGHT):
        out += [shape_glyph(rows, width, height) for _, rows, _, _ in SHAPES]
    palette_choice = [0, 4, 14, 40, 200, 9, 63]
    while len(out) < GLYPHS:
        density = rng.choice([0.2, 0.5, 0.8])
        glyph = [[rng.choice(palette_choice) if rng.random() < density else BACKGROUND
                  for _ in range(height)] for _ in range(width)]
        # A glyph all of the background is no glyph (only space is kept): give each some ink.
        if all(v == BACKGROUND for column in glyph for v in column):
            glyph[0][0] = 4
        out.append(glyph)
    return out


def font_bytes(all_glyphs):
    return bytes(v for glyph in all_glyphs for column in glyph for v in column)


def palette_file():
    """768 bytes of DAC values 0..63: colour i is (7i, 13i, 29i) mod 64, so that the colours
    the glyphs use differ from each other and from any canvas colour that is not a multiple
    of 4 in its low bits."""
    return bytes(v for i in range(256) for v in ((7 * i) % 64, (13 * i) % 64, (29 * i) % 64))


def rgb(palette, index):
    return tuple(widen(palette[index * 3 + n]) for n in range(3))


# A colour no palette entry widens to (their low two bits repeat the top two).
CANVAS = (254, 1, 254)


def widen(v):
    v &= 63
    return (v << 2) | (v >> 4)


def sanitized(path):
    """Stops the test unless ots-sanitize takes the font and fontTools reads every table of it
    without a warning."""
    ots = subprocess.run(["timeout", "20", "ots-sanitize", path, os.devnull], capture_output=True, text=True)
    if ots.returncode != 0:
        sys.exit(f"ots-sanitize refuses {os.path.basename(path)}: {ots.stdout}{ots.stderr}")
    warnings = io.StringIO()
    handler = logging.StreamHandler(warnings)
    handler.setLevel(logging.WARNING)
    logging.getLogger("fontTools").addHandler(handler)
    try:
        font = TTFont(path, checkChecksums=2, lazy=False)
        for tag in font.keys():
            font[tag]  # decompile every table
    finally:
        logging.getLogger("fontTools").removeHandler(handler)
    if warnings.getvalue():
        sys.exit(f"fontTools warns reading {os.path.basename(path)}: {warnings.getvalue()}")


class Run:
    """A scratch folder with FONT written, and runica-convert run on it. one_colour: every
    pixel not of the background is drawn in that colour."""

    def __init__(self, convert, width=WIDTH, height=HEIGHT, one_colour=None):
        self.convert = convert
        self.width, self.height = width, height
        self.tmp = tempfile.TemporaryDirectory(prefix="runica-ttf-")
        self.dir = self.tmp.name
        self.glyphs = glyphs(width, height)
        if one_colour is not None:
            self.glyphs = [[[one_colour if v != BACKGROUND else v for v in column] for column in glyph]
                           for glyph in self.glyphs]
        with open(os.path.join(self.dir, "FONT"), "wb") as f:
            f.write(font_bytes(self.glyphs))
        self.palette = palette_file()
        with open(os.path.join(self.dir, "TEST.COL"), "wb") as f:
            f.write(self.palette)

    def path(self, name):
        return os.path.join(self.dir, name)

    def export(self, out, *more, env=None):
        args = ["timeout", "20", self.convert, "font", "FONT", "--size", f"{self.width}x{self.height}", out, *more]
        r = subprocess.run(args, cwd=self.dir, capture_output=True, text=True,
                           env=None if env is None else {**os.environ, **env})
        if r.returncode != 0:
            sys.exit(f"runica-convert {' '.join(args[4:])} failed ({r.returncode}): {r.stderr}")
        if r.stderr:
            sys.exit(f"runica-convert {' '.join(args[4:])} wrote on standard error: {r.stderr!r}")
        if out.endswith((".ttf", ".woff2")):
            sanitized(self.path(out))
        return r.stdout

    def colours(self, k=None):
        """The colour indices the glyphs (or glyph k) are drawn in, lowest first."""
        chosen = self.glyphs if k is None else [self.glyphs[k]]
        return sorted({v for glyph in chosen for column in glyph for v in column if v != BACKGROUND})

    def lit(self, k, i, j):
        return self.glyphs[k][i][j] != BACKGROUND


def check(failures, condition, message):
    if not condition:
        failures.append(message)


def finish(failures, what):
    for f in failures[:40]:
        print("FAIL:", f)
    if len(failures) > 40:
        print(f"... and {len(failures) - 40} more")
    if failures:
        sys.exit(1)
    print(f"ok: {what}")
