#!/usr/bin/env python3
"""Writes the bitmap files the picture tests read, byte by byte, independently of the library.

Every picture is 5 x 3 pixels (an odd width, so rows carry padding). Pixels follow the formulas
that bmp_test.cpp repeats; y counts from the top row here, as a viewer sees the picture.
Run from anywhere: python3 make_bmp_fixtures.py  (writes into the data/ folder beside it).
"""
import os
import struct

W, H = 5, 3
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data")
# Malformed files: fixtures of the tests and seeds of the fuzz target.
MALFORMED = os.path.join(HERE, "..", "fuzz", "corpus")


def palette_entry(bits, i):
    """(blue, green, red) of palette entry i."""
    if bits == 1:
        return [(30, 20, 10), (220, 210, 200)][i]
    if bits == 4:
        return ((i * 16) & 255, 255 - i * 16, (i * 7) & 255)
    return (i, 255 - i, (i * 3) & 255)


def index_at(bits, x, y):
    if bits == 1:
        return (x + y) & 1
    if bits == 4:
        return (x + 3 * y) % 16
    return (x * 40 + y * 7) & 255


def rgb_at(x, y):
    """(blue, green, red) of a true-colour pixel."""
    return ((x * 50 + 1) & 255, (y * 80 + 2) & 255, (x * 20 + y * 30 + 3) & 255)


def c5_at(x, y):
    """5-bit channels (red, green, blue) of a 16-bit pixel."""
    return ((x * 7 + y) & 31, (x + y * 9) & 31, (x * 3 + y * 5 + 1) & 31)


def pad(row):
    return row + b"\0" * ((4 - len(row) % 4) % 4)


def file_header(size, offset):
    return struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)


def info_header(bits, compression=0, image_size=0, colours=0, height=H, size=40):
    return struct.pack("<IiiHHIIiiII", size, W, height, 1, bits, compression, image_size,
                       3780, 3780, colours, 0)


def indexed_rows(bits):
    rows = []
    for y in range(H):  # top row first
        idx = [index_at(bits, x, y) for x in range(W)]
        if bits == 8:
            raw = bytes(idx)
        elif bits == 4:
            raw = bytes((idx[i] << 4) | (idx[i + 1] if i + 1 < W else 0) for i in range(0, W, 2))
        else:
            v = 0
            for x, i in enumerate(idx):
                v |= i << (7 - x)
            raw = bytes([v])
        rows.append(pad(raw))
    return rows


def palette(bits, triples=False):
    n = 1 << bits
    return b"".join(bytes(palette_entry(bits, i)) + (b"" if triples else b"\0") for i in range(n))


def write(name, data, folder=None):
    with open(os.path.join(folder or OUT, name), "wb") as f:
        f.write(data)


def malformed():
    os.makedirs(MALFORMED, exist_ok=True)
    info, pixels = rgb24()
    good = with_file_header(info, pixels)
    # Height INT_MIN: cannot be made positive.
    write("height_int_min.bmp", good[:22] + struct.pack("<i", -2**31) + good[26:], MALFORMED)
    # An unknown header size far beyond the file.
    write("header_size.bmp", good[:14] + struct.pack("<I", 0xFFFFFFF0) + good[18:], MALFORMED)
    # Cut in the middle of the pixel rows: the rest reads as zeros.
    write("truncated_rows.bmp", good[:70], MALFORMED)
    # No file header and four billion colours to skip.
    dib = info_header(8, colours=0xFFFFFFFF) + palette(8) + bottom_up(indexed_rows(8))
    write("colours_huge.bmp", dib, MALFORMED)
    # Runs past the row end, a delta past the top, an odd literal running into the end of file.
    body = bytes([255, 1, 0, 0, 0, 2, 255, 255, 9, 2, 0, 7, 1, 2, 3])
    write("rle8_overrun.bmp", compressed(8, 1, body), MALFORMED)


def bottom_up(rows):
    return b"".join(reversed(rows))


def plain_indexed(bits):
    pal = palette(bits)
    pixels = bottom_up(indexed_rows(bits))
    offset = 14 + 40 + len(pal)
    return file_header(offset + len(pixels), offset) + info_header(bits) + pal + pixels


def rle8():
    """Runs of one and a literal of three on the top row, literals of five elsewhere."""
    out = b""
    for y in reversed(range(H)):
        idx = [index_at(8, x, y) for x in range(W)]
        if y == 0:
            out += bytes([1, idx[0], 1, idx[1], 0, 3]) + bytes(idx[2:5]) + b"\0"
        else:
            out += bytes([0, 5]) + bytes(idx) + b"\0"
        out += b"\0\0"
    return out + b"\0\1"


def rle4():
    out = b""
    for y in reversed(range(H)):
        idx = [index_at(4, x, y) for x in range(W)]
        # literal of 5 pixels: 3 bytes, padded to 4
        data = bytes([(idx[0] << 4) | idx[1], (idx[2] << 4) | idx[3], idx[4] << 4])
        out += bytes([0, 5]) + data + b"\0" + b"\0\0"
    return out + b"\0\1"


def compressed(bits, compression, body):
    pal = palette(bits)
    offset = 14 + 40 + len(pal)
    return (file_header(offset + len(body), offset) +
            info_header(bits, compression, len(body)) + pal + body)


def long_header_file(size, bits, compression, pixels):
    info = info_header(bits, compression, len(pixels), colours=1 << bits, size=size)
    return with_file_header(info + b"\0" * (size - 40), pixels, palette(bits))


def rgb24(height=H):
    rows = [pad(b"".join(bytes(rgb_at(x, y)) for x in range(W))) for y in range(H)]
    pixels = bottom_up(rows) if height > 0 else b"".join(rows)
    return info_header(24, height=height), pixels


def with_file_header(info, pixels, extra=b""):
    offset = 14 + len(info) + len(extra)
    return file_header(offset + len(pixels), offset) + info + extra + pixels


def rgb16(masks):
    rows = []
    for y in range(H):
        words = []
        for x in range(W):
            r, g, b = c5_at(x, y)
            if masks == "565":
                words.append((r << 11) | ((g << 1) << 5) | b)
            else:
                words.append((r << 10) | (g << 5) | b)
        rows.append(pad(struct.pack("<%dH" % W, *words)))
    return bottom_up(rows)


def rgb32(alpha):
    rows = []
    for y in range(H):
        rows.append(b"".join(bytes(rgb_at(x, y)) + bytes([alpha(x, y)]) for x in range(W)))
    return bottom_up(rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    for bits in (1, 4, 8):
        write("plain%d.bmp" % bits, plain_indexed(bits))
    write("rle8.bmp", compressed(8, 1, rle8()))
    write("rle4.bmp", compressed(4, 2, rle4()))
    write("rgb16.bmp", with_file_header(info_header(16), rgb16("555")))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    write("rgb16_565.bmp", with_file_header(info_header(16, 3), rgb16("565"), masks))
    info, pixels = rgb24()
    write("rgb24.bmp", with_file_header(info, pixels))
    info, pixels = rgb24(-H)
    write("rgb24_topdown.bmp", with_file_header(info, pixels))
    write("rgb32_alpha.bmp", with_file_header(info_header(32), rgb32(lambda x, y: x * 60 + y)))
    write("rgb32_noalpha.bmp", with_file_header(info_header(32), rgb32(lambda x, y: 0)))
    # A DIB without file header: information header, palette, rows.
    write("headerless8.bmp", info_header(8) + palette(8) + bottom_up(indexed_rows(8)))
    # OS/2 1.x: 12-byte core header and 3-byte palette entries.
    core = struct.pack("<IHHHH", 12, W, H, 1, 8)
    pal = palette(8, triples=True)
    pixels = bottom_up(indexed_rows(8))
    write("os2_core8.bmp", file_header(14 + 12 + len(pal) + len(pixels), 14 + 12 + len(pal)) +
          core + pal + pixels)
    # 8 bits claiming 1000 colours: 256 real entries, then 744 more to skip.
    pal = palette(8) + b"\x7f\x7f\x7f\0" * 744
    pixels = bottom_up(indexed_rows(8))
    write("colours1000.bmp", file_header(14 + 40 + len(pal) + len(pixels), 14 + 40 + len(pal)) +
          info_header(8, colours=1000) + pal + pixels)
    # Version 4 (108 bytes) and 5 (124 bytes) headers stating the colours used, as ImageMagick
    # writes palette bitmaps; the mask, colour space and profile fields are zero.
    pixels = bottom_up(indexed_rows(4))
    write("v4_colours16.bmp", long_header_file(108, 4, 0, pixels))
    pixels = bottom_up(indexed_rows(8))
    write("v5_colours256.bmp", long_header_file(124, 8, 0, pixels))
    write("v5_rle8_colours256.bmp", long_header_file(124, 8, 1, rle8()))
    # Version 5 header (124 bytes) with image size 0: refused.
    v5 = info_header(24, size=124) + b"\0" * 84
    info, pixels = rgb24()
    write("v5_size0.bmp", file_header(14 + 124 + len(pixels), 14 + 124) + v5 + pixels)
    malformed()


if __name__ == "__main__":
    main()
