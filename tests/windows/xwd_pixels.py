#!/usr/bin/env python3
"""Reads a screenshot in X window dump format (what xwd writes) and prints
its size and the colours of the pixels asked for, as RRGGBB in hex:

    xwd_pixels.py shot.xwd 0,0 10,5      ->  160x120 ff0000 00ff00
    xwd_pixels.py shot.xwd --digest W H  ->  160x120 <sha1 of the top-left W x H area>

Only the TrueColor ZPixmap dumps of 24-bit screens (32 bits a pixel) that
Xvfb gives are read; anything else is refused with a message."""
import hashlib
import struct
import sys


def load(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, fmt, depth, width, height, _xoff, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class, red_mask,
     green_mask, blue_mask, _bits_rgb, _entries, ncolors) = fields[:20]
    if version != 7 or fmt != 2 or bits_per_pixel != 32 or depth < 24:
        sys.exit("xwd_pixels: unsupported dump (version %d, format %d, %d bpp, depth %d)"
                 % (version, fmt, bits_per_pixel, depth))
    start = header_size + ncolors * 12
    order = "<" if byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in (red_mask, green_mask, blue_mask)]

    def pixel(x, y):
        (v,) = struct.unpack_from(order + "I", data, start + y * bytes_per_line + x * 4)
        r, g, b = ((v & m) >> s for m, s in zip((red_mask, green_mask, blue_mask), shifts))
        return "%02x%02x%02x" % (r, g, b)

    return width, height, pixel


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    width, height, pixel = load(argv[1])
    words = ["%dx%d" % (width, height)]
    if len(argv) == 5 and argv[2] == "--digest":
        w, h = int(argv[3]), int(argv[4])
        if w > width or h > height:
            sys.exit("xwd_pixels: the dump is smaller than %dx%d" % (w, h))
        digest = hashlib.sha1()
        for y in range(h):
            digest.update("".join(pixel(x, y) for x in range(w)).encode())
        words.append(digest.hexdigest())
    else:
        for arg in argv[2:]:
            x, y = (int(v) for v in arg.split(","))
            if not (0 <= x < width and 0 <= y < height):
                sys.exit("xwd_pixels: %d,%d lies outside the dump" % (x, y))
            words.append(pixel(x, y))
    print(" ".join(words))


main(sys.argv)
