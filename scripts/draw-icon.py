#!/usr/bin/env python3
"""Draws the programs' icon from its shape description.

    draw-icon.py <description> <icon file>           writes the icon file
    draw-icon.py <description> <icon file> --check   exit code 1 when the file
                                                      is not what the description draws

Images below 256 pixels are 32-bit bitmaps with their transparency mask; the
256-pixel image is a PNG, as Windows Vista and later read it. The check
compares the PNG's pixels, not its compressed bytes, which depend on the zlib
at hand. Only the standard library is used.
"""

import math
import struct
import sys
import zlib

CANVAS = 256.0
# Sample rows per pixel; each row's coverage across a pixel is exact.
ROWS_PER_PIXEL = 5
PNG_FROM = 256


class DescriptionError(Exception):
    pass


def parse_colour(text):
    if not text.startswith("#") or len(text) not in (7, 9):
        raise DescriptionError("colour %r is not #RRGGBB or #RRGGBBAA" % text)
    try:
        values = [int(text[i : i + 2], 16) for i in range(1, len(text), 2)]
    except ValueError:
        raise DescriptionError("colour %r is not hexadecimal" % text)
    if len(values) == 3:
        values.append(255)
    return tuple(v / 255.0 for v in values)


def parse_numbers(words, line_number):
    try:
        return [float(word) for word in words]
    except ValueError:
        raise DescriptionError("line %d: a coordinate is not a number" % line_number)


def read_description(path):
    """The sizes and the shapes, each shape (kind, colour, numbers)."""
    sizes = []
    shapes = []
    with open(path, encoding="ascii") as description:
        for line_number, line in enumerate(description, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind = words[0]
            if kind == "size":
                sizes = [int(word) for word in words[1:]]
                continue
            if kind not in ("roundrect", "polygon") or len(words) < 2:
                raise DescriptionError("line %d: unknown shape %r" % (line_number, kind))
            numbers = parse_numbers(words[2:], line_number)
            if kind == "roundrect" and len(numbers) != 5:
                raise DescriptionError("line %d: roundrect takes x0 y0 x1 y1 radius" % line_number)
            if kind == "polygon" and (len(numbers) < 6 or len(numbers) % 2):
                raise DescriptionError("line %d: polygon takes three or more points" % line_number)
            shapes.append((kind, parse_colour(words[1]), numbers))
    if not sizes or any(size < 1 or size > 256 for size in sizes):
        raise DescriptionError("the sizes must lie between 1 and 256 pixels")
    return sizes, shapes


def round_rect_span(numbers, y):
    x0, y0, x1, y1, radius = numbers
    if y < y0 or y >= y1:
        return []
    inset = 0.0
    corner = max(y0 + radius - y, y - (y1 - radius))
    if corner > 0:
        inset = radius - math.sqrt(max(radius * radius - corner * corner, 0.0))
    return [(x0 + inset, x1 - inset)]


def polygon_spans(numbers, y):
    points = list(zip(numbers[0::2], numbers[1::2]))
    crossings = []
    for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
        if (ya <= y < yb) or (yb <= y < ya):
            crossings.append(xa + (y - ya) * (xb - xa) / (yb - ya))
    crossings.sort()
    return list(zip(crossings[0::2], crossings[1::2]))


def spans(shape, y):
    kind, _, numbers = shape
    return round_rect_span(numbers, y) if kind == "roundrect" else polygon_spans(numbers, y)


def render(shapes, size):
    """Straight-alpha RGBA bytes of one image, rows from the top."""
    scale = CANVAS / size
    # Premultiplied red, green, blue and alpha per pixel.
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for shape in shapes:
        red, green, blue, alpha = shape[1]
        for row in range(size):
            coverage = [0.0] * size
            for sample in range(ROWS_PER_PIXEL):
                y = (row + (sample + 0.5) / ROWS_PER_PIXEL) * scale
                for start, end in spans(shape, y):
                    start, end = max(start / scale, 0.0), min(end / scale, float(size))
                    for column in range(int(start), min(int(math.ceil(end)), size)):
                        covered = min(end, column + 1.0) - max(start, float(column))
                        if covered > 0:
                            coverage[column] += covered / ROWS_PER_PIXEL
            for column, covered in enumerate(coverage):
                if covered <= 0:
                    continue
                share = alpha * min(covered, 1.0)
                pixel = pixels[row * size + column]
                keep = 1.0 - share
                pixel[0] = red * share + pixel[0] * keep
                pixel[1] = green * share + pixel[1] * keep
                pixel[2] = blue * share + pixel[2] * keep
                pixel[3] = share + pixel[3] * keep
    image = bytearray()
    for red, green, blue, alpha in pixels:
        if alpha <= 0:
            image += b"\0\0\0\0"
            continue
        image += bytes(
            [
                min(255, int(round(red / alpha * 255))),
                min(255, int(round(green / alpha * 255))),
                min(255, int(round(blue / alpha * 255))),
                min(255, int(round(alpha * 255))),
            ]
        )
    return bytes(image)


def png_rows(rgba, size):
    """The PNG's image data before compression: filter type 0 on every row."""
    stride = size * 4
    return b"".join(b"\0" + rgba[row * stride : (row + 1) * stride] for row in range(size))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_header(size):
    return struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)


def png_image(rgba, size):
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", png_header(size))
        + png_chunk(b"IDAT", zlib.compress(png_rows(rgba, size), 9))
        + png_chunk(b"IEND", b"")
    )


def bitmap_image(rgba, size):
    """A 32-bit DIB of twice the height (image, then mask), rows from the bottom."""
    mask_stride = ((size + 31) // 32) * 4
    colours = bytearray()
    mask = bytearray()
    for row in reversed(range(size)):
        mask_row = bytearray(mask_stride)
        for column in range(size):
            red, green, blue, alpha = rgba[(row * size + column) * 4 : (row * size + column + 1) * 4]
            colours += bytes([blue, green, red, alpha])
            if alpha == 0:
                mask_row[column // 8] |= 0x80 >> (column % 8)
        mask += mask_row
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colours) + len(mask), 0, 0, 0, 0)
    return header + bytes(colours) + bytes(mask)


def icon_file(images):
    """An .ico holding (size, image bytes) pairs."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + data


def draw(description):
    sizes, shapes = read_description(description)
    images = []
    for size in sizes:
        rgba = render(shapes, size)
        images.append((size, png_image(rgba, size) if size >= PNG_FROM else bitmap_image(rgba, size)))
    return images


def png_content(image):
    """The header and the uncompressed image data of a PNG, or None."""
    if not image.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    at, header, data = 8, None, b""
    while at + 8 <= len(image):
        length, kind = struct.unpack(">I4s", image[at : at + 8])
        body = image[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    try:
        return header, zlib.decompress(data)
    except zlib.error:
        return None


def read_icon(path):
    with open(path, "rb") as icon:
        content = icon.read()
    reserved, kind, count = struct.unpack("<HHH", content[:6])
    images = []
    for index in range(count):
        entry = struct.unpack("<BBBBHHII", content[6 + 16 * index : 22 + 16 * index])
        images.append((entry, content[entry[7] : entry[7] + entry[6]]))
    return (reserved, kind), images


def same_image(expected, found):
    if expected == found:
        return True
    expected_png = png_content(expected)
    return expected_png is not None and expected_png == png_content(found)


def check(description, path):
    """The differences between the icon file and what the description draws."""
    expected = draw(description)
    try:
        header, found = read_icon(path)
    except (OSError, struct.error) as error:
        return ["cannot be read: %s" % error]
    if header != (0, 1):
        return ["no icon file"]
    if len(found) != len(expected):
        return ["%d images, the description draws %d" % (len(found), len(expected))]
    problems = []
    for (size, image), (entry, stored) in zip(expected, found):
        if entry[0] != size % 256 or entry[1] != size % 256 or entry[5] != 32:
            problems.append("the %d-pixel entry of the directory differs" % size)
        elif not same_image(image, stored):
            problems.append("the %d-pixel image differs" % size)
    return problems


def main(arguments):
    if len(arguments) not in (2, 3) or (len(arguments) == 3 and arguments[2] != "--check"):
        print(__doc__, file=sys.stderr)
        return 2
    description, path = arguments[0], arguments[1]
    try:
        if len(arguments) == 2:
            with open(path, "wb") as icon:
                icon.write(icon_file(draw(description)))
            return 0
        problems = check(description, path)
    except DescriptionError as error:
        print("%s: %s" % (description, error), file=sys.stderr)
        return 2
    for problem in problems:
        print("%s: %s" % (path, problem), file=sys.stderr)
    if problems:
        print("Redraw it: scripts/draw-icon.py %s %s" % (description, path), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
