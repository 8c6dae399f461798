#!/usr/bin/env python3
"""Writes small placeable Windows metafiles and enhanced metafiles, valid and malformed, as fuzz
seeds for the picture loader.

Every file is built byte by byte here. Usage: make_wmf_seeds.py <corpus directory>
"""
import struct
import sys
from pathlib import Path

RED = 0x0000FF


def record16(function, *params):
    return struct.pack("<IH", 3 + len(params), function) + struct.pack(f"<{len(params)}h", *params)


def placeable(box, units_per_inch, records, checksum_delta=0, meta_type=1):
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, *box, units_per_inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    head += struct.pack("<H", checksum ^ checksum_delta)
    body = b"".join(records) + record16(0)
    words = (18 + len(body)) // 2
    return head + struct.pack("<HHHIHIH", meta_type, 9, 0x300, words, 2, 0, 0) + body


def wmf_drawing(extent):
    return [
        record16(0x020B, 0, 0),                      # window origin
        record16(0x020C, extent, extent),            # window extent
        record16(0x02FC, 0, RED, 0, 0),              # solid red brush
        record16(0x02FA, 5, 0, 0, 0, 0),             # null pen
        record16(0x012D, 0), record16(0x012D, 1),    # select both
        record16(0x041B, extent // 2, extent // 2, 0, 0),   # rectangle (bottom, right, top, left)
        record16(0x0418, extent, extent, extent // 4, extent // 4),  # ellipse
    ]


def emr(kind, *words):
    return struct.pack("<II", kind, 8 + 4 * len(words)) + struct.pack(f"<{len(words)}I", *words)


def emf(bounds, records, palette=()):
    left, top, right, bottom = bounds
    eof_size = 20 + 4 * len(palette)
    eof = struct.pack("<IIII", 14, eof_size, len(palette), 16)
    eof += b"".join(struct.pack("<I", p) for p in palette) + struct.pack("<I", eof_size)
    body = b"".join(records) + eof
    total = 108 + len(body)
    head = struct.pack("<II4i4i", 1, 108, *bounds, left * 10, top * 10, right * 10, bottom * 10)
    head += struct.pack("<IIIIHH", 0x464D4520, 0x10000, total, len(records) + 2, 4, 0)
    head += struct.pack("<12I", 0, 0, 0, 1000, 1000, 100, 100, 0, 0, 0, 0, 0)
    return head + body


def emf_drawing(width, height):
    to_u = lambda v: v & 0xFFFFFFFF
    return [
        emr(39, 1, 0, RED, 0),                       # solid red brush in slot 1
        emr(37, 1), emr(37, 0x80000008),             # select it and the null pen
        emr(43, 0, 0, width // 2, height),           # rectangle
        emr(42, to_u(width // 4), 0, width, height // 2),  # ellipse
    ]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    seeds = {
        "drawn.wmf": placeable((0, 0, 1440, 1440), 1440, wmf_drawing(1440)),
        "checksum.wmf": placeable((0, 0, 1440, 1440), 1440, wmf_drawing(1440), checksum_delta=1),
        "empty_box.wmf": placeable((0, 0, 0, 0), 1440, []),
        "reversed_box.wmf": placeable((1440, 0, 0, 1440), 1440, wmf_drawing(1440)),
        "long_records.wmf": placeable((0, 0, 720, 720), 1440, wmf_drawing(720))[:-20],
        "drawn.emf": emf((0, 0, 40, 30), emf_drawing(40, 30), palette=(RED, 0x00FF00)),
        "huge_bounds.emf": emf((0, 0, 100000, 100000), emf_drawing(100, 100)),
    }
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
