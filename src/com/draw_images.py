#!/usr/bin/env python3
"""Draws the control's pictures: the toolbox bitmap, the icon and the About box's picture.

usage: draw_images.py OUTPUT_DIR
Writes toolbox.bmp (16 x 15, 16 colours), pelorin.ico (32 x 32 and 16 x 16, 16 colours) and
about.bmp (180 x 120, 256 colours). Everything is computed, so the pictures need no binary files
in the tree and come out byte for byte the same on every build.
"""
import colorsys
import math
import os
import struct
import sys

# The sixteen colours of the standard palette, so that the pictures look the same on every screen.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, SILVER, GREY, BLUE, FUCHSIA, AQUA, WHITE, YELLOW = 0, 4, 7, 8, 12, 13, 14, 15, 11


def disc_colour(x, y, cx, cy, radius):
    """The colour index of a compact disc seen from above, or None outside it and in its hole."""
    r = math.hypot(x - cx, y - cy)
    if r > radius or r < radius * 0.16:
        return None
    if r > radius - 1.0 or r < radius * 0.16 + 1.0:
        return GREY
    if r < radius * 0.36:
        return WHITE
    # The light that the pits split into colours, as two opposite wedges.
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 180.0
    if 20.0 <= angle < 40.0:
        return AQUA
    if 40.0 <= angle < 55.0:
        return FUCHSIA
    if 55.0 <= angle < 65.0:
        return YELLOW
    return SILVER


def row_bytes(bits_per_pixel, width):
    return ((width * bits_per_pixel + 31) // 32) * 4


def pack_rows(pixels, width, height, bits_per_pixel):
    """Bottom-up rows as a device-independent bitmap stores them."""
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray(row_bytes(bits_per_pixel, width))
        for x in range(width):
            value = pixels[y][x]
            if bits_per_pixel == 8:
                row[x] = value
            elif bits_per_pixel == 4:
                row[x // 2] |= value << (4 if x % 2 == 0 else 0)
            else:
                row[x // 8] |= value << (7 - x % 8)
        out += row
    return bytes(out)


def info_header(width, height, bits_per_pixel, image_size, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits_per_pixel, 0, image_size, 0, 0, colours, 0)


def palette_bytes(palette):
    return b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)


def bitmap_file(pixels, width, height, bits_per_pixel, palette):
    bits = pack_rows(pixels, width, height, bits_per_pixel)
    info = info_header(width, height, bits_per_pixel, len(bits), len(palette)) + palette_bytes(palette)
    offset = 14 + len(info)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + info + bits


def icon_image(size):
    colour = [[0] * size for _ in range(size)]
    mask = [[1] * size for _ in range(size)]
    centre = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            index = disc_colour(x, y, centre, centre, size / 2.0 - 0.5)
            if index is not None:
                colour[y][x], mask[y][x] = index, 0
    xor_bits = pack_rows(colour, size, size, 4)
    and_bits = pack_rows(mask, size, size, 1)
    # An icon's header counts the colour and the mask rows together.
    header = info_header(size, size * 2, 4, len(xor_bits) + len(and_bits), 16)
    return header + palette_bytes(VGA) + xor_bits + and_bits


def icon_file(sizes):
    images = [icon_image(size) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def toolbox_bitmap():
    width, height = 16, 15
    # Toolboxes take the bottom-left pixel's colour as the transparent one.
    pixels = [[SILVER] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            index = disc_colour(x, y, 7.5, 7.0, 6.8)
            if index is not None:
                pixels[y][x] = WHITE if index == SILVER else index
    pixels[height - 1][0] = SILVER
    return bitmap_file(pixels, width, height, 4, VGA)


def about_palette():
    cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    greys = [(v, v, v) for v in (8 + 6 * i for i in range(40))]
    return cube + greys


def nearest(palette, rgb, cache):
    if rgb not in cache:
        cache[rgb] = min(range(len(palette)),
                         key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], rgb)))
    return cache[rgb]


def about_bitmap():
    width, height = 180, 120
    palette = about_palette()
    cache = {}
    pixels = []
    cx, cy, radius = 62.0, 60.0, 50.0
    for y in range(height):
        row = []
        for x in range(width):
            # A night-blue sky that lightens towards the bottom.
            t = y / (height - 1)
            rgb = (int(10 + 30 * t), int(20 + 60 * t), int(70 + 110 * t))
            r = math.hypot(x - cx, y - cy)
            if radius * 0.16 <= r <= radius:
                if r < radius * 0.36:
                    rgb = (225, 228, 232)
                else:
                    hue = (math.atan2(y - cy, x - cx) / (2 * math.pi) + r / (3 * radius)) % 1.0
                    rgb = tuple(int(255 * c) for c in colorsys.hls_to_rgb(hue, 0.78, 0.55))
                if abs(r - radius) < 1.0 or abs(r - radius * 0.16) < 1.0:
                    rgb = (90, 90, 100)
            # The sound that comes off the disc, as bars of a level meter.
            bar = (x - 124) // 7
            if 0 <= bar < 7 and (x - 124) % 7 < 5:
                level = 20 + 60 * abs(math.sin(bar * 1.3 + 0.6))
                if height - 20 - level <= y < height - 20:
                    rgb = (250, 200, 60) if y < height - 20 - level * 0.7 else (110, 220, 120)
            row.append(nearest(palette, rgb, cache))
        pixels.append(row)
    return bitmap_file(pixels, width, height, 8, palette)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, data in (("toolbox.bmp", toolbox_bitmap()), ("pelorin.ico", icon_file([32, 16])),
                       ("about.bmp", about_bitmap())):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
