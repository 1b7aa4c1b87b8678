#!/usr/bin/env python3
"""Draws the uninstaller's icon and writes it as uninstall.ico: a white
program window with a blue title bar and a red cross over its lower right
corner, as 32x32 in 2 colours, 32x32 in 16 colours and 16x16 in 16 colours.
Run it again after changing the drawing; the .ico is kept in the tree so
that the build needs no Python."""
import struct
import sys

# The 16-colour palette (R, G, B) by index.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, RED, WHITE = 0, 4, 8, 9, 15
CLEAR = None


def draw(size):
    """Colour index per pixel, top row first; CLEAR where the icon is see-through."""
    s = size / 32.0
    px = [[CLEAR] * size for _ in range(size)]
    left, top, right, bottom = int(2 * s), int(4 * s), int(27 * s), int(25 * s)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = x in (left, right) or y in (top, bottom)
            title = y <= top + int(4 * s)
            px[y][x] = BLACK if edge else NAVY if title else WHITE
    # Shadow of the window.
    for i in range(left + 1, right + 2):
        if bottom + 1 < size:
            px[bottom + 1][min(i, size - 1)] = GREY
    for j in range(top + 1, bottom + 2):
        if right + 1 < size and j < size:
            px[j][right + 1] = GREY
    # The cross: two thick diagonals over the lower right corner.
    c0, c1 = int(15 * s), size - 1 - int(1 * s)
    width = max(1, int(2.5 * s))
    for i in range(c1 - c0 + 1):
        for w in range(-width, width + 1):
            for (x, y) in ((c0 + i + w, c0 + i), (c1 - i + w, c0 + i)):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = RED
    return px


def to_mono(index):
    if index is CLEAR:
        return None
    r, g, b = PALETTE16[index]
    return 1 if (r + g + b) > 3 * 160 else 0


def row_bytes(bits_per_pixel, width):
    return ((width * bits_per_pixel + 31) // 32) * 4


def image(size, bpp):
    px = draw(size)
    palette = [(0, 0, 0), (255, 255, 255)] if bpp == 1 else PALETTE16
    xor_rows, and_rows = [], []
    for y in reversed(range(size)):  # bottom-up
        xor = bytearray(row_bytes(bpp, size))
        mask = bytearray(row_bytes(1, size))
        for x in range(size):
            index = px[y][x]
            if bpp == 1:
                index = to_mono(index)
            if index is None:
                mask[x // 8] |= 0x80 >> (x % 8)
                index = 0
            if bpp == 1:
                if index:
                    xor[x // 8] |= 0x80 >> (x % 8)
            else:
                xor[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor_rows.append(bytes(xor))
        and_rows.append(bytes(mask))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(b"".join(xor_rows)) + len(b"".join(and_rows)), 0, 0, len(palette), 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + pal + b"".join(xor_rows) + b"".join(and_rows)


def icon_file():
    images = [(32, 1), (32, 4), (16, 4)]
    blobs = [image(size, bpp) for size, bpp in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bpp), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size, size, 1 << bpp, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "uninstall.ico"
    with open(target, "wb") as f:
        f.write(icon_file())
