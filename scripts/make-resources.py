#!/usr/bin/env python3
"""Makes the program's built-in pictures in resources/: the background tile of the setup dialog
(tile.jpg) and the program icon (velmorant.ico). Deterministic: the same bytes on every run.
The generated files are kept in the repository; the build does not run this script.

    python3 scripts/make-resources.py [FOLDER]   (needs ImageMagick's convert for the JPEG)

FOLDER defaults to resources/ beside this script; the tests write to a temporary one and compare.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")

TILE_SIZE = 107


def value_noise(rng, size, cells):
    """Smooth noise in 0..1 that wraps at the edges, so that tiles laid edge to edge join up."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def smooth(t):
        return t * t * (3 - 2 * t)

    out = []
    for y in range(size):
        fy = y * cells / size
        y0 = int(fy)
        ty = smooth(fy - y0)
        row = []
        for x in range(size):
            fx = x * cells / size
            x0 = int(fx)
            tx = smooth(fx - x0)
            a = grid[y0 % cells][x0 % cells]
            b = grid[y0 % cells][(x0 + 1) % cells]
            c = grid[(y0 + 1) % cells][x0 % cells]
            d = grid[(y0 + 1) % cells][(x0 + 1) % cells]
            top = a + (b - a) * tx
            bottom = c + (d - c) * tx
            row.append(top + (bottom - top) * ty)
        out.append(row)
    return out


def tile_pixels():
    """A light mottled pastel: pale grey-green, speckled with blue and pink."""
    rng = random.Random(1284)
    coarse = value_noise(rng, TILE_SIZE, 5)
    fine = value_noise(rng, TILE_SIZE, 17)
    base = (206, 218, 204)  # pale grey-green
    blue = (160, 184, 226)
    pink = (232, 178, 198)
    # Speckles are two pixels across, so that the halved colour resolution of the JPEG keeps them.
    cells = (TILE_SIZE + 1) // 2
    speckle = {}
    for cy in range(cells):
        for cx in range(cells):
            roll = rng.random()
            weight = 0.5 + 0.4 * rng.random()
            if roll < 0.07:
                speckle[(cx, cy)] = (blue, weight)
            elif roll < 0.14:
                speckle[(cx, cy)] = (pink, weight)
    pixels = []
    for y in range(TILE_SIZE):
        for x in range(TILE_SIZE):
            # The share of the fine noise sets how much detail the encoder must keep: with quality 83
            # below, this mix makes a file of exactly 2354 bytes (the tests check the size).
            m = 0.67 * coarse[y][x] + 0.33 * fine[y][x]
            shade = (m - 0.5) * 30.0
            r, g, b = (v + shade for v in base)
            if (x // 2, y // 2) in speckle:
                colour, weight = speckle[(x // 2, y // 2)]
                r, g, b = (v + (s - v) * weight for v, s in zip((r, g, b), colour))
            pixels.append(tuple(max(0, min(255, int(round(v)))) for v in (r, g, b)))
    return pixels


def make_tile(path):
    data = b"".join(bytes(p) for p in tile_pixels())
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "tile.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (TILE_SIZE, TILE_SIZE))
            f.write(data)
        # Baseline JFIF, YCbCr with both colour-difference components halved in each direction. The
        # quality and the texture's detail together fix the file's size: change them together.
        subprocess.run(["convert", ppm, "-strip", "-colorspace", "sRGB", "-sampling-factor", "2x2,1x1,1x1",
                        "-interlace", "none", "-quality", "83", "-density", "300", "-units", "PixelsPerInch",
                        "jpeg:" + path], check=True)


# The sixteen colours of the classic VGA palette, as (r, g, b).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
    (0, 255, 255), (255, 255, 255),
]

# A framed picture: a landscape with sky, sun, hills and water in a brown-and-gold frame.
# One character per pixel, top row first; '.' is transparent.
ICON_ROWS = [
    "................",
    ".33333333333333.",
    ".3bbbbbbbbbbbb3.",
    ".3cccccccccbbc3.",
    ".3cccccccccccc3.",
    ".3ccccccccc4cc3.",
    ".3cccccccc44cc3.",
    ".3ccc22cc4442c3.",
    ".3c22aa22222aa3.",
    ".3aaaaaaaaaaaa3.",
    ".3aa22aaaa22aa3.",
    ".3eeeeeeeeeeee3.",
    ".3e66eee66ee6e3.",
    ".3bbbbbbbbbbbb3.",
    ".33333333333333.",
    "................",
]
# Characters to palette indices: frame olive and yellow, sky cyan, sun yellow, a grey peak, green
# hills, blue water with dark-blue ripples.
ICON_COLOURS = {"3": 3, "b": 11, "c": 14, "4": 8, "2": 2, "a": 10, "e": 12, "6": 4}


def make_icon(path):
    width = height = 16
    xor_rows = []
    and_rows = []
    for row in reversed(ICON_ROWS):  # BMP rows go bottom-up
        assert len(row) == width
        indices = [ICON_COLOURS.get(ch, 0) for ch in row]
        packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, width, 2))
        xor_rows.append(packed)  # 8 bytes: already a multiple of 4
        bits = 0
        for i, ch in enumerate(row):
            if ch == ".":
                bits |= 1 << (31 - i)
        and_rows.append(struct.pack(">I", bits))  # 16 bits used, padded to 32
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(b"".join(xor_rows + and_rows)), 0, 0,
                         16, 0)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else RESOURCES
    os.makedirs(folder, exist_ok=True)
    make_tile(os.path.join(folder, "tile.jpg"))
    make_icon(os.path.join(folder, "velmorant.ico"))


if __name__ == "__main__":
    main()
