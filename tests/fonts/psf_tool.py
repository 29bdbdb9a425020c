#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# tests/fonts/psf_tool.py — PSF console fonts for the font tests, read with the standard library
# only (PSF1 and PSF2, gzipped or not):
#   psf_tool.py sheet FONT OUT.ppm (--positions | --chars TEXT) [--ink RRGGBB] [--paper RRGGBB]
#       a sheet of 16 cells a row: the font's positions 0..255, or the glyphs of TEXT's
#       characters by the font's Unicode table
#   psf_tool.py same-positions THEIRS OURS
#       each position 1..255 of OURS holds THEIRS's glyph and one of THEIRS's characters for it;
#       position 32 is blank; prints what differs and exits 1
#   psf_tool.py same-characters THEIRS OURS
#       each character OURS holds has THEIRS's glyph for it; prints what differs and exits 1
import gzip
import sys


def read_psf(path):
    data = open(path, 'rb').read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    if data[:2] == b'\x36\x04':
        mode, size = data[2], data[3]
        count, width, height, offset, glyph_bytes = (512 if mode & 1 else 256), 8, size, 4, size
        has_table, psf2 = bool(mode & 6), False
    elif int.from_bytes(data[:4], 'little') == 0x864AB572:
        words = [int.from_bytes(data[4 * n:4 * n + 4], 'little') for n in range(8)]
        offset, flags, count, glyph_bytes, height, width = words[2], words[3], words[4], words[5], words[6], words[7]
        has_table, psf2 = bool(flags & 1), True
    else:
        sys.exit(path + ': not a PSF font')
    row_bytes = (width + 7) // 8
    glyphs = []
    for n in range(count):
        at = offset + n * glyph_bytes
        rows = []
        for row in range(height):
            bits = int.from_bytes(data[at + row * row_bytes:at + (row + 1) * row_bytes], 'big')
            rows.append([(bits >> (8 * row_bytes - 1 - column)) & 1 for column in range(width)])
        glyphs.append(rows)
    table = [set() for _ in range(count)]
    if has_table:
        at = offset + count * glyph_bytes
        for n in range(count):
            if psf2:
                end = data.index(b'\xff', at)
                entry = data[at:end].split(b'\xfe')[0].decode('utf-8')
                table[n] = {ord(c) for c in entry}
                at = end + 1
            else:
                codes, sequences = set(), False
                while True:
                    code = int.from_bytes(data[at:at + 2], 'little')
                    at += 2
                    if code == 0xFFFF:
                        break
                    if code == 0xFFFE:
                        sequences = True
                    if not sequences:
                        codes.add(code)
                table[n] = codes
    else:
        table = [{n} for n in range(count)]
    return width, height, glyphs, table


def sheet(args):
    path, out = args[0], args[1]
    ink = bytes.fromhex(args[args.index('--ink') + 1]) if '--ink' in args else b'\xff\xff\xff'
    paper = bytes.fromhex(args[args.index('--paper') + 1]) if '--paper' in args else b'\x00\x00\x00'
    width, height, glyphs, table = read_psf(path)
    if '--positions' in args:
        cells = glyphs[:256]
    else:
        text = args[args.index('--chars') + 1]
        position = {code: n for n in reversed(range(len(table))) for code in table[n]}
        cells = [glyphs[position[ord(c)]] for c in text]
    rows = (len(cells) + 15) // 16
    pixels = bytearray()
    for y in range(rows * height):
        for x in range(16 * width):
            n = (y // height) * 16 + x // width
            lit = n < len(cells) and cells[n][y % height][x % width]
            pixels += ink if lit else paper
    with open(out, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (16 * width, rows * height) + bytes(pixels))


def same_positions(args):
    theirs, ours = read_psf(args[0]), read_psf(args[1])
    wrong = []
    if theirs[:2] != ours[:2]:
        sys.exit('sizes differ: %s and %s' % (theirs[:2], ours[:2]))
    if any(any(row) for row in ours[2][32]):
        wrong.append('position 32 is not blank')
    for n in range(1, 256):
        if n == 32 or not any(any(row) for row in theirs[2][n]):
            continue
        if ours[2][n] != theirs[2][n]:
            wrong.append('position %d: another glyph' % n)
        if len(ours[3][n]) != 1 or not ours[3][n] <= theirs[3][n]:
            wrong.append('position %d: characters %s, not one of %s' % (n, sorted(ours[3][n]), sorted(theirs[3][n])))
    for line in wrong[:20]:
        print(line)
    sys.exit(1 if wrong else 0)


def same_characters(args):
    theirs, ours = read_psf(args[0]), read_psf(args[1])
    position = {code: n for n in reversed(range(len(theirs[3]))) for code in theirs[3][n]}
    wrong, held = [], 0
    for n, codes in enumerate(ours[3]):
        for code in codes:
            held += 1
            if code not in position or theirs[2][position[code]] != ours[2][n]:
                wrong.append('U+%04X: another glyph' % code)
    for line in wrong[:20]:
        print(line)
    sys.exit(1 if wrong or held == 0 else 0)


if __name__ == '__main__':
    {'sheet': sheet, 'same-positions': same_positions, 'same-characters': same_characters}[sys.argv[1]](sys.argv[2:])
