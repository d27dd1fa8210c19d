#!/usr/bin/env python3
"""Draws the few textures the level's materials use into assets/Textures/*.png.

Standard library only; the textures are tiny and tile (the materials repeat them).

    python3 tools/make_textures.py            # writes under the repository's assets/
    python3 tools/make_textures.py --out DIR  # writes under DIR/Textures instead
"""

import argparse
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets"))
    args = parser.parse_args()
    folder = os.path.join(args.out, "Textures")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "Checker.png"), 32, 32, checker)
    print("wrote", os.path.join(folder, "Checker.png"))


if __name__ == "__main__":
    main()
