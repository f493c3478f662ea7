#!/usr/bin/env python3
"""Cuts the windows out of an Xvfb screen and writes them as a PNG.

  framebuffer_png.py SCREEN WIDTH HEIGHT OUT.png [--wait SECONDS]

SCREEN is the XWD file that Xvfb -fbdir keeps up to date. The Wine desktop
fills WIDTH x HEIGHT pixels at the screen's top left corner, in one colour
where no window lies; the picture is the smallest rectangle that holds every
other pixel there. With --wait it is taken once the desktop shows a window
and has not changed for a second; exit code 2 when that did not happen in
time.
"""
import struct
import sys
import time
import zlib

XWD_HEADER = struct.Struct(">25I")


def read_desktop(path, width, height):
    """The desktop's pixels, as rows of (r, g, b) byte triples."""
    with open(path, "rb") as f:
        data = f.read()
    fields = XWD_HEADER.unpack_from(data)
    header_size, byte_order = fields[0], fields[7]
    bits_per_pixel, bytes_per_line, colours = fields[11], fields[12], fields[19]
    if bits_per_pixel != 32 or byte_order != 0:
        sys.exit("framebuffer_png.py: expected a 32-bit LSB-first screen (Xvfb -screen 0 WxHx24)")
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * 4]
        # Pixels are B, G, R, unused.
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    return rows


def window_box(rows):
    """(left, top, right, bottom) of what differs from the desktop colour."""
    background = rows[-1][-3:]
    width = len(rows[0]) // 3
    empty = background * width
    top = bottom = None
    left, right = width, -1
    for y, row in enumerate(rows):
        if row == empty:
            continue
        inside = [x for x in range(width) if row[x * 3 : x * 3 + 3] != background]
        top = y if top is None else top
        bottom = y
        left = min(left, inside[0])
        right = max(right, inside[-1])
    if top is None:
        return None
    return left, top, right + 1, bottom + 1


def png(rows, box):
    left, top, right, bottom = box
    raw = b"".join(b"\0" + row[left * 3 : right * 3] for row in rows[top:bottom])

    def chunk(kind, body):
        return (
            struct.pack(">I", len(body))
            + kind
            + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        )

    header = struct.pack(">IIBBBBB", right - left, bottom - top, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    args = sys.argv[1:]
    wait = 0.0
    if "--wait" in args:
        at = args.index("--wait")
        wait = float(args[at + 1])
        del args[at : at + 2]
    screen, width, height, out = args[0], int(args[1]), int(args[2]), args[3]
    deadline = time.monotonic() + wait
    previous = None
    while True:
        rows = read_desktop(screen, width, height)
        box = window_box(rows)
        if box and (not wait or rows == previous):
            break
        if time.monotonic() > deadline:
            sys.exit(2)
        previous = rows if box else None
        time.sleep(1.0)
    with open(out, "wb") as f:
        f.write(png(rows, box))


if __name__ == "__main__":
    main()
