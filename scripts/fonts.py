#!/usr/bin/env python3
"""Converts the Terminus 8x16 and 8x14 bitmap fonts (xfonts-terminus, SIL OFL 1.1) into the
stand-in PC's code page 437 graphics fonts, and derives the 8x8 font from the 8x14 one.

Run from the repository root: python3 scripts/fonts.py
Writes src/platform/fonts/font8x16.cpp, font8x14.cpp and font8x8.cpp.
"""

import gzip
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FONT_DIR = Path("/usr/share/fonts/X11/misc")
OUT_DIR = ROOT / "src/platform/fonts"

PCF_PROPERTIES = 1 << 0
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100


def read_cp437_table():
    """The code page 437 to Unicode table, taken from src/platform/cp437.cpp so that the fonts
    and the text back ends agree on every glyph."""
    text = (ROOT / "src/platform/cp437.cpp").read_text()
    body = text[text.index("cp437Unicode[256] = {"):]
    body = body[: body.index("};")]
    body = re.sub(r"//[^\n]*", "", body)
    codes = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    assert len(codes) == 256, len(codes)
    return codes


class Pcf:
    """A minimal reader of the PCF bitmap font format: metrics, bitmaps and encodings."""

    def __init__(self, data):
        if data[:4] != b"\x01fcp":
            raise ValueError("not a PCF font")
        (count,) = struct.unpack_from("<I", data, 4)
        self.data = data
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
            self.tables[kind] = (fmt, size, offset)
        self.metrics = self._metrics()
        self.bitmaps = self._bitmaps()
        self.encoding = self._encodings()
        self.ascent, self.descent = self._accelerators()

    def _format(self, kind):
        fmt, _size, offset = self.tables[kind]
        (stored,) = struct.unpack_from("<I", self.data, offset)
        assert stored == fmt
        order = ">" if fmt & (1 << 2) else "<"
        return fmt, order, offset + 4

    def _metrics(self):
        fmt, order, pos = self._format(PCF_METRICS)
        result = []
        if fmt & PCF_COMPRESSED_METRICS:
            (count,) = struct.unpack_from(order + "H", self.data, pos)
            pos += 2
            for i in range(count):
                b = self.data[pos + 5 * i : pos + 5 * i + 5]
                result.append(tuple(v - 0x80 for v in b))
        else:
            (count,) = struct.unpack_from(order + "I", self.data, pos)
            pos += 4
            for i in range(count):
                v = struct.unpack_from(order + "hhhhhH", self.data, pos + 12 * i)
                result.append(v[:5])
        # (left bearing, right bearing, width, ascent, descent)
        return result

    def _bitmaps(self):
        fmt, order, pos = self._format(PCF_BITMAPS)
        (count,) = struct.unpack_from(order + "I", self.data, pos)
        pos += 4
        offsets = struct.unpack_from(order + "%dI" % count, self.data, pos)
        pos += 4 * count
        sizes = struct.unpack_from(order + "4I", self.data, pos)
        pos += 16
        pad = 1 << (fmt & 3)
        msb_bit_first = bool(fmt & (1 << 3))
        unit = 1 << ((fmt >> 4) & 3)
        total = sizes[fmt & 3]
        raw = self.data[pos : pos + total]
        glyphs = []
        for i in range(count):
            left, right, _w, ascent, descent = self.metrics[i]
            width_bits = right - left
            stride = ((width_bits + 7) // 8 + pad - 1) // pad * pad
            rows = []
            for r in range(ascent + descent):
                row = bytearray(raw[offsets[i] + r * stride : offsets[i] + (r + 1) * stride])
                if order == "<" and unit > 1:
                    for u in range(0, len(row), unit):
                        row[u : u + unit] = row[u : u + unit][::-1]
                bits = []
                for x in range(width_bits):
                    byte = row[x // 8]
                    bit = (byte >> (7 - x % 8)) & 1 if msb_bit_first else (byte >> (x % 8)) & 1
                    bits.append(bit)
                rows.append(bits)
            glyphs.append(rows)
        return glyphs

    def _encodings(self):
        fmt, order, pos = self._format(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, default = struct.unpack_from(order + "5H", self.data, pos)
        pos += 10
        cols = max2 - min2 + 1
        count = cols * (max1 - min1 + 1)
        indices = struct.unpack_from(order + "%dH" % count, self.data, pos)
        table = {}
        for i, glyph in enumerate(indices):
            if glyph == 0xFFFF:
                continue
            code = ((i // cols) + min1) << 8 | ((i % cols) + min2)
            table[code] = glyph
        return table

    def _accelerators(self):
        fmt, order, pos = self._format(PCF_BDF_ACCELERATORS)
        ascent, descent = struct.unpack_from(order + "ii", self.data, pos + 8)
        return ascent, descent

    def cell(self, codepoint, width, height):
        """The glyph of a code point placed in a width x height cell, as a list of row bytes."""
        glyph = self.encoding.get(codepoint)
        if glyph is None:
            raise KeyError("U+%04X is missing" % codepoint)
        left, _right, _w, ascent, _descent = self.metrics[glyph]
        rows = [0] * height
        top = self.ascent - ascent
        for r, bits in enumerate(self.bitmaps[glyph]):
            y = top + r
            if not 0 <= y < height:
                continue
            for x, bit in enumerate(bits):
                px = left + x
                if bit and 0 <= px < width:
                    rows[y] |= 0x80 >> px
        return rows


def load(name):
    return Pcf(gzip.decompress((FONT_DIR / name).read_bytes()))


def font_from(pcf, table, height):
    glyphs = []
    for c in range(256):
        # 0 and FFh are blank on the PC screen; 20h is the space itself.
        if c in (0x00, 0xFF):
            glyphs.append([0] * height)
        else:
            glyphs.append(pcf.cell(table[c], 8, height))
    return glyphs


# The 8x8 font keeps eight of the fourteen scan lines of each 8x14 glyph. The lines are chosen
# per glyph: dropping a line costs the pixels in which it differs from the nearer kept line
# (so repeated lines of long strokes go first), and each kept line costs a little for every
# line it lies away from where an even squeeze would put it (so the baseline and the height of
# the small letters stay the same from glyph to glyph).
PLACE_WEIGHT = 0.25


def popcount(v):
    return bin(v).count("1")


def shrink(rows14):
    n, m = len(rows14), 8
    ref = [2 + t * 11 / 7 for t in range(m)]

    def loss(d, a, b):
        near = []
        for k in (a, b):
            near.append(popcount(rows14[d] ^ rows14[k]) if k is not None else popcount(rows14[d]))
        return min(near)

    inf = float("inf")
    best = [[inf] * n for _ in range(m)]
    back = [[None] * n for _ in range(m)]
    for k in range(n):
        best[0][k] = sum(loss(d, None, k) for d in range(k)) + PLACE_WEIGHT * abs(k - ref[0])
    for t in range(1, m):
        for k in range(t, n):
            for j in range(t - 1, k):
                if best[t - 1][j] == inf:
                    continue
                c = best[t - 1][j] + sum(loss(d, j, k) for d in range(j + 1, k))
                c += PLACE_WEIGHT * abs(k - ref[t])
                if c < best[t][k]:
                    best[t][k] = c
                    back[t][k] = j
    last, total = None, inf
    for k in range(m - 1, n):
        c = best[m - 1][k] + sum(loss(d, k, None) for d in range(k + 1, n))
        if c < total:
            last, total = k, c
    kept = [last]
    for t in range(m - 1, 0, -1):
        kept.append(back[t][kept[-1]])
    return [rows14[k] for k in reversed(kept)]


# Box drawing for 8x8: the lines of each character and how strong they are going up, down,
# left and right (0 none, 1 single, 2 double), so that neighbouring cells always join.
BOX = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0), 0xB6: (2, 2, 1, 0),
    0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0), 0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0),
    0xBB: (0, 2, 2, 0), 0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1), 0xC2: (0, 1, 1, 1),
    0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1), 0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2),
    0xC7: (2, 2, 0, 1), 0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2), 0xCE: (2, 2, 2, 2),
    0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1), 0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1),
    0xD3: (2, 0, 0, 1), 0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0), 0xDA: (0, 1, 0, 1),
}


def box_glyph(code, height, vcols, hrows):
    """Double line corners and tees drawn the way the PC draws them: the inner strokes of two
    double lines meet at the inner corner, the outer ones at the outer corner."""
    up, down, left, right = BOX[code]
    single_col, dl, dr = vcols
    single_row, dt, db = hrows
    grid = [[0] * 8 for _ in range(height)]

    def v(col, y0, y1):
        for y in range(max(0, y0), min(height - 1, y1) + 1):
            grid[y][col] = 1

    def h(row, x0, x1):
        for x in range(max(0, x0), min(7, x1) + 1):
            grid[row][x] = 1

    vertical = max(up, down)
    horizontal = max(left, right)
    if vertical == 2 and horizontal == 2:
        # Both double: each quadrant that has both of its lines gets an inner corner; lines on
        # one side only run through.
        if up and down and not left:
            v(dl, 0, height - 1)
        if up and down and not right:
            v(dr, 0, height - 1)
        if left and right and not up:
            h(dt, 0, 7)
        if left and right and not down:
            h(db, 0, 7)
        if up and left:
            v(dl, 0, dt)
            h(dt, 0, dl)
        if up and right:
            v(dr, 0, dt)
            h(dt, dr, 7)
        if down and left:
            v(dl, db, height - 1)
            h(db, 0, dl)
        if down and right:
            v(dr, db, height - 1)
            h(db, dr, 7)
        # The outer strokes of a corner or tee.
        if up and not down:
            h(db, 0 if left else dl, 7 if right else dr)
            if not left:
                v(dl, 0, db)
            if not right:
                v(dr, 0, db)
        if down and not up:
            h(dt, 0 if left else dl, 7 if right else dr)
            if not left:
                v(dl, dt, height - 1)
            if not right:
                v(dr, dt, height - 1)
        if left and not right and up and down:
            v(dr, 0, height - 1)
        if right and not left and up and down:
            v(dl, 0, height - 1)
        return grid
    # A vertical double line with a single horizontal one, or the other way round, or single
    # lines only: each stroke runs from its edge to the far stroke of the crossing line.
    vcols_used = [single_col] if vertical == 1 else [dl, dr]
    hrows_used = [single_row] if horizontal == 1 else [dt, db]
    top_mid, bottom_mid = min(hrows_used), max(hrows_used)
    left_mid, right_mid = min(vcols_used), max(vcols_used)
    # A stroke ending at a line that goes on to both sides stops at the line's nearer stroke;
    # at a corner it reaches the far one, so both strokes of a double line are joined.
    through_h = left and right
    through_v = up and down
    for col in vcols_used:
        if up:
            v(col, 0, (top_mid if through_h else bottom_mid) if horizontal else single_row)
        if down:
            v(col, (bottom_mid if through_h else top_mid) if horizontal else single_row,
              height - 1)
    for row in hrows_used:
        if left:
            h(row, 0, (left_mid if through_v else right_mid) if vertical else single_col)
        if right:
            h(row, (right_mid if through_v else left_mid) if vertical else single_col, 7)
    return grid


def to_rows(grid):
    return [sum(0x80 >> x for x, bit in enumerate(row) if bit) for row in grid]


def columns_of(rows):
    """The pixel columns set in every row of a vertical line glyph."""
    common = 0xFF
    for r in rows:
        common &= r
    return [x for x in range(8) if common & (0x80 >> x)]


def derive_8x8(font14):
    glyphs = [shrink(g) for g in font14]
    single = columns_of(font14[0xB3])
    double = columns_of(font14[0xBA])
    vcols = (single[0], double[0], double[-1])
    hrows = (3, 2, 4)  # the single line and the two strokes of the double line
    for code in BOX:
        glyphs[code] = to_rows(box_glyph(code, 8, vcols, hrows))
    # Shades keep the 8x14's pattern, which repeats every two or four lines.
    for code in (0xB0, 0xB1, 0xB2):
        glyphs[code] = font14[code][:8]
    glyphs[0xDB] = [0xFF] * 8
    glyphs[0xDC] = [0] * 4 + [0xFF] * 4
    glyphs[0xDD] = [0xF0] * 8
    glyphs[0xDE] = [0x0F] * 8
    glyphs[0xDF] = [0xFF] * 4 + [0] * 4
    return glyphs


def write_font(name, glyphs, height, comment):
    lines = [
        "// %s" % comment,
        "// Derived from Terminus Font (SIL Open Font License 1.1, see OFL.txt) by scripts/fonts.py.",
        '#include "platform/fonts/fonts.h"',
        "",
        "namespace platform {",
        "",
        "// clang-format off",
        "const uint8_t %s[256 * %d] = {" % (name, height),
    ]
    for c, rows in enumerate(glyphs):
        data = ", ".join("0x%02X" % r for r in rows)
        lines.append("    %s,  // %02X" % (data, c))
    lines += ["};", "// clang-format on", "", "}  // namespace platform", ""]
    (OUT_DIR / ("%s.cpp" % name)).write_text("\n".join(lines))


def main():
    table = read_cp437_table()
    font16 = font_from(load("ter-u16n_unicode.pcf.gz"), table, 16)
    font14 = font_from(load("ter-u14n_unicode.pcf.gz"), table, 14)
    font8 = derive_8x8(font14)
    write_font("font8x16", font16, 16, "The 8x16 code page 437 graphics font.")
    write_font("font8x14", font14, 14, "The 8x14 code page 437 graphics font.")
    write_font("font8x8", font8, 8,
               "The 8x8 code page 437 graphics font, derived from the 8x14 one.")
    if "--show" in sys.argv:
        for c in [ord(x) for x in "AgeM="] + [0xB3, 0xC5, 0xC9, 0xCE, 0xD8]:
            for rows, h in ((font14[c], 14), (font8[c], 8)):
                print("%02X %d" % (c, h))
                for r in rows:
                    print("".join("#" if r & (0x80 >> x) else "." for x in range(8)))


if __name__ == "__main__":
    main()
