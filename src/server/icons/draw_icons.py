#!/usr/bin/env python3
"""Draws the input panel's keyboard icons as 8-bit BMP files.

The SIP host shows these in its input method menu. White is the transparent colour
(the image lists are filled with mask colour 0xFFFFFF), so the background stays white.

    101  16 x 16  narrow, small menu bar
    102  32 x 16  wide, small menu bar
    103  32 x 32  narrow, tall menu bar
    104  64 x 32  wide, tall menu bar

Run from this folder: python3 draw_icons.py
"""
import struct

WHITE, BODY, EDGE, KEY, SPACE, ACCENT = range(6)
PALETTE = [
    (0xFF, 0xFF, 0xFF),  # transparent background
    (0x44, 0x4C, 0x58),  # keyboard body
    (0x1E, 0x22, 0x28),  # body outline
    (0xE8, 0xEC, 0xF0),  # key caps
    (0xC8, 0xD0, 0xD8),  # space bar
    (0x2E, 0x86, 0xDE),  # the highlighted key
]


def keyboard(width, height, rows, cols):
    """A keyboard of `rows` key rows over a space bar, filling a width x height picture."""
    px = [[WHITE] * width for _ in range(height)]
    unit = max(1, height // 16)
    top = unit * (2 if height >= 16 and width > height else 1)
    body = (0, top, width, height - unit)  # left, top, right, bottom

    def fill(l, t, r, b, colour):
        for y in range(max(t, 0), min(b, height)):
            for x in range(max(l, 0), min(r, width)):
                px[y][x] = colour

    l, t, r, b = body
    fill(l, t, r, b, EDGE)
    fill(l + unit, t + unit, r - unit, b - unit, BODY)
    # Rounded corners: the outermost pixel of each corner goes back to the background.
    for cx, cy in ((l, t), (r - unit, t), (l, b - unit), (r - unit, b - unit)):
        fill(cx, cy, cx + unit, cy + unit, WHITE)

    inner_l, inner_t, inner_r, inner_b = l + 2 * unit, t + 2 * unit, r - 2 * unit, b - 2 * unit
    rows_total = rows + 1
    pitch_y = (inner_b - inner_t + unit) // rows_total
    pitch_x = (inner_r - inner_l + unit) // cols
    key_h = max(unit, pitch_y - unit)
    key_w = max(unit, pitch_x - unit)
    used_w = cols * pitch_x - unit
    x0 = inner_l + (inner_r - inner_l - used_w) // 2
    for row in range(rows):
        y = inner_t + row * pitch_y
        for col in range(cols):
            x = x0 + col * pitch_x
            colour = ACCENT if (row, col) == (1, cols // 2) else KEY
            fill(x, y, x + key_w, y + key_h, colour)
    y = inner_t + rows * pitch_y
    fill(x0 + pitch_x, y, x0 + used_w - pitch_x, y + key_h, SPACE)
    return px


def write_bmp(path, px):
    height, width = len(px), len(px[0])
    stride = (width + 3) & ~3
    pixels = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(px))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835,
                       len(PALETTE), len(PALETTE))
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


ICONS = [
    ("icon_101_narrow_16x16.bmp", 16, 16, 3, 4),
    ("icon_102_wide_32x16.bmp", 32, 16, 3, 8),
    ("icon_103_narrow_32x32.bmp", 32, 32, 3, 4),
    ("icon_104_wide_64x32.bmp", 64, 32, 3, 8),
]

if __name__ == "__main__":
    for name, w, h, rows, cols in ICONS:
        write_bmp(name, keyboard(w, h, rows, cols))
