#!/usr/bin/env python3
"""Writes the PNG fixtures of png_test.cpp byte by byte (zlib for the image data only).

The pixel formulas here are the ones png_test.cpp checks against.
"""
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(pixels, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for p in pixels for s in p)
    if depth == 8:
        return bytes(s for p in pixels for s in p)
    out, bits, acc = bytearray(), 0, 0
    for p in pixels:
        acc = (acc << depth) | p[0]
        bits += depth
        if bits == 8:
            out.append(acc)
            bits, acc = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def png(width, height, depth, colour, pixel, interlace=False, extra=b""):
    rows = []
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            rows.append(b"\0" + pack_row([pixel(x, y) for x in xs], depth))
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def palette(n):
    return chunk(b"PLTE", bytes(v for i in range(n) for v in (i * 10 % 256, 255 - i, i * 3 % 256)))


def phys(x, y, unit):
    return chunk(b"pHYs", struct.pack(">IIB", x, y, unit))


FIXTURES = {
    # 2-bit grey, 5 x 3: value (x + y) % 4.
    "grey2.png": png(5, 3, 2, 0, lambda x, y: ((x + y) % 4,), extra=phys(3780, 7559, 1)),
    # 16-bit RGB, 4 x 3, with a colour key and densities without unit.
    "rgb16_trns.png": png(4, 3, 16, 2,
                          lambda x, y: (x * 4000 + 17, y * 9000 + 3, (x + y) * 5000 + 250),
                          extra=phys(150, 75, 0) + chunk(b"tRNS", struct.pack(">HHH", 0x1234,
                                                                                0x5678, 0x9ABC))),
    # 8-bit palette of 20 entries, 6 x 2: index (x * 3 + y) % 20; one transparency entry.
    "palette_trns1.png": png(6, 2, 8, 3, lambda x, y: ((x * 3 + y) % 20,),
                             extra=palette(20) + chunk(b"tRNS", b"\x00")),
    # The same whose one transparency entry is opaque, and half transparent.
    "palette_trns1_opaque.png": png(6, 2, 8, 3, lambda x, y: ((x * 3 + y) % 20,),
                                    extra=palette(20) + chunk(b"tRNS", b"\xff")),
    "palette_trns1_half.png": png(6, 2, 8, 3, lambda x, y: ((x * 3 + y) % 20,),
                                  extra=palette(20) + chunk(b"tRNS", b"\x80")),
    # The same with three transparency entries.
    "palette_trns3.png": png(6, 2, 8, 3, lambda x, y: ((x * 3 + y) % 20,),
                             extra=palette(20) + chunk(b"tRNS", b"\x10\x80\xff")),
    # Interlaced 16-bit grey + alpha, 9 x 9: grey 1000 * x + 7 * y, alpha 7000 * y + 255.
    "grey_alpha16_adam7.png": png(9, 9, 16, 4, lambda x, y: (1000 * x + 7 * y, 7000 * y + 255),
                                  interlace=True),
    # Interlaced 8-bit RGB, 9 x 9: (20 x + 1, 25 y + 2, 3 x + 5 y).
    "rgb8_adam7.png": png(9, 9, 8, 2, lambda x, y: (20 * x + 1, 25 * y + 2, 3 * x + 5 * y),
                          interlace=True),
    # Interlaced 16-bit grey, 9 x 9: 7000 x + 300 y.
    "grey16_adam7.png": png(9, 9, 16, 0, lambda x, y: (7000 * x + 300 * y,), interlace=True),
    # Colour type 5 does not exist.
    "colour_type5.png": (b"\x89PNG\r\n\x1a\n" +
                         chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 5, 0, 0, 0)) +
                         chunk(b"IDAT", zlib.compress(b"\0" * 10)) + chunk(b"IEND", b"")),
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, data in FIXTURES.items():
        with open(f"{folder}/{name}", "wb") as f:
            f.write(data)
