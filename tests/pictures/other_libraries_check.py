# SPDX-License-Identifier: MIT
# tests/pictures/other_libraries_check.py DUMP — each of runica-convert's decoders reads the
# pictures other libraries write, in every row order and bit depth it takes: Pillow and
# ImageMagick write them from small pictures made here (an odd width, no two rows or
# columns alike, none the same both ways), DUMP (picture_decode_dump) prints what the
# decoder makes of each, and that must be what Pillow reads from the same file (or, where
# Pillow cannot read it, ImageMagick or SDL2), pixel for pixel: the colours, and the
# indices where the file keeps them. Each file's header must say it is the kind its case
# names, and the library must read back the picture it was given.
#
# The kinds no installed library writes are made here from a library's file by the
# format's own rules, and another library must read the result as the picture it was made
# from: top-down BMPs (a bottom-up one's rows reversed and its height negated), BMPs of 2
# bits a pixel and RLE4 ones (a 4-bit one's indices packed again), BMPs of bit masks with
# a header of 40 or 108 bytes and 16-bit ones without masks (from one of a 124-byte
# header), PCX files of 1, 2 and 4 bits in one to four planes (an 8-bit one's indices in
# planes) and raw ones (a run-length one's lines unpacked).
import ctypes
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

DUMP = sys.argv[1]
MAGICK = "/usr/bin/convert"  # Debian's ImageMagick: a `convert` earlier on PATH may be another program
W, H = 37, 19  # 19 rows: Pillow interlaces a GIF of 16 rows or more only

failures = []
checked = []


def fail(message):
    failures.append(message)


# ---- the pictures written -------------------------------------------------------------

def rgb_source():
    image = Image.new("RGB", (W, H))
    image.putdata([((x * 7 + y * 3) % 256, (y * 23 + x) % 256, (x * y * 5 + 40) % 256)
                   for y in range(H) for x in range(W)])
    return image


def grey_source():
    image = Image.new("L", (W, H))
    image.putdata([(x * 6 + y * 17) % 256 for y in range(H) for x in range(W)])
    return image


def scattered(x, y):
    """A number for each pixel, mixed so that, whatever it is taken modulo, no two rows or
    columns are alike and none reads the same both ways."""
    h = ((x + 1) * 0x9E3779B1 ^ (y + 1) * 0x85EBCA77) & 0xFFFFFFFF
    h ^= h >> 15
    h = h * 0x2C1B3C6D & 0xFFFFFFFF
    return (h ^ h >> 12) >> 8


def paletted_source(colours):
    image = Image.new("P", (W, H))
    image.putdata([scattered(x, y) % colours for y in range(H) for x in range(W)])
    palette = []
    for i in range(colours):
        palette += [(i * 37 + 11) % 256, (i * 91 + 5) % 256, (255 - i * 13) % 256]
    image.putpalette(palette)
    return image


def black_white_source():
    image = Image.new("1", (W, H))
    image.putdata([255 * (scattered(x, y) % 2) for y in range(H) for x in range(W)])
    return image


SOURCES = {
    "rgb": rgb_source, "grey": grey_source, "black-white": black_white_source,
    "p2": lambda: paletted_source(2), "p4": lambda: paletted_source(4),
    "p16": lambda: paletted_source(16), "p256": lambda: paletted_source(256),
}


def colours_of(image):
    """Every pixel's red, green, blue, row by row from the top."""
    return list(image.convert("RGB").getdata())


# A row or column order read wrongly must change the picture.
for source_name, make in SOURCES.items():
    pixels = colours_of(make())
    rows = [tuple(pixels[y * W:(y + 1) * W]) for y in range(H)]
    columns = [tuple(pixels[y * W + x] for y in range(H)) for x in range(W)]
    for lines in (rows, columns):
        assert len(set(lines)) == len(lines) and all(line != line[::-1] for line in lines), source_name


# ---- writers ----------------------------------------------------------------------------

def pillow(**options):
    def write(image, path):
        image.save(path, **options)
    return write


def magick(*args):
    """ImageMagick converting the source, given as a PNG, with `args` (the last one names
    the output's format, as BMP3:)."""
    def write(image, path):
        source = path.with_suffix(".source.png")
        image.save(source)
        subprocess.run([MAGICK, str(source), *args[:-1], f"{args[-1]}{path}"], check=True, timeout=30)
    return write


def remade(writer, transform):
    """A library's file, then made into another kind of the same format by `transform`."""
    def write(image, path):
        writer(image, path)
        path.write_bytes(transform(path.read_bytes()))
    return write


# ---- kinds no installed library writes, made by the format's rules -----------------------

def bmp_fields(b):
    at, header = struct.unpack_from("<II", b, 10)
    width, height = struct.unpack_from("<ii", b, 18)
    bits, compression = struct.unpack_from("<HI", b, 28)
    return at, header, width, height, bits, compression


def bmp_top_down(b):
    """The same picture with its rows stored from the top."""
    b = bytearray(b)
    at, _, width, height, bits, compression = bmp_fields(b)
    assert height > 0 and compression in (0, 3), "a bottom-up BMP without run-length rows"
    stride = (width * bits + 31) // 32 * 4
    rows = [bytes(b[at + y * stride:at + (y + 1) * stride]) for y in range(height)]
    b[at:at + stride * height] = b"".join(reversed(rows))
    struct.pack_into("<i", b, 22, -height)
    return bytes(b)


def bmp_indices(b):
    """A bottom-up 4-bit BMP's palette bytes and its rows of indices, bottom row first."""
    at, header, width, height, bits, _ = bmp_fields(b)
    assert bits == 4
    stride = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = b[at + y * stride:at + (y + 1) * stride]
        rows.append([(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(width)])
    return b[14 + header:at], rows


def bmp_from(b, bits, compression, table, data, entries):
    """A BMP of a 40-byte header with `b`'s size, then `table` (a palette of `entries`, or
    bit masks), then `data`."""
    _, _, width, height, _, _ = bmp_fields(b)
    at = 14 + 40 + len(table)
    head = struct.pack("<2sIHHI", b"BM", at + len(data), 0, 0, at)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(data), 2835, 2835, entries, 0)
    return head + info + table + data


def bmp_two_bits(b):
    """A 4-bit BMP whose indices are all below 4, packed at 2 bits a pixel."""
    palette, rows = bmp_indices(b)
    assert all(i < 4 for row in rows for i in row)
    stride = (len(rows[0]) * 2 + 31) // 32 * 4
    data = b""
    for row in rows:
        packed = bytearray(stride)
        for x, index in enumerate(row):
            packed[x // 4] |= index << (6 - 2 * (x % 4))
        data += bytes(packed)
    return bmp_from(b, 2, 0, palette[:16], data, 4)


def bmp_rle4(b):
    """A 4-bit BMP as RLE4: each row's first pixels as they are (an absolute run), the rest
    in runs of one index, an end-of-line after each row and an end-of-picture mark."""
    palette, rows = bmp_indices(b)
    data = bytearray()
    for row in rows:
        first = row[:5]
        data += bytes([0, len(first)])
        data += bytes((first[i] << 4) | (first[i + 1] if i + 1 < len(first) else 0) for i in range(0, len(first), 2))
        if len(data) % 2:
            data.append(0)
        x = len(first)
        while x < len(row):
            n = 1
            while x + n < len(row) and row[x + n] == row[x] and n < 255:
                n += 1
            data += bytes([n, row[x] << 4 | row[x]])
            x += n
        data += b"\0\0"
    data += b"\0\1"
    return bmp_from(b, 4, 2, palette, bytes(data), len(palette) // 4)


def bmp_masks_after_header(b):
    """A BMP of bit masks with a 124-byte header as one of a 40-byte header, the masks
    after it."""
    at, header, _, _, bits, compression = bmp_fields(b)
    assert header == 124 and compression == 3
    return bmp_from(b, bits, 3, b[54:66], b[at:], 0)


def bmp_header_108(b):
    """A BMP of a 124-byte header as one of 108 bytes, which lacks the last four fields."""
    at, header, _, _, _, _ = bmp_fields(b)
    assert header == 124 and struct.unpack_from("<I", b, 14 + 112)[0] == 0, "no colour profile"
    b = bytearray(b[:14 + 108] + b[14 + 124:])
    struct.pack_into("<II", b, 10, at - 16, 108)
    struct.pack_into("<I", b, 2, len(b))
    return bytes(b)


def bmp_no_masks(b):
    """A 16-bit 5-5-5 BMP with bit masks as one without: 5-5-5 is what 16 bits mean then."""
    b = bytearray(b)
    _, header, _, _, bits, compression = bmp_fields(b)
    assert header == 40 and bits == 16 and compression == 3
    assert struct.unpack_from("<III", b, 54) == (0x7C00, 0x03E0, 0x001F)
    struct.pack_into("<I", b, 30, 0)
    return bytes(b)


def pcx_raw(b):
    """A run-length PCX with its lines unpacked and its encoding byte 0."""
    planes, line_bytes = b[65], struct.unpack_from("<H", b, 66)[0]
    height = struct.unpack_from("<H", b, 10)[0] - struct.unpack_from("<H", b, 6)[0] + 1
    needed, at, out = planes * line_bytes * height, 128, bytearray()
    while len(out) < needed:
        byte = b[at]
        at += 1
        if byte >= 0xC0:
            out += bytes([b[at]]) * (byte & 0x3F)
            at += 1
        else:
            out.append(byte)
    assert len(out) == needed, "runs that go on from one line into the next"
    head = bytearray(b[:128])
    head[2] = 0
    return bytes(head) + bytes(out) + b[at:]


# ---- readers ----------------------------------------------------------------------------

class Read:
    def __init__(self, colours, indices=None):
        self.colours, self.indices = colours, indices


def read_pillow(path):
    image = Image.open(path)
    image.load()
    if image.mode == "P":
        return Read(colours_of(image), list(image.getdata()))
    if image.mode in ("I", "I;16"):  # 16-bit grey: its high byte, as the decoder keeps it
        return Read([(v >> 8,) * 3 for v in image.getdata()])
    if image.mode in ("L", "LA"):
        return Read([(v,) * 3 for v in image.convert("L").getdata()])
    return Read(colours_of(image))


def read_magick(path):
    # ImageMagick keeps the rows of a TGA as stored and notes their order: -auto-orient.
    out = subprocess.run([MAGICK, str(path), "-auto-orient", "-depth", "8", "rgb:-"], check=True,
                         capture_output=True, timeout=30).stdout
    return Read([tuple(out[i:i + 3]) for i in range(0, len(out), 3)])


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int), ("h", ctypes.c_int),
                ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


def read_sdl(path):
    """SDL2's own BMP reader (the library the tests link, through SDL2_image), for the BMPs
    Pillow and ImageMagick cannot read: 2 bits a pixel, and RLE4 with an odd absolute run."""
    sdl = ctypes.CDLL("libSDL2-2.0.so.0")
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    sdl.SDL_LoadBMP_RW.restype = ctypes.POINTER(Surface)
    sdl.SDL_LoadBMP_RW.argtypes = [ctypes.c_void_p, ctypes.c_int]
    sdl.SDL_ConvertSurfaceFormat.restype = ctypes.POINTER(Surface)
    sdl.SDL_ConvertSurfaceFormat.argtypes = [ctypes.POINTER(Surface), ctypes.c_uint32, ctypes.c_uint32]
    sdl.SDL_FreeSurface.argtypes = [ctypes.POINTER(Surface)]
    sdl.SDL_GetError.restype = ctypes.c_char_p
    loaded = sdl.SDL_LoadBMP_RW(sdl.SDL_RWFromFile(str(path).encode(), b"rb"), 1)
    if not loaded:
        raise OSError(sdl.SDL_GetError().decode())
    rgb = sdl.SDL_ConvertSurfaceFormat(loaded, 0x17101803, 0)  # SDL_PIXELFORMAT_RGB24
    sdl.SDL_FreeSurface(loaded)
    if not rgb:
        raise OSError(sdl.SDL_GetError().decode())
    s = rgb.contents
    data = ctypes.string_at(s.pixels, s.pitch * s.h)
    colours = [tuple(data[y * s.pitch + 3 * x:y * s.pitch + 3 * x + 3]) for y in range(s.h) for x in range(s.w)]
    sdl.SDL_FreeSurface(rgb)
    return Read(colours)


def read_ours(path):
    run = subprocess.run([DUMP, str(path)], capture_output=True, timeout=30)
    if run.returncode != 0:
        return None, run.stderr.decode(errors="replace").strip()
    head, _, body = run.stdout.partition(b"\n")
    words = head.decode().split()
    width, height = int(words[1]), int(words[2])
    if (width, height) != (W, H):
        return None, f"a picture of {width}x{height}"
    if words[0] == "indexed":
        indices, palette = list(body[:W * H]), body[W * H:]
        colours = [tuple(palette[3 * i:3 * i + 3]) for i in indices]
        return Read(colours, indices), None
    return Read([tuple(body[i:i + 3]) for i in range(0, 3 * W * H, 3)]), None


# ---- the cases ----------------------------------------------------------------------------

def kind_of(name, b):
    """What a file is, from its header: the depth, planes, compression and row order that the
    case's name promises, so that a library writing another kind than asked is caught."""
    if name.startswith("bmp"):
        at, header, _, height, bits, compression = bmp_fields(b)
        if header == 12:
            return f"os2 bits{struct.unpack_from('<H', b, 24)[0]}"
        return f"header{header} {'top-down' if height < 0 else 'bottom-up'} bits{bits} compression{compression}"
    if name.startswith("tga"):
        order = ("top" if b[17] & 0x20 else "bottom") + ("-right" if b[17] & 0x10 else "-left")
        return f"type{b[2]} bits{b[16]} map{b[7]} {order}"
    if name.startswith("pcx"):
        return f"encoding{b[2]} bits{b[3]} planes{b[65]}"
    if name.startswith("png"):
        return f"depth{b[24]} colour-type{b[25]} interlace{b[28]}"
    if name.startswith("gif"):
        at = 13 + (3 << ((b[10] & 7) + 1) if b[10] & 0x80 else 0)
        while b[at] == 0x21:  # extensions before the picture
            at += 2
            while b[at]:
                at += b[at] + 1
            at += 1
        table = 2 << (b[10] & 7)
        return f"table{table} {'interlaced' if b[at + 9] & 0x40 else 'plain'}"
    at = 2
    while not (b[at] == 0xFF and b[at + 1] in (0xC0, 0xC1, 0xC2)):
        at += 2 + struct.unpack_from(">H", b, at + 2)[0]
    return f"{'progressive' if b[at + 1] == 0xC2 else 'baseline'} components{b[at + 9]}"


def pcx_planar(bits, planes):
    """An 8-bit PCX of at most 1 << (bits * planes) colours as one of `bits` a pixel in
    `planes` planes, its colours in the header, run-length encoded as writers do (a byte
    of C0h or more, or a run, as a run)."""
    def transform(b):
        raw = pcx_raw(b)
        width, line_bytes = struct.unpack_from("<H", raw, 8)[0] + 1, struct.unpack_from("<H", raw, 66)[0]
        height = struct.unpack_from("<H", raw, 10)[0] + 1
        palette = raw[-768:]
        packed_bytes = (width * bits + 15) // 16 * 2
        lines = bytearray()
        for y in range(height):
            row = raw[128 + y * line_bytes:128 + y * line_bytes + width]
            assert max(row) < 1 << (bits * planes)
            for plane in range(planes):
                packed = bytearray(packed_bytes)
                for x, index in enumerate(row):
                    part = (index >> (plane * bits)) & ((1 << bits) - 1)
                    packed[x * bits // 8] |= part << (8 - bits - x * bits % 8)
                lines += packed
        encoded = bytearray()
        at = 0
        while at < len(lines):
            n = 1
            while at + n < len(lines) and lines[at + n] == lines[at] and n < 63:
                n += 1
            if n > 1 or lines[at] >= 0xC0:
                encoded += bytes([0xC0 | n, lines[at]])
            else:
                encoded.append(lines[at])
            at += n
        head = bytearray(raw[:128])
        head[2], head[3], head[65] = 1, bits, planes
        struct.pack_into("<H", head, 66, packed_bytes)
        head[16:64] = palette[:48]
        return bytes(head) + bytes(encoded)
    return transform


# Each case: its file name (whose extension tells the decoder a TGA), the picture written,
# the writer, the kind of file that must come out, the library that reads it for the
# comparison, and how far that library's colours may be from the picture written (None:
# not compared, where the writer keeps fewer bits or records a row order without
# reordering the rows).
FIVE_BITS = 16  # a component cut to 5 bits and widened again is within 16 of the one it came from
BMP3 = ("-compress", "None", "BMP3:")
CASES = [
    # BMP: 1, 2, 4 and 8 bits with their palette, RLE8 and RLE4, 16, 24 and 32 bits plain
    # and with bit masks; information headers of 12, 40 and 124 bytes; each plain one also
    # top-down, below.
    ("bmp-1-pillow.bmp", "black-white", pillow(), "header40 bottom-up bits1 compression0", read_pillow, 0),
    ("bmp-1-magick.bmp", "p2", magick("-type", "Palette", *BMP3), "header40 bottom-up bits1 compression0",
     read_pillow, 0),
    ("bmp-2.bmp", "p4", remade(magick("-type", "Palette", "-colors", "16", *BMP3), bmp_two_bits),
     "header40 bottom-up bits2 compression0", read_sdl, 0),
    ("bmp-4-magick.bmp", "p16", magick("-type", "Palette", *BMP3), "header40 bottom-up bits4 compression0",
     read_pillow, 0),
    ("bmp-4-os2.bmp", "p16", magick("-type", "Palette", "BMP2:"), "os2 bits4", read_pillow, 0),
    ("bmp-8-pillow.bmp", "p256", pillow(), "header40 bottom-up bits8 compression0", read_pillow, 0),
    ("bmp-8-grey.bmp", "grey", pillow(), "header40 bottom-up bits8 compression0", read_pillow, 0),
    ("bmp-8-magick.bmp", "p256", magick("-type", "Palette", *BMP3), "header40 bottom-up bits8 compression0",
     read_pillow, 0),
    ("bmp-8-os2.bmp", "p256", magick("-type", "Palette", "BMP2:"), "os2 bits8", read_pillow, 0),
    ("bmp-rle8.bmp", "p256", magick("-type", "Palette", "-compress", "RLE", "BMP3:"),
     "header40 bottom-up bits8 compression1", read_pillow, 0),
    ("bmp-rle8-v5.bmp", "p256", magick("-type", "Palette", "-compress", "RLE", "BMP:"),
     "header124 bottom-up bits8 compression1", read_pillow, 0),
    # Pillow reads an absolute run of an odd number of RLE4 pixels wrongly; SDL does not.
    ("bmp-rle4.bmp", "p16", remade(magick("-type", "Palette", *BMP3), bmp_rle4),
     "header40 bottom-up bits4 compression2", read_sdl, 0),
    # ImageMagick 6 writes 16-bit BMPs of a 40-byte header without their masks, and reads
    # them so too: those with masks after the header are made from 124-byte ones.
    ("bmp-16-565.bmp", "rgb", magick("-type", "TrueColor", "-define", "bmp:subtype=RGB565", "BMP:"),
     "header124 bottom-up bits16 compression3", read_pillow, FIVE_BITS),
    ("bmp-16-565-masks-after-header.bmp", "rgb",
     remade(magick("-type", "TrueColor", "-define", "bmp:subtype=RGB565", "BMP:"), bmp_masks_after_header),
     "header40 bottom-up bits16 compression3", read_pillow, FIVE_BITS),
    ("bmp-16-555.bmp", "rgb", magick("-type", "TrueColor", "-define", "bmp:subtype=RGB555", "BMP:"),
     "header124 bottom-up bits16 compression3", read_pillow, FIVE_BITS),
    ("bmp-16-plain.bmp", "rgb",
     remade(magick("-type", "TrueColor", "-define", "bmp:subtype=RGB555", "BMP:"),
            lambda b: bmp_no_masks(bmp_masks_after_header(b))),
     "header40 bottom-up bits16 compression0", read_pillow, FIVE_BITS),
    ("bmp-24-pillow.bmp", "rgb", pillow(), "header40 bottom-up bits24 compression0", read_pillow, 0),
    ("bmp-24-magick.bmp", "rgb", magick("-type", "TrueColor", *BMP3), "header40 bottom-up bits24 compression0",
     read_pillow, 0),
    ("bmp-24-v5.bmp", "rgb", magick("-type", "TrueColor", "BMP:"), "header124 bottom-up bits24 compression0",
     read_pillow, 0),
    ("bmp-24-os2.bmp", "rgb", magick("-type", "TrueColor", "BMP2:"), "os2 bits24", read_pillow, 0),
    ("bmp-32-pillow.bmp", "rgb", lambda image, path: image.convert("RGBA").save(path),
     "header40 bottom-up bits32 compression0", read_pillow, 0),
    ("bmp-32-magick.bmp", "rgb", magick("-type", "TrueColorAlpha", "-define", "bmp3:alpha=true", *BMP3),
     "header40 bottom-up bits32 compression0", read_pillow, 0),
    ("bmp-32-masks-v5.bmp", "rgb", magick("-type", "TrueColorAlpha", "BMP:"),
     "header124 bottom-up bits32 compression3", read_pillow, 0),
    ("bmp-32-masks-v4.bmp", "rgb", remade(magick("-type", "TrueColorAlpha", "BMP:"), bmp_header_108),
     "header108 bottom-up bits32 compression3", read_pillow, 0),
    ("bmp-32-masks-after-header.bmp", "rgb",
     remade(magick("-type", "TrueColorAlpha", "BMP:"), bmp_masks_after_header),
     "header40 bottom-up bits32 compression3", read_pillow, 0),
    # TGA: colour-mapped, true colour of 16, 24 and 32 bits and grey, raw and run-length,
    # rows from the bottom or the top, columns from the left or the right. ImageMagick 6
    # writes colour-mapped and 16-bit TGAs in other colours than it is given (and reads
    # them so, as Pillow does): its colour-mapped ones are left out, its 16-bit ones, which
    # no other library writes, compared with what Pillow reads alone.
    ("tga-map.tga", "p256", pillow(), "type1 bits8 map24 bottom-left", read_pillow, 0),
    ("tga-map-rle.tga", "p16", pillow(compression="tga_rle"), "type9 bits8 map24 bottom-left", read_pillow, 0),
    ("tga-map-top.tga", "p256", pillow(orientation=1), "type1 bits8 map24 top-left", read_pillow, 0),
    ("tga-16.tga", "rgb", magick("-type", "TrueColor", "-depth", "5", "TGA:"), "type2 bits16 map0 bottom-left",
     read_pillow, None),
    ("tga-16-rle.tga", "rgb", magick("-type", "TrueColor", "-depth", "5", "-compress", "RLE", "TGA:"),
     "type10 bits16 map0 bottom-left", read_pillow, None),
    ("tga-24.tga", "rgb", pillow(), "type2 bits24 map0 bottom-left", read_pillow, 0),
    ("tga-24-top.tga", "rgb", pillow(orientation=1), "type2 bits24 map0 top-left", read_pillow, 0),
    ("tga-24-rle.tga", "rgb", pillow(compression="tga_rle"), "type10 bits24 map0 bottom-left", read_pillow, 0),
    ("tga-24-rle-top.tga", "rgb", pillow(compression="tga_rle", orientation=1), "type10 bits24 map0 top-left",
     read_pillow, 0),
    # ImageMagick records the right-to-left order it is told and writes the rows as they
    # are: the file holds the picture mirrored, as ImageMagick reads it back.
    ("tga-24-top-right.tga", "rgb", magick("-type", "TrueColor", "-orient", "TopRight", "TGA:"),
     "type2 bits24 map0 top-right", read_magick, None),
    ("tga-24-bottom-right.tga", "rgb", magick("-type", "TrueColor", "-orient", "BottomRight", "TGA:"),
     "type2 bits24 map0 bottom-right", read_magick, None),
    ("tga-32.tga", "rgb", lambda image, path: image.convert("RGBA").save(path), "type2 bits32 map0 bottom-left",
     read_pillow, 0),
    ("tga-32-rle-top.tga", "rgb",
     lambda image, path: image.convert("RGBA").save(path, compression="tga_rle", orientation=1),
     "type10 bits32 map0 top-left", read_pillow, 0),
    ("tga-grey.tga", "grey", pillow(), "type3 bits8 map0 bottom-left", read_pillow, 0),
    ("tga-grey-rle-top.tga", "grey", pillow(compression="tga_rle", orientation=1), "type11 bits8 map0 top-left",
     read_pillow, 0),
    # The same TGA known by another of its names.
    ("tga-24.VST", "rgb", pillow(format="TGA"), "type2 bits24 map0 bottom-left", read_pillow, 0),
    # PCX: 8 bits with the palette at the end, 1 bit (black and white: Pillow and
    # ImageMagick read no other colours of it), 1, 2 and 4 bits in one to four planes with
    # the header's colours, 24 and 32 bits in three and four planes; run-length and raw.
    # ImageMagick writes only 8 bits in one plane of a paletted picture: the others are
    # made from Pillow's.
    ("pcx-1-pillow.pcx", "black-white", pillow(), "encoding1 bits1 planes1", read_pillow, 0),
    ("pcx-1-2-planes.pcx", "p4", remade(pillow(), pcx_planar(1, 2)), "encoding1 bits1 planes2", read_magick, 0),
    ("pcx-1-4-planes.pcx", "p16", remade(pillow(), pcx_planar(1, 4)), "encoding1 bits1 planes4", read_magick, 0),
    ("pcx-2.pcx", "p4", remade(pillow(), pcx_planar(2, 1)), "encoding1 bits2 planes1", read_magick, 0),
    ("pcx-4.pcx", "p16", remade(pillow(), pcx_planar(4, 1)), "encoding1 bits4 planes1", read_magick, 0),
    ("pcx-8-pillow.pcx", "p256", pillow(), "encoding1 bits8 planes1", read_pillow, 0),
    ("pcx-8-grey.pcx", "grey", pillow(), "encoding1 bits8 planes1", read_pillow, 0),
    ("pcx-8-magick.pcx", "p256", magick("-type", "Palette", "PCX:"), "encoding1 bits8 planes1", read_pillow, 0),
    ("pcx-8-raw.pcx", "p256", remade(pillow(), pcx_raw), "encoding0 bits8 planes1", read_magick, 0),
    ("pcx-24-pillow.pcx", "rgb", pillow(), "encoding1 bits8 planes3", read_pillow, 0),
    ("pcx-24-magick.pcx", "rgb", magick("-type", "TrueColor", "PCX:"), "encoding1 bits8 planes3", read_pillow, 0),
    ("pcx-24-raw.pcx", "rgb", remade(pillow(), pcx_raw), "encoding0 bits8 planes3", read_magick, 0),
    ("pcx-32-magick.pcx", "rgb", magick("-type", "TrueColorAlpha", "PCX:"), "encoding1 bits8 planes4",
     read_magick, 0),
    # PNG: paletted of 1, 2, 4 and 8 bits, grey of 1 to 16 bits with and without alpha,
    # red, green, blue of 8 and 16 bits with and without alpha; plain and interlaced.
    ("png-p1.png", "p2", pillow(bits=1), "depth1 colour-type3 interlace0", read_pillow, 0),
    ("png-p2.png", "p4", pillow(bits=2), "depth2 colour-type3 interlace0", read_pillow, 0),
    ("png-p4.png", "p16", pillow(bits=4), "depth4 colour-type3 interlace0", read_pillow, 0),
    ("png-p8.png", "p256", pillow(), "depth8 colour-type3 interlace0", read_pillow, 0),
    ("png-p8-interlaced.png", "p256", magick("-type", "Palette", "-interlace", "PNG", "PNG8:"),
     "depth8 colour-type3 interlace1", read_pillow, 0),
    ("png-grey-1.png", "black-white", magick("-colorspace", "Gray", "-depth", "1", "PNG:"),
     "depth1 colour-type0 interlace0", read_pillow, 0),
    ("png-grey-2.png", "grey", magick("-colorspace", "Gray", "-depth", "2", "PNG:"),
     "depth2 colour-type0 interlace0", read_magick, None),
    ("png-grey-4.png", "grey", magick("-colorspace", "Gray", "-depth", "4", "PNG:"),
     "depth4 colour-type0 interlace0", read_magick, None),
    ("png-grey-8.png", "grey", pillow(), "depth8 colour-type0 interlace0", read_pillow, 0),
    ("png-grey-16.png", "grey", magick("-define", "png:bit-depth=16", "-define", "png:color-type=0", "PNG:"),
     "depth16 colour-type0 interlace0", read_pillow, 0),
    ("png-grey-alpha.png", "grey", lambda image, path: image.convert("LA").save(path),
     "depth8 colour-type4 interlace0", read_pillow, 0),
    ("png-grey-alpha-16-interlaced.png", "grey",
     magick("-alpha", "on", "-define", "png:bit-depth=16", "-define", "png:color-type=4", "-interlace", "PNG",
            "PNG:"), "depth16 colour-type4 interlace1", read_pillow, 0),
    ("png-rgb.png", "rgb", pillow(), "depth8 colour-type2 interlace0", read_pillow, 0),
    ("png-rgb-interlaced.png", "rgb", magick("-interlace", "PNG", "PNG24:"), "depth8 colour-type2 interlace1",
     read_pillow, 0),
    ("png-rgba.png", "rgb", lambda image, path: image.convert("RGBA").save(path), "depth8 colour-type6 interlace0",
     read_pillow, 0),
    ("png-rgb-16.png", "rgb", magick("-depth", "16", "PNG48:"), "depth16 colour-type2 interlace0", read_pillow, 0),
    ("png-rgba-16-interlaced.png", "rgb", magick("-alpha", "on", "-interlace", "PNG", "PNG64:"),
     "depth16 colour-type6 interlace1", read_magick, 0),
    # GIF: colour tables of 2 to 256 entries; plain and interlaced.
    ("gif-2.gif", "black-white", magick("GIF:"), "table2 plain", read_pillow, 0),
    ("gif-4-interlaced.gif", "p4", pillow(interlace=True), "table4 interlaced", read_pillow, 0),
    ("gif-16.gif", "p16", magick("GIF:"), "table16 plain", read_pillow, 0),
    ("gif-256.gif", "p256", pillow(interlace=False), "table256 plain", read_pillow, 0),
    ("gif-256-interlaced.gif", "p256", magick("-interlace", "GIF", "GIF:"), "table256 interlaced", read_pillow, 0),
    # JPEG is lossy: the decoder must give what Pillow's libjpeg gives for the same file.
    ("jpeg-baseline.jpg", "rgb", pillow(quality=90), "baseline components3", read_pillow, None),
    ("jpeg-444.jpg", "rgb", pillow(quality=95, subsampling=0), "baseline components3", read_pillow, None),
    ("jpeg-progressive.jpeg", "rgb", pillow(quality=80, progressive=True), "progressive components3",
     read_pillow, None),
    ("jpeg-grey.jpg", "grey", pillow(), "baseline components1", read_pillow, None),
    ("jpeg-cmyk.jpg", "rgb", lambda image, path: image.convert("CMYK").save(path), "baseline components4",
     read_pillow, None),
    ("jpeg-magick-progressive.jpg", "rgb", magick("-interlace", "JPEG", "JPEG:"), "progressive components3",
     read_pillow, None),
    ("jpeg-magick-cmyk.jpg", "rgb", magick("-colorspace", "CMYK", "JPEG:"), "baseline components4", read_pillow,
     None),
]

# Every BMP of rows as they are, also with its rows from the top.
CASES += [(name.replace(".bmp", "-top-down.bmp"), source, remade(writer, bmp_top_down),
           kind.replace("bottom-up", "top-down"), reader, off)
          for name, source, writer, kind, reader, off in CASES
          if name.startswith("bmp") and "bottom-up" in kind and ("compression0" in kind or "compression3" in kind)]

# How far a decoder's colour may be from the reader's: exact but where both widen 5 bits
# (TGA's widening is by bit copying, Pillow's by c*255/31) and where CMYK's inks are
# multiplied out (rounded here, truncated by Pillow).
WIDENED = 1
OURS_OFF = {"tga-16.tga": WIDENED, "tga-16-rle.tga": WIDENED, "jpeg-cmyk.jpg": 1}


def off_by(a, b):
    return max(abs(p - q) for x, y in zip(a, b) for p, q in zip(x, y)) if len(a) == len(b) else None


def first_difference(a, b, limit):
    for i, (x, y) in enumerate(zip(a, b)):
        if max(abs(p - q) for p, q in zip(x, y)) > limit:
            return f"pixel {i % W},{i // W} is {x}, not {y}"
    return f"{len(a)} pixels, not {len(b)}"


with tempfile.TemporaryDirectory() as scratch:
    for name, source_name, writer, kind, reader, source_off in CASES:
        path = Path(scratch) / name
        source = SOURCES[source_name]()
        try:
            writer(source, path)
            written = kind_of(name, path.read_bytes())
            if written != kind:
                fail(f"{name}: the library wrote a file of {written}, not {kind}")
                continue
            reference = reader(path)
        except Exception as error:  # a library that cannot write or read it: the case is wrong
            fail(f"{name}: the other library: {error!r}")
            continue
        # The file must hold the source picture, as the other library reads it back.
        if source_off is not None:
            off = off_by(reference.colours, colours_of(source))
            if off is None or off > source_off:
                fail(f"{name}: the other library does not read back what it wrote: "
                     f"{first_difference(reference.colours, colours_of(source), source_off)}")
                continue
        ours, error = read_ours(path)
        if ours is None:
            fail(f"{name}: runica-convert's decoder refuses it: {error}")
            continue
        limit = OURS_OFF.get(name, 0)
        off = off_by(ours.colours, reference.colours)
        if off is None or off > limit:
            fail(f"{name}: {first_difference(ours.colours, reference.colours, limit)} as {reader.__name__[5:]} reads it")
        # A paletted file keeps its indices: those the other library reads.
        if reference.indices is not None and ours.indices != reference.indices:
            fail(f"{name}: {'other indices than' if ours.indices else 'colours, not the indices of'} the file")
        checked.append(name)

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"ok: every decoder reads the {len(checked)} pictures Pillow and ImageMagick write as they read them")
