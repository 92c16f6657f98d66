#!/usr/bin/env python3
"""Draws Tarvex's own simple toolbar and title icons as 32-bit ICO files (no dependencies).

Each icon is a rounded dark tile with a glyph drawn from a few primitives. Run from the
resources folder: python3 tools/make_icons.py
"""
import math
import struct

SIZE = 48


def blank():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def tile(img, colour=(0x1f, 0x22, 0x28)):
    r = 9
    for y in range(SIZE):
        for x in range(SIZE):
            cx = min(max(x, r), SIZE - 1 - r)
            cy = min(max(y, r), SIZE - 1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour + (255,)


def dot(img, x, y, colour, rad=1.6):
    for yy in range(int(y - rad - 1), int(y + rad + 2)):
        for xx in range(int(x - rad - 1), int(x + rad + 2)):
            if 0 <= xx < SIZE and 0 <= yy < SIZE and (xx - x) ** 2 + (yy - y) ** 2 <= rad * rad:
                img[yy][xx] = colour + (255,)


def line(img, x0, y0, x1, y1, colour, rad=1.6):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 3) + 1
    for i in range(steps + 1):
        t = i / steps
        dot(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour, rad)


def wave(img, colour):
    pts = [(8 + i * 0.5, 24 - 10 * math.sin((i * 0.5) / 32 * 2 * math.pi * 1.5)) for i in range(65)]
    for (a, b), (c, d) in zip(pts, pts[1:]):
        line(img, a, b, c, d, colour)


CYAN = (0x3d, 0xc8, 0xe0)
ORANGE = (0xf0, 0x9a, 0x3e)
WHITE = (0xdd, 0xdd, 0xdd)


def title(img):
    wave(img, CYAN)
    for i in range(4):
        dot(img, 12 + i * 8, 38, ORANGE, 2.2)


def new(img):
    line(img, 14, 10, 30, 10, WHITE); line(img, 30, 10, 36, 16, WHITE)
    line(img, 36, 16, 36, 38, WHITE); line(img, 36, 38, 14, 38, WHITE); line(img, 14, 38, 14, 10, WHITE)
    line(img, 24, 20, 24, 32, CYAN); line(img, 18, 26, 30, 26, CYAN)


def save(img):
    line(img, 12, 12, 36, 12, WHITE); line(img, 36, 12, 36, 36, WHITE)
    line(img, 36, 36, 12, 36, WHITE); line(img, 12, 36, 12, 12, WHITE)
    line(img, 18, 12, 18, 20, CYAN); line(img, 18, 20, 30, 20, CYAN); line(img, 30, 20, 30, 12, CYAN)


def open_(img):
    line(img, 10, 16, 20, 16, WHITE); line(img, 20, 16, 23, 19, WHITE); line(img, 23, 19, 38, 19, WHITE)
    line(img, 38, 19, 38, 36, WHITE); line(img, 38, 36, 10, 36, WHITE); line(img, 10, 36, 10, 16, WHITE)
    line(img, 14, 27, 34, 27, CYAN)


def download(img):
    line(img, 24, 9, 24, 31, CYAN); line(img, 16, 23, 24, 31, CYAN); line(img, 32, 23, 24, 31, CYAN)
    line(img, 11, 37, 37, 37, WHITE)


def wave_icon(img):
    wave(img, ORANGE)


def write_ico(path, img):
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(img) for (r, g, b, a) in row)
    mask_row = ((SIZE + 31) // 32) * 4
    and_mask = bytes(mask_row * SIZE)
    bih = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    data = bih + xor + and_mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + data)


for name, draw in [("Title", title), ("New", new), ("Save", save), ("Open", open_),
                   ("Download", download), ("Wave", wave_icon)]:
    img = blank()
    tile(img)
    draw(img)
    write_ico(f"image/{name}.ico", img)
