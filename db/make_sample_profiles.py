#!/usr/bin/env python3
"""Draws the sample profile pictures and writes db/sample_profiles.sql.

Each profile of the sample catalogue gets a cross-section drawing of its edge: a full-size
picture (128 x 128) and a thumbnail (36 x 36), both PNG, stored with the MD5 digest of their bytes
as the administration program stores them.  Pure Python (zlib and hashlib only), so the output is
the same on every machine:

    python3 db/make_sample_profiles.py > db/sample_profiles.sql
"""

import hashlib
import math
import struct
import sys
import zlib

WOOD = (200, 148, 90)
GRAIN = (176, 124, 70)
EDGE = (96, 62, 30)


def png(width, height, pixels):
    """PNG bytes of RGBA rows (a list of `height` lists of `width` 4-tuples)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def render(inside, size, samples=4):
    """Draws the region `inside(x, y)` (unit square, y upwards) in wood with a dark outline."""
    step = 1.0 / (size * samples)
    cover = [[0.0] * size for _ in range(size)]
    for py in range(size):
        for px in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px * samples + sx + 0.5) * step
                    y = 1.0 - (py * samples + sy + 0.5) * step
                    if inside(x, y):
                        hits += 1
            cover[py][px] = hits / (samples * samples)

    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            c = cover[py][px]
            if c == 0.0:
                row.append((0, 0, 0, 0))
                continue
            # A pixel next to the outside is part of the outline.
            border = any(
                cover[py + dy][px + dx] < 0.5
                for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                if 0 <= py + dy < size and 0 <= px + dx < size)
            if border or c < 1.0:
                colour = EDGE
            else:
                # Long grain: faint bands along the board.
                band = math.sin(py * 9.0 / size * math.pi + math.sin(px * 3.0 / size) * 2.0)
                colour = GRAIN if band > 0.75 else WOOD
            row.append(colour + (int(round(255 * max(c, 0.85 if border else c))),))
        pixels.append(row)
    return png(size, size, pixels)


# Cross-sections in a unit square.  Frames and outside edges show a board end-on with its shaped
# edge on the right; panels show the panel's edge as it sits in the frame's groove.

def board(x, y, top=0.7, bottom=0.3, left=0.08, right=0.92):
    return left <= x <= right and bottom <= y <= top


def shaker(x, y):
    groove = x > 0.78 and 0.45 <= y <= 0.55
    return board(x, y) and not groove


def slim_shaker(x, y):
    groove = x > 0.8 and 0.46 <= y <= 0.54
    return board(x, y, top=0.64, bottom=0.36) and not groove


def ogee_frame(x, y):
    if not board(x, y):
        return False
    if x > 0.72 and 0.45 <= y <= 0.55:
        return False
    # An S-curve cut into the top inside edge.
    if x > 0.6:
        t = (x - 0.6) / 0.32
        return y <= 0.7 - 0.12 * (1 - math.cos(math.pi * t)) / 2 - 0.04 * math.sin(2 * math.pi * t)
    return True


def bead_frame(x, y):
    if not board(x, y):
        return False
    if x > 0.78 and 0.45 <= y <= 0.55:
        return False
    if 0.62 <= x <= 0.78 and y > 0.62:
        return math.hypot(x - 0.7, y - 0.62) <= 0.08
    return True


def mitred_frame(x, y):
    return board(x, y) and y <= 0.7 - max(0.0, x - 0.72) * 1.0 and not (x > 0.8 and 0.46 <= y <= 0.54)


def flat_panel(x, y):
    return 0.08 <= x <= 0.92 and 0.44 <= y <= 0.56


def beadboard(x, y):
    if not flat_panel(x, y):
        return False
    return not (y > 0.53 and any(abs(x - g) < 0.02 for g in (0.3, 0.5, 0.7)))


def raised_panel(x, y, thickness=0.24, bevel=0.35):
    """A panel with a flat back, a raised field and a bevel down to the thin tongue at the right."""
    if not 0.08 <= x <= 0.92:
        return False
    back = 0.38
    tongue = 0.07
    top = back + thickness
    if x > 0.92 - bevel:
        t = min(1.0, (x - (0.92 - bevel)) / (bevel - 0.06))
        top = back + thickness - (thickness - tongue) * t
    return back <= y <= top


def mini_raised_panel(x, y):
    return raised_panel(x, y, thickness=0.16, bevel=0.22)


def deep_raised_panel(x, y):
    return raised_panel(x, y, thickness=0.34, bevel=0.45)


def solid(x, y):
    return board(x, y, top=0.62, bottom=0.38)


def wood_edge(x, y):
    # A panel with a 3 mm solid strip glued to its edge.
    return board(x, y, top=0.6, bottom=0.4) and not (0.86 < x < 0.87)


def square_edge(x, y):
    return board(x, y)


def eased_edge(x, y):
    if not board(x, y):
        return False
    r = 0.08
    for cx, cy in ((0.92 - r, 0.7 - r), (0.92 - r, 0.3 + r)):
        if x > cx and (y > cy if cy > 0.5 else y < cy):
            return math.hypot(x - cx, y - cy) <= r
    return True


def ogee_edge(x, y):
    if not board(x, y):
        return False
    if x > 0.7:
        t = (x - 0.7) / 0.22
        return y <= 0.7 - 0.2 * (1 - math.cos(math.pi * t)) / 2 - 0.05 * math.sin(2 * math.pi * t)
    return True


def mitred_bevel(x, y):
    return board(x, y) and x <= 0.92 - max(0.0, y - 0.3) * 0.5


PROFILES = [
    ("frame", "Shaker", shaker),
    ("frame", "Slim Shaker", slim_shaker),
    ("frame", "Ogee Frame", ogee_frame),
    ("frame", "Bead Frame", bead_frame),
    ("frame", "Mitred Frame", mitred_frame),
    ("panel", "Flat Panel", flat_panel),
    ("panel", "Beadboard", beadboard),
    ("panel", "Raised Panel", raised_panel),
    ("panel", "Mini Raised Panel", mini_raised_panel),
    ("panel", "Deep Raised Panel", deep_raised_panel),
    ("panel", "Solid", solid),
    ("panel", "3 mm Wood Edge", wood_edge),
    ("outside", "Square Edge", square_edge),
    ("outside", "Eased Edge", eased_edge),
    ("outside", "Ogee Edge", ogee_edge),
    ("outside", "Mitred Bevel", mitred_bevel),
]


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    out = sys.stdout
    out.write("-- Pictures of the sample profiles: a cross-section of each edge, full size (128 x 128)\n"
              "-- and as a 36-pixel thumbnail, PNG bytes with the MD5 digest of each.  Written by\n"
              "-- db/make_sample_profiles.py; do not edit by hand.  Loaded after sample_data.sql.\n\n"
              "SET search_path = kelvane, pg_catalog;\n")
    for kind, name, shape in PROFILES:
        image = render(shape, 128)
        thumb = render(shape, 36)
        out.write("\nUPDATE profiles\n"
                  "   SET image = '\\x%s'::bytea,\n"
                  "       md5_image = '%s',\n"
                  "       thumb_36 = '\\x%s'::bytea,\n"
                  "       md5_thumb_36 = '%s'\n"
                  " WHERE type = %s AND name = %s;\n"
                  % (image.hex(), hashlib.md5(image).hexdigest(), thumb.hex(), hashlib.md5(thumb).hexdigest(),
                     quote(kind), quote(name)))


if __name__ == "__main__":
    main()
