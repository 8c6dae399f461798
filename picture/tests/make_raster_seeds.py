#!/usr/bin/env python3
"""Writes small GIF, TIFF, PCX, TGA and WBMP files, valid and malformed, as fuzz seeds.

Every file is built byte by byte here, independently of the picture library's writers.
Usage: make_raster_seeds.py <corpus directory>
"""
import struct
import sys
from pathlib import Path


def gif_data(pixels, code_size):
    """Literal codes with a clear code after every second pixel, so the width never grows."""
    clear = 1 << code_size
    codes = [clear]
    for i, p in enumerate(pixels):
        if i and i % 2 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(clear + 1)
    acc = bits = 0
    out = bytearray()
    for c in codes:
        acc |= c << bits
        bits += code_size + 1
        while bits >= 8:
            out.append(acc & 255)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 255)
    blocks = bytearray([code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")


def gif(width, height, frames, interlaced=False):
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    head += bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255])
    body = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00" + b"\x21\xfe\x03abc\x00"
    for disposal, (left, top, w, h, pixels) in frames:
        body += bytes([0x21, 0xF9, 4, (disposal << 2) | 1, 5, 0, 3, 0])
        body += b"," + struct.pack("<HHHHB", left, top, w, h, 0x40 if interlaced else 0)
        body += gif_data(pixels, 2)
    return head + body + b";"


def tiff(width, height, bits, photometric, rows, extra=()):
    """A little-endian, uncompressed, single-strip TIFF."""
    data = b"".join(rows)
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, bits),
               (259, 3, 1, 1), (262, 3, 1, photometric), (273, 4, 1, 0),
               (277, 3, 1, 1), (278, 3, 1, height), (279, 4, 1, len(data))] + list(extra)
    entries.sort()
    ifd_offset = 8
    data_offset = ifd_offset + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_offset
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
        ifd += struct.pack("<HHI", tag, kind, count) + packed
    ifd += b"\0\0\0\0"
    return b"II*\0" + struct.pack("<I", ifd_offset) + ifd + data


def pcx(width, height, bits, planes, line, data, palette=b""):
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, bits, 0, 0, width - 1, height - 1, 72, 72)
    head += bytes(range(48)) + b"\0" + struct.pack("<BHH", planes, line, 1) + bytes(58)
    return head + data + palette


def tga(kind, width, height, depth, descriptor, data, colour_map=b"", map_length=0, map_bits=0):
    head = struct.pack("<BBBHHBHHHHBB", 0, 1 if map_length else 0, kind, 0, map_length,
                       map_bits, 0, 0, width, height, depth, descriptor)
    return head + colour_map + data


def main():
    out = Path(sys.argv[1])
    seeds = {
        "two_frames.gif": gif(4, 3, [(2, (0, 0, 4, 3, [1, 2, 3, 0] * 3)),
                                     (3, (1, 1, 2, 2, [2, 2, 1, 1]))]),
        "interlaced.gif": gif(2, 5, [(0, (0, 0, 2, 5, list(range(4)) * 2 + [1, 2]))], True),
        "bad_code_size.gif": gif(2, 2, [(0, (0, 0, 2, 2, [1, 1, 1, 1]))]).replace(
            b"\x02\x00\x02\x00\x00\x02", b"\x02\x00\x02\x00\x00\x0a"),
        "grey16_two_strips.tif": tiff(3, 2, 16, 1, [struct.pack("<3H", 4095, 2048, 16),
                                                    struct.pack("<3H", 255, 32, 17)]),
        "minwhite1.tif": tiff(10, 2, 1, 0, [b"\xa0\x40", b"\x00\x00"], [(274, 3, 1, 6)]),
        "grey8.pcx": pcx(3, 2, 8, 1, 4, bytes([0xC3, 5, 0, 0xC1, 200, 1, 2, 0]),
                         b"\x0c" + bytes(i // 3 for i in range(768))),
        "planes4.pcx": pcx(8, 1, 1, 4, 2, bytes([0x55, 0, 0x33, 0, 0x0F, 0, 0, 0])),
        "rgb_odd.pcx": pcx(3, 1, 8, 3, 4, bytes([1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0])),
        "rle24_carry.tga": tga(10, 6, 2, 24, 0,
                               bytes([1, 1, 2, 3, 4, 5, 6, 0x89, 30, 20, 10])),
        "mapped16.tga": tga(1, 2, 1, 8, 0x30, bytes([1, 0]), bytes([0, 0x7C, 0x1F, 0]), 2, 16),
        "rgba_topdown.tga": tga(2, 2, 1, 32, 0x30, bytes(range(8))),
        "rows.wbmp": bytes([0, 0, 10, 2, 0xAA, 0x80, 0x00, 0x40]),
    }
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
