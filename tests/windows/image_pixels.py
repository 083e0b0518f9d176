#!/usr/bin/env python3
"""Reads a screenshot in X window dump format (what xwd writes) or a PNG
file and prints its size and the colours of the pixels asked for, as RRGGBB
in hex:

    image_pixels.py shot.xwd 0,0 10,5      ->  160x120 ff0000 00ff00
    image_pixels.py pic.png --digest W H   ->  256x192 <sha1 of the top-left W x H area>

Read are the TrueColor ZPixmap dumps of 24-bit screens (32 bits a pixel)
that Xvfb gives, and 8-bit RGB or RGBA PNG files without interlacing;
anything else is refused with a message."""
import hashlib
import struct
import sys
import zlib


def load_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, fmt, depth, width, height, _xoff, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class, red_mask,
     green_mask, blue_mask, _bits_rgb, _entries, ncolors) = fields[:20]
    if version != 7 or fmt != 2 or bits_per_pixel != 32 or depth < 24:
        sys.exit("image_pixels: unsupported dump (version %d, format %d, %d bpp, depth %d)"
                 % (version, fmt, bits_per_pixel, depth))
    start = header_size + ncolors * 12
    order = "<" if byte_order == 0 else ">"
    masks = (red_mask, green_mask, blue_mask)
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def pixel(x, y):
        (v,) = struct.unpack_from(order + "I", data, start + y * bytes_per_line + x * 4)
        return "%02x%02x%02x" % tuple((v & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def load_png(data):
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if not header or header[2] != 8 or header[3] not in (2, 6) or header[6] != 0:
        sys.exit("image_pixels: unsupported PNG (only 8-bit RGB or RGBA, not interlaced)")
    width, height, bpp = header[0], header[1], 3 if header[3] == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row

    def pixel(x, y):
        return "%02x%02x%02x" % tuple(rows[y][x * bpp:x * bpp + 3])

    return width, height, pixel


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    data = open(argv[1], "rb").read()
    load = load_png if data.startswith(b"\x89PNG\r\n\x1a\n") else load_xwd
    width, height, pixel = load(data)
    words = ["%dx%d" % (width, height)]
    if len(argv) == 5 and argv[2] == "--digest":
        w, h = int(argv[3]), int(argv[4])
        if w > width or h > height:
            sys.exit("image_pixels: the image is smaller than %dx%d" % (w, h))
        digest = hashlib.sha1()
        for y in range(h):
            digest.update("".join(pixel(x, y) for x in range(w)).encode())
        words.append(digest.hexdigest())
    else:
        for arg in argv[2:]:
            x, y = (int(v) for v in arg.split(","))
            if not (0 <= x < width and 0 <= y < height):
                sys.exit("image_pixels: %d,%d lies outside the image" % (x, y))
            words.append(pixel(x, y))
    print(" ".join(words))


main(sys.argv)
