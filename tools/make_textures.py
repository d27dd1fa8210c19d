#!/usr/bin/env python3
"""Draws the few textures the level's materials use into assets/Textures/*.png.

Standard library only; the textures are tiny: a check that the materials repeat, and the multiply
gate's two signs.

    python3 tools/make_textures.py            # writes under the repository's assets/
    python3 tools/make_textures.py --out DIR  # writes under DIR/Textures instead
"""

import argparse
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def checker(x, y, size=32, cells=2):
    # A finish-line check: white and near-black cells, two by two per tile.
    cell = size // cells
    dark = ((x // cell) + (y // cell)) % 2 == 1
    return (34, 36, 42, 255) if dark else (250, 250, 246, 255)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def sign(shapes, size=64, samples=4):
    """A white sign on a clear ground, antialiased by supersampling.

    shapes: a function (u, v) -> distance to the sign's outline in units of the picture (u, v in
    -0.5..0.5, v down), negative inside.
    """
    def pixel(x, y):
        inside = 0
        for sy in range(samples):
            for sx in range(samples):
                u = (x + (sx + 0.5) / samples) / size - 0.5
                v = (y + (sy + 0.5) / samples) / size - 0.5
                if shapes(u, v) <= 0.0:
                    inside += 1
        alpha = round(255 * inside / (samples * samples))
        return (255, 255, 255, alpha)
    return pixel


# The gate signs sit beside the value on a multiply gate, in the label's white and about as bold.
STROKE = 0.085  # half the stroke width


def times_sign(u, v):
    arm = 0.30
    a = segment_distance(u, v, -arm, -arm, arm, arm)
    b = segment_distance(u, v, -arm, arm, arm, -arm)
    return min(a, b) - STROKE


def divide_sign(u, v):
    bar = segment_distance(u, v, -0.34, 0.0, 0.34, 0.0) - STROKE
    dot = 0.11
    top = math.hypot(u, v + 0.25) - dot
    bottom = math.hypot(u, v - 0.25) - dot
    return min(bar, top, bottom)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets"))
    args = parser.parse_args()
    folder = os.path.join(args.out, "Textures")
    os.makedirs(folder, exist_ok=True)
    textures = [
        ("Checker.png", 32, checker),
        ("SignMultiply.png", 64, sign(times_sign)),
        ("SignDivide.png", 64, sign(divide_sign)),
    ]
    for name, size, pixel in textures:
        write_png(os.path.join(folder, name), size, size, pixel)
        print("wrote", os.path.join(folder, name))


if __name__ == "__main__":
    main()
