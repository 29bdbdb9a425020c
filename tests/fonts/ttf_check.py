#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# tests/fonts/ttf_check.py CONVERT — TrueType and WOFF2 fonts a game or a page can ship, made
# straight from sheets and read by their clients:
#  - one glyph stored on background 1: the character map holds A and space only, space
#    without contours (fontTools);
#  - the 95 printable ASCII characters drawn by ImageMagick from DejaVu Sans Mono, grabbed to
#    .ttf and .woff2: headless Chromium shows the lower case as the sheet's cells, each font
#    pixel a square of its exact colour;
#  - --proportional: each hmtx advance is the ink's width plus the spacing (fontTools), and
#    the BDF's, and the PCF's bdftopcf makes of it, the same (FreeType);
#  - a code page 437 sheet drawn from a Debian console font: FreeType draws U+2591 as the
#    sheet's cell 176;
#  - sheets of Debian's VGA and Terminus console fonts: FreeType reads their ascent and
#    descent from the TrueType font, the BDF and its PCF.
import os
import shutil
import subprocess
import sys
import tempfile


def missing(what):
    """The clients are on the test install list: missing where CI runs is a failure."""
    if os.environ.get("CI"):
        sys.exit(f"FAILED: {what} is not installed (scripts/install-deps.sh --tests)")
    print(f"SKIPPED: {what} is not installed")
    sys.exit(77)


try:
    from fontTools.ttLib import TTFont
    from PIL import Image, ImageDraw, ImageFont
except ImportError as e:
    missing(e.name)
for tool in ("chromium", "/usr/bin/convert", "bdftopcf"):
    if shutil.which(tool) is None:
        missing(tool)
for needed in ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/consolefonts/default8x16.psf.gz",
               "/usr/share/consolefonts/Uni2-VGA16.psf.gz", "/usr/share/consolefonts/Uni2-Terminus20x10.psf.gz"):
    if not os.path.exists(needed):
        missing(needed)

here = os.path.dirname(os.path.realpath(__file__))
convert = sys.argv[1]
work = tempfile.TemporaryDirectory(prefix="runica-fonts-")
failures = []


def path(name):
    return os.path.join(work.name, name)


def run(*args):
    r = subprocess.run(["timeout", "60", *args], capture_output=True, text=True, cwd=work.name)
    if r.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({r.returncode}): {r.stdout}{r.stderr}")
    return r.stdout


def check(condition, message):
    if not condition:
        failures.append(message)


def sheet_of_psf(font, out, *choice):
    run("/usr/bin/python3", os.path.join(here, "psf_tool.py"), "sheet", font, path(out + ".ppm"), *choice,
        "--ink", "F0F0F0", "--paper", "000000")
    run("/usr/bin/convert", path(out + ".ppm"), "PNG24:" + path(out + ".png"))
    return Image.open(path(out + ".png")).convert("RGB")


ASCII = "".join(chr(c) for c in range(32, 127))
CW, CH = 12, 20
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
UNITS = 128 if CH <= 128 else 16384 // CH

# ---- one glyph on background 1 -------------------------------------------------------------
one = bytearray(62 * 10 * 10)
k = ord("A") - 32
for column in range(10):
    for row in range(10):
        one[(k * 10 + column) * 10 + row] = 15 if 2 <= column <= 7 and 1 <= row <= 7 and (column + row) % 3 else 1
open(path("ONE.FNT"), "wb").write(one)
run(convert, "font", "ONE.FNT", "--size", "10x10", "one.ttf")
font = TTFont(path("one.ttf"))
cmap = font["cmap"].getBestCmap()
check(sorted(cmap) == [32, 65], f"one glyph: the character map holds {sorted(cmap)}")
space = font["glyf"][cmap[32]]
check(space.numberOfContours == 0, "one glyph: space has contours")

# ---- ASCII from DejaVu Sans Mono, to .ttf and .woff2, in Chromium -----------------------------
make = ["/usr/bin/convert", "-size", f"{16 * CW}x{6 * CH}", "xc:#102030", "-font", DEJAVU, "-pointsize", "15",
        "-fill", "#E8B040", "-gravity", "NorthWest"]
for n, c in enumerate(ASCII):
    make += ["-annotate", f"+{n % 16 * CW + 1}+{n // 16 * CH + 1}", {"%": "%%", "\\": "\\\\"}.get(c, c)]
run(*make, "PNG24:" + path("ascii.png"))
sheet = Image.open(path("ascii.png")).convert("RGB")
lower = "abcdefghijklmnopqrstuvwxyz"
SCALE, CANVAS = 3, (1, 2, 3)
shots = {}
for name in ("ascii.ttf", "ascii.woff2"):
    run(convert, "grab", "ascii.png", "--cell", f"{CW}x{CH}", name)
    flavour = "woff2" if name.endswith("woff2") else "truetype"
    cells = "".join(f'<div style="left:{SCALE * CW * n}px">&#{ord(c)};</div>' for n, c in enumerate(lower))
    page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@font-face {{ font-family: "Sheet"; src: url("{name}") format("{flavour}"); }}
html, body {{ margin: 0; background: rgb{CANVAS}; }}
div {{ position: absolute; top: 0; font-family: "Sheet", monospace; font-size: {SCALE * CH}px;
       line-height: {SCALE * CH}px; color: rgb(200, 0, 0); white-space: pre; }}
</style></head><body>{cells}</body></html>"""
    html = path(name + ".html")
    open(html, "w").write(page)
    shot = path(name + ".shot.png")
    profile = tempfile.TemporaryDirectory(prefix="runica-chromium-")
    command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", f"--user-data-dir={profile.name}",
               "--force-device-scale-factor=1", "--hide-scrollbars",
               f"--window-size={SCALE * CW * len(lower) + 8},{max(300, SCALE * CH + 8)}", f"--screenshot={shot}",
               "--virtual-time-budget=5000", "file://" + html]
    if os.geteuid() == 0:
        command.insert(2, "--no-sandbox")
    run(*command)
    image = shots[name] = Image.open(shot).convert("RGB")
    bad = 0
    for n, c in enumerate(lower):
        cell = ord(c) - 32
        for x in range(SCALE * CW):
            for y in range(SCALE * CH):
                i, j = x // SCALE, y // SCALE
                got = sheet.getpixel((cell % 16 * CW + i, cell // 16 * CH + j))
                want = CANVAS if got == (0x10, 0x20, 0x30) else got
                shown = image.getpixel((SCALE * CW * n + x, y))
                if shown != want:
                    bad += 1
                    if bad <= 5:
                        failures.append(f"{name}: {c} at {x},{y}: Chromium shows {shown}, the sheet {want}")
check(shots["ascii.ttf"].tobytes() == shots["ascii.woff2"].tobytes(), "the WOFF2 font draws other pixels than the TrueType")

# ---- --proportional: hmtx -------------------------------------------------------------------
run(convert, "grab", "ascii.png", "--cell", f"{CW}x{CH}", "prop.ttf", "--proportional", "--spacing", "2")
font = TTFont(path("prop.ttf"))
hmtx, cmap = font["hmtx"], font["cmap"].getBestCmap()
for c in "IWil.":
    cell = ord(c) - 32
    inked = [i for i in range(CW) for j in range(CH)
             if sheet.getpixel((cell % 16 * CW + i, cell // 16 * CH + j)) != (0x10, 0x20, 0x30)]
    want = (max(inked) - min(inked) + 1 + 2) * UNITS
    check(hmtx[cmap[ord(c)]][0] == want, f"proportional: {c} advances {hmtx[cmap[ord(c)]][0]}, not {want}")
check(hmtx[cmap[ord("I")]][0] < hmtx[cmap[ord("W")]][0], "proportional: I is not narrower than W")
# The same widths as the BDF's DWIDTH, in the PCF bdftopcf makes of it, as FreeType reads both.
run(convert, "grab", "ascii.png", "--cell", f"{CW}x{CH}", "prop.bdf", "--proportional", "--spacing", "2")
run("bdftopcf", "-o", path("prop.pcf"), path("prop.bdf"))
for bitmap in ("prop.bdf", "prop.pcf"):
    face = ImageFont.truetype(path(bitmap), size=CH)
    for c in "IWil.":
        want = hmtx[cmap[ord(c)]][0] // UNITS
        check(face.getlength(c) == want, f"proportional: {bitmap}'s {c} advances {face.getlength(c)}, not {want}")

# ---- code page 437: FreeType draws U+2591 as cell 176 -----------------------------------------
console = "/usr/share/consolefonts/default8x16.psf.gz"
cp437 = sheet_of_psf(console, "cp437", "--positions")
run(convert, "grab", "cp437.png", "--cell", "8x16", "--code-page", "437", "cp437.ttf")
face = ImageFont.truetype(path("cp437.ttf"), size=16, layout_engine=ImageFont.Layout.BASIC)
image = Image.new("1", (8, 16), 0)
ImageDraw.Draw(image).text((0, 0), "\u2591", font=face, fill=1)
for x in range(8):
    for y in range(16):
        want = cp437.getpixel((176 % 16 * 8 + x, 176 // 16 * 16 + y)) != (0, 0, 0)
        check(bool(image.getpixel((x, y))) == want, f"code page 437: U+2591 at {x},{y} is not the sheet's cell 176")

# ---- the baseline of Debian's console fonts ---------------------------------------------------
for name, width, height, ascent in [("Uni2-VGA16", 8, 16, 12), ("Uni2-Terminus20x10", 10, 20, 16)]:
    sheet_of_psf(f"/usr/share/consolefonts/{name}.psf.gz", name, "--chars", ASCII)
    run(convert, "grab", name + ".png", "--cell", f"{width}x{height}", name + ".ttf", "--baseline", "auto")
    run(convert, "grab", name + ".png", "--cell", f"{width}x{height}", name + ".bdf")
    run("bdftopcf", "-o", path(name + ".pcf"), path(name + ".bdf"))
    for made in (".ttf", ".bdf", ".pcf"):
        face = ImageFont.truetype(path(name + made), size=height)
        check(face.getmetrics() == (ascent, height - ascent),
              f"{name}{made}: FreeType's ascent and descent are {face.getmetrics()}, not {(ascent, height - ascent)}")

for f in failures[:30]:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print("ok: fonts straight from sheets hold their glyphs, colours, widths and baselines in FreeType, fontTools and Chromium")
