#!/usr/bin/python3
"""Draws the program's 32 x 32 icon, a white sail over a wave on a sky-blue
disc, and writes it as a 32-bit BMP file (blue, green, red, alpha; bottom row
first), the one the program carries; beside it the same pixels as yunfan.ico,
which the Windows executables' resources hold, and yunfan.png, the desktop
icon of the Debian package. Run with Debian's python3 (python3-pil):
/usr/bin/python3 tools/make_icon.py [FOLDER]   (default: app/)
"""
import struct
import sys
from pathlib import Path

from PIL import Image, ImageDraw

SCALE = 8
SIZE = 32


def draw() -> Image.Image:
    big = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    pen = ImageDraw.Draw(big)
    s = SCALE
    pen.ellipse((1 * s, 1 * s, 31 * s, 31 * s), fill=(40, 120, 215, 255), outline=(20, 70, 150, 255), width=s)
    pen.polygon([(15 * s, 5 * s), (15 * s, 21 * s), (25 * s, 21 * s)], fill=(255, 255, 255, 255))
    pen.polygon([(13 * s, 9 * s), (13 * s, 21 * s), (7 * s, 21 * s)], fill=(235, 240, 250, 255))
    pen.rectangle((14 * s, 5 * s, 15 * s, 23 * s), fill=(90, 60, 30, 255))
    pen.polygon([(6 * s, 23 * s), (26 * s, 23 * s), (23 * s, 26 * s), (9 * s, 26 * s)], fill=(120, 80, 40, 255))
    return big.resize((SIZE, SIZE), Image.LANCZOS)


def bmp_bytes(image: Image.Image) -> bytes:
    rows = []
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            r, g, b, a = image.getpixel((x, y))
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 32, 0, len(pixels), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54)
    return file_header + header + pixels


def ico_bytes(bmp: bytes) -> bytes:
    """One 32-bit image in an icon file: the BMP's info header with the height
    doubled (colour rows, then mask rows), its pixels, and an all-zero mask,
    since the alpha channel alone says what is transparent."""
    info = bytearray(bmp[14:54])
    struct.pack_into("<i", info, 8, 2 * SIZE)
    mask = bytes(SIZE * ((SIZE + 31) // 32) * 4)
    image = bytes(info) + bmp[54:] + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "app"
    image = draw()
    bmp = bmp_bytes(image)
    (folder / "ProgramIcon.bmp").write_bytes(bmp)
    (folder / "yunfan.ico").write_bytes(ico_bytes(bmp))
    image.save(folder / "yunfan.png")
