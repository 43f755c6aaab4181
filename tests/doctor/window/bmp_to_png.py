#!/usr/bin/env python3
"""The window probe's pictures (24-bit BMP, bottom-up, as PrintWindow's
bitmap is kept) as PNG, for docs/images:

    python3 bmp_to_png.py PICTURE.bmp PICTURE.png

Fails on a picture of one colour alone: PrintWindow drew nothing."""
import struct
import sys
import zlib


def main(source, target):
    data = open(source, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{source}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or width <= 0 or height <= 0:
        sys.exit(f"{source}: not a 24-bit bottom-up BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride: offset + y * stride + width * 3]
        rgb = bytearray(row)
        rgb[0::3], rgb[2::3] = row[2::3], row[0::3]  # BGR to RGB
        rows.append(b"\0" + bytes(rgb))
    if len({bytes(r[1:]) for r in rows}) == 1 and len(set(zip(*[iter(rows[0][1:])] * 3))) == 1:
        sys.exit(f"{source}: one colour only; nothing was drawn")

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
           + chunk(b"IEND", b""))
    open(target, "wb").write(png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: bmp_to_png.py PICTURE.bmp PICTURE.png")
    main(sys.argv[1], sys.argv[2])
