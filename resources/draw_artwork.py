#!/usr/bin/env python3
"""Draws Zelvor's artwork with ImageMagick and writes the files that zelvor.rc uses.

    resources/draw_artwork.py [OUTPUT_DIR]      (default: the folder of this script)

zelvor.ico   the application icon: 16, 32 and 48 pixels, each once with a
             256-colour palette (transparency by the AND mask) and once in
             32-bit colour with alpha
banner.bmp   the title picture of the main window: 272 x 61 pixels, 24 bits
             per pixel, uncompressed

ImageMagick (convert) draws the pictures; this script only packs the icon, since
ImageMagick picks an icon's colour depth by itself and cannot be told to keep 8
bits. The committed files are the output of this script; run it again after
changing the drawing and commit what it writes.
"""

import os
import struct
import subprocess
import sys
import tempfile

ICON_SIZES = (16, 32, 48)
BANNER_SIZE = (272, 61)
SUPERSAMPLING = 8

# The emblem: a "Z" on a rounded blue tile, in coordinates of a unit square.
Z_OUTLINE = [(0.24, 0.22), (0.76, 0.22), (0.76, 0.35), (0.43, 0.65), (0.76, 0.65),
             (0.76, 0.78), (0.24, 0.78), (0.24, 0.65), (0.57, 0.35), (0.24, 0.35)]
TILE_TOP, TILE_BOTTOM = "#3a7bd5", "#123a6b"
AMBER = "#f6b93b"


def convert(*args):
    return subprocess.run(["convert", *args], check=True, stdout=subprocess.PIPE).stdout


def draw_emblem(path, size):
    """The emblem at `size` pixels, drawn large and scaled down, as an RGBA PNG."""
    big = size * SUPERSAMPLING
    inset = round(big * 0.04)
    radius = round(big * 0.2)
    z = " ".join(f"{round(x * big)},{round(y * big)}" for x, y in Z_OUTLINE)
    bar_top, bar_bottom = round(big * 0.84), round(big * 0.9)
    convert(# the tile: a gradient cut to a rounded square by a mask
            "-size", f"{big}x{big}", f"gradient:{TILE_TOP}-{TILE_BOTTOM}",
            "(", "-size", f"{big}x{big}", "xc:black", "-fill", "white",
            "-draw", f"roundrectangle {inset},{inset} {big - inset - 1},{big - inset - 1} "
                     f"{radius},{radius}", "-alpha", "off", ")",
            "-compose", "CopyOpacity", "-composite", "-compose", "Over",
            # the letter and an amber rule under it, the table it stands for
            "-fill", "white", "-draw", f"polygon {z}",
            "-fill", AMBER,
            "-draw", f"rectangle {round(big * 0.24)},{bar_top} {round(big * 0.76)},{bar_bottom}",
            "-filter", "Box", "-resize", f"{size}x{size}",
            "-depth", "8", f"PNG32:{path}")


def rgba_pixels(path, size):
    data = convert(path, "-depth", "8", "rgba:-")
    assert len(data) == size * size * 4, path
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


def palette_pixels(path, size):
    """The emblem flattened on black and reduced to at most 256 colours."""
    data = convert(path, "-background", "black", "-alpha", "remove", "-alpha", "off",
                   "+dither", "-colors", "256", "-depth", "8", "rgb:-")
    assert len(data) == size * size * 3, path
    return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


def row_stride(bits):
    return (bits + 31) // 32 * 4


def and_mask(pixels, size):
    """1 bit per pixel, bottom row first: 1 where the pixel is transparent."""
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(row_stride(size))
        for x in range(size):
            if pixels[y * size + x][3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def bitmap_info_header(size, bits, image_bytes):
    # The height counts the colour image and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0, 0, 0)


def icon_image_32(rgba, size):
    xor = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = rgba[y * size + x]
            xor += bytes((b, g, r, a))
    mask = and_mask(rgba, size)
    return bitmap_info_header(size, 32, len(xor) + len(mask)) + bytes(xor) + mask


def icon_image_8(rgba, indexed, size):
    opaque = [rgb if rgba[i][3] >= 128 else (0, 0, 0) for i, rgb in enumerate(indexed)]
    colours = sorted(set(opaque))
    assert len(colours) <= 256, f"{size}: {len(colours)} colours"
    index = {c: i for i, c in enumerate(colours)}
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    palette += bytes(4 * (256 - len(colours)))
    xor = bytearray()
    for y in reversed(range(size)):
        row = bytearray(index[opaque[y * size + x]] for x in range(size))
        row += bytes(row_stride(size * 8) - size)
        xor += row
    mask = and_mask(rgba, size)
    return bitmap_info_header(size, 8, len(xor) + len(mask)) + palette + bytes(xor) + mask


def write_icon(path, images):
    """images: (size, bits, DIB bytes) in directory order."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, data = b"", b""
    for size, bits, dib in images:
        # width, height, colour count (0: 256 or more), reserved, planes, bits
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(dib), offset)
        offset += len(dib)
        data += dib
    with open(path, "wb") as f:
        f.write(header + directory + data)


def draw_banner(path, emblem48):
    width, height = BANNER_SIZE
    convert("-size", f"{width}x{height}", "-define", "gradient:direction=east",
            f"gradient:{TILE_BOTTOM}-{TILE_TOP}",
            emblem48, "-geometry", "+8+6", "-composite",
            "-fill", "white", "-font", "DejaVu-Sans-Bold", "-pointsize", "30",
            "-annotate", "+66+33", "Zelvor",
            "-fill", "#dbe7f6", "-font", "DejaVu-Sans", "-pointsize", "11",
            "-annotate", "+67+51", "fifa.fat from your .big archives",
            "-fill", AMBER, "-draw", f"rectangle 0,{height - 3} {width - 1},{height - 1}",
            "-alpha", "off", "-type", "TrueColor", f"BMP3:{path}")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        images = []
        emblems = {}
        for size in ICON_SIZES:
            png = os.path.join(work, f"emblem{size}.png")
            draw_emblem(png, size)
            emblems[size] = png
            rgba = rgba_pixels(png, size)
            images.append((size, 8, icon_image_8(rgba, palette_pixels(png, size), size)))
            images.append((size, 32, icon_image_32(rgba, size)))
        write_icon(os.path.join(out_dir, "zelvor.ico"), images)
        draw_banner(os.path.join(out_dir, "banner.bmp"), emblems[48])


if __name__ == "__main__":
    main()
