#!/usr/bin/env python3
"""Writes pellisor.ico: the installer's icon, a carton with an arrow going
into it, as two 16-colour images (32x32 and 16x16) on the standard
16-colour palette. Run it again after changing the drawing:
    python3 installer/res/make_icon.py installer/res/pellisor.ico
"""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, OLIVE, GREEN, LIME, YELLOW, GRAY = 0, 3, 2, 10, 11, 8


def draw(size):
    """Pixels top row first: a palette index, or None where transparent."""
    s = size / 32.0
    px = [[None] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(round(y0 * s), round(y1 * s)):
            for x in range(round(x0 * s), round(x1 * s)):
                px[y][x] = colour

    # The carton: olive edge, yellow faces, a strip of tape down the middle.
    rect(3, 15, 29, 31, OLIVE)
    rect(5, 17, 27, 29, YELLOW)
    rect(3, 13, 29, 15, BLACK if size >= 32 else OLIVE)
    rect(14, 17, 18, 29, OLIVE)
    rect(29, 16, 30, 31, GRAY)  # shadow
    # The arrow, pointing down into the carton: shaft, then the head.
    rect(12, 0, 20, 10, GREEN)
    rect(14, 0, 18, 10, LIME)
    head = 10
    for row in range(9):
        left, right = 6 + row, 26 - row
        rect(left, head + row, right, head + row + 1, GREEN)
        if right - left > 4:
            rect(left + 2, head + row, right - 2, head + row + 1, LIME)
    return px


def bitmap(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    xor, mask = b'', b''
    for row in reversed(px):  # bottom-up
        nibbles = [0 if c is None else c for c in row]
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor += line.ljust(xor_row, b'\0')
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (size - 1 - x)
        mask += bits.to_bytes(size // 8, 'big').ljust(and_row, b'\0')
    return header + palette + xor + mask


def icon(sizes):
    images = [bitmap(draw(n)) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b''.join(images)


if __name__ == '__main__':
    with open(sys.argv[1] if len(sys.argv) > 1 else 'pellisor.ico', 'wb') as f:
        f.write(icon([32, 16]))
