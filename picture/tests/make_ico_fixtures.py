#!/usr/bin/env python3
"""Writes the icon and cursor fixtures of ico_test.cpp byte by byte.

The pixel formulas here are the ones ico_test.cpp checks against.
"""
import struct
import sys
import zlib


def row_bytes(bits, width):
    return (bits * width + 31) // 32 * 4


def pack(bits, values):
    if bits >= 8:
        return bytes(values)
    out, acc, n = bytearray(), 0, 0
    for v in values:
        acc, n = (acc << bits) | v, n + bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def bitmap(width, height, bits, palette, pixel, masked, full_mask=False):
    """A bitmap image: header, palette (r, g, b), bottom-up rows and the AND mask.

    pixel(x, y) and masked(x, y) count y from the top; 32-bit pixels are (b, g, r, a)."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, len(palette), 0)
    data = header + b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    for y in reversed(range(height)):
        if bits == 24:
            row = b"".join(bytes(pixel(x, y)) for x in range(width))
        elif bits == 32:
            row = b"".join(bytes(pixel(x, y)) for x in range(width))
        else:
            row = pack(bits, [pixel(x, y) for x in range(width)])
        data += row.ljust(row_bytes(bits, width), b"\0")
    if full_mask:
        return data + b"\xff" * (row_bytes(1, width) * height)
    for y in reversed(range(height)):
        data += pack(1, [1 if masked(x, y) else 0 for x in range(width)]).ljust(row_bytes(1, width), b"\0")
    return data


def icon(images, kind=1):
    """images: (width byte, height byte, colour count, bits, data)."""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for w, h, colours, bits, data in images:
        out += struct.pack("<BBBBHHII", w, h, colours, 0, 1 if kind == 1 else 3, bits if kind == 1 else 4,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(i[4] for i in images)


def png_rgb(width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    # Without a pixel formula only the header is real: one empty row of data follows.
    raw = (b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
           if pixel else b"\0")
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


GREYS16 = [(i * 17, i * 17, i * 17) for i in range(16)]
COLOURS16 = [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(16)]
COLOURS256 = [(i, (i * 3) % 256, 255 - i) for i in range(256)]
none = lambda x, y: False


def border(x, y):
    return x in (0, 7) or y in (0, 7)


def corner(x, y):
    return (x < 3 or x > 28) and (y < 3 or y > 28)


FIXTURES = {
    # Three images: 16 x 16 4-bit (x + y) % 16, 8 x 8 8-bit x * 8 + y, 5 x 3 24-bit (x, y, 7).
    "three.ico": icon([
        (16, 16, 16, 4, bitmap(16, 16, 4, GREYS16, lambda x, y: (x + y) % 16, none)),
        (8, 8, 0, 8, bitmap(8, 8, 8, COLOURS256, lambda x, y: x * 8 + y, none)),
        (5, 3, 0, 24, bitmap(5, 3, 24, [], lambda x, y: (x * 40, y * 80, 7), none)),
    ]),
    # A cursor: 8 x 8 1-bit, (x ^ y) & 1.
    "arrow.cur": icon([(8, 8, 2, 1, bitmap(8, 8, 1, [(0, 0, 0), (255, 255, 255)],
                                           lambda x, y: (x ^ y) & 1, none))], kind=2),
    # 32 x 32 16 colours: (x + y) % 8, corners index 9 under the mask.
    "corners.ico": icon([(32, 32, 16, 4, bitmap(32, 32, 4, COLOURS16,
                                                 lambda x, y: 9 if corner(x, y) else (x + y) % 8,
                                                 corner))]),
    # 4 x 4 32-bit: (b, g, r, a) = (x * 50, y * 50, 99, 60 * x + 10 * y + 5), but (0, 0, 99) at the
    # two masked pixels (0, 0) and (3, 3).
    "alpha32.ico": icon([(4, 4, 0, 32, bitmap(4, 4, 32, [], lambda x, y: (0 if x == y == 3 else x * 50,
                                                                           0 if x == y == 3 else y * 50, 99,
                                                                           60 * x + 10 * y + 5),
                                               lambda x, y: (x, y) in ((0, 0), (3, 3))))]),
    # 4 x 2 24-bit (10, 20, 30) everywhere, every mask byte 0xFF.
    "allmask.ico": icon([(4, 2, 0, 24, bitmap(4, 2, 24, [], lambda x, y: (30, 20, 10), none,
                                               full_mask=True))]),
    # 4 x 4 8-bit x + 4 y, masked at (1, 0) and (2, 3), which differ in colour.
    "unused.ico": icon([(4, 4, 0, 8, bitmap(4, 4, 8, COLOURS256, lambda x, y: x + 4 * y,
                                             lambda x, y: (x, y) in ((1, 0), (2, 3))))]),
    # 8 x 8 1-bit: black (index 0) on white where x == y or x == 7 - y; the masked border is black
    # too, so no index is left for the mask.
    "blackdrawing.ico": icon([(8, 8, 2, 1, bitmap(8, 8, 1, [(0, 0, 0), (255, 255, 255)],
                                                   lambda x, y: 0 if x in (y, 7 - y) or border(x, y) else 1,
                                                   border))]),
    # The same drawing in 24 bits: black (0, 0, 0) on white, the masked border black.
    "blackdrawing24.ico": icon([(8, 8, 0, 24, bitmap(8, 8, 24, [],
                                                      lambda x, y: (0, 0, 0) if x in (y, 7 - y) or border(x, y)
                                                      else (255, 255, 255), border))]),
    # 4 x 4 8-bit x + 4 y, but index 5 at the masked (1, 0) and (0, 1); (1, 1) shows index 5
    # unmasked. Index 255 repeats the colour of index 6.
    "sharedindex.ico": icon([(4, 4, 0, 8, bitmap(4, 4, 8, [COLOURS256[6] if i == 255 else c
                                                           for i, c in enumerate(COLOURS256)],
                                                  lambda x, y: 5 if (x, y) in ((1, 0), (0, 1)) else x + 4 * y,
                                                  lambda x, y: (x, y) in ((1, 0), (0, 1))))]),
    # An embedded PNG, 3 x 2: (x * 100, y * 100, 50).
    "png.ico": icon([(0, 0, 0, 32, png_rgb(3, 2, lambda x, y: (x * 100, y * 100, 50)))]),
    # An embedded PNG whose header declares 65535 x 65535 pixels.
    "hugepng.ico": icon([(0, 0, 0, 32, png_rgb(65535, 65535, None))]),
    # A 256 x 256 1-bit bitmap, whose directory sizes are 0 too: ((x // 16 + y // 16) & 1).
    "bitmap256.ico": icon([(0, 0, 2, 1, bitmap(256, 256, 1, [(0, 0, 0), (255, 255, 255)],
                                                lambda x, y: (x // 16 + y // 16) & 1, none))]),
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, data in FIXTURES.items():
        with open(f"{folder}/{name}", "wb") as f:
            f.write(data)
