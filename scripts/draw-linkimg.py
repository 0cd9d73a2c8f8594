#!/usr/bin/env python3
"""Draws linkimg/y.gif and linkimg/n.gif, the yes and no images that the
back-link check names: a 16x16 green disc with a white tick, and a red disc
with a white cross, on a transparent background. Run from anywhere; it
writes beside itself in ../linkimg. Standard library only."""

import math
import pathlib
import struct

SIZE = 16
# Palette index 0 is the transparent background.
PALETTE_YES = [(255, 255, 255), (46, 160, 67), (255, 255, 255), (20, 110, 40)]
PALETTE_NO = [(255, 255, 255), (207, 34, 46), (255, 255, 255), (140, 20, 28)]


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw(strokes):
    """Index 1 for the disc, 3 for its rim, 2 for the strokes, 0 outside."""
    pixels = []
    centre = (SIZE - 1) / 2
    for y in range(SIZE):
        for x in range(SIZE):
            radius = math.hypot(x - centre, y - centre)
            if radius > 7.6:
                pixels.append(0)
            elif any(distance_to_segment(x, y, *segment) < 1.15 for segment in strokes):
                pixels.append(2)
            elif radius > 6.7:
                pixels.append(3)
            else:
                pixels.append(1)
    return pixels


def lzw_codes(pixels, minimum_code_size):
    """Codes of a valid LZW stream that never grows its table: a clear code
    before the table would widen keeps every code minimum_code_size + 1 bits
    wide, which suits images this small."""
    clear = 1 << minimum_code_size
    end = clear + 1
    codes = []
    run = (1 << minimum_code_size) - 2
    for index, pixel in enumerate(pixels):
        if index % run == 0:
            codes.append(clear)
        codes.append(pixel)
    codes.append(end)
    return codes


def pack_codes(codes, width):
    data = bytearray()
    accumulator = 0
    bits = 0
    for code in codes:
        accumulator |= code << bits
        bits += width
        while bits >= 8:
            data.append(accumulator & 0xFF)
            accumulator >>= 8
            bits -= 8
    if bits:
        data.append(accumulator & 0xFF)
    return bytes(data)


def gif(pixels, palette):
    minimum_code_size = 2
    data = pack_codes(lzw_codes(pixels, minimum_code_size), minimum_code_size + 1)
    out = bytearray(b"GIF89a")
    # Logical screen: a global table of 4 colours (size field 1).
    out += struct.pack("<HHBBB", SIZE, SIZE, 0b10000001, 0, 0)
    for colour in palette:
        out += bytes(colour)
    # Graphic control: colour 0 is transparent.
    out += bytes([0x21, 0xF9, 4, 0b00000001, 0, 0, 0, 0])
    out += b"," + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
    out.append(minimum_code_size)
    for start in range(0, len(data), 255):
        block = data[start:start + 255]
        out.append(len(block))
        out += block
    out += b"\x00;"
    return bytes(out)


def main():
    folder = pathlib.Path(__file__).resolve().parent.parent / "linkimg"
    folder.mkdir(exist_ok=True)
    tick = [(3.5, 8.0, 6.5, 11.0), (6.5, 11.0, 12.0, 5.0)]
    cross = [(4.5, 4.5, 11.0, 11.0), (11.0, 4.5, 4.5, 11.0)]
    (folder / "y.gif").write_bytes(gif(draw(tick), PALETTE_YES))
    (folder / "n.gif").write_bytes(gif(draw(cross), PALETTE_NO))


if __name__ == "__main__":
    main()
