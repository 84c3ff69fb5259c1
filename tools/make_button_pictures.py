#!/usr/bin/python3
"""Draws the stand-in button pictures the bot looks for and writes them as BMP
files into bot/pictures/, where the build embeds them.

Run with Debian's Python, which has python3-pil:

    /usr/bin/python3 tools/make_button_pictures.py [--contact-sheet /tmp/sheet.png]

The output is deterministic: the same font file and Pillow give the same bytes,
so re-running it leaves the committed pictures unchanged. The BMP headers are
written here field by field rather than by Pillow, because the bot's tests pin
every header field and Pillow's writer chooses some of them differently.
"""

import argparse
import struct
from dataclasses import dataclass
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
OUTPUT_DIR = Path(__file__).resolve().parent.parent / "bot" / "pictures"

# Shapes are drawn this many times larger and then reduced, which gives smooth
# rounded edges without relying on Pillow's (absent) shape anti-aliasing.
SUPERSAMPLE = 4

# The felt the buttons sit on; it shows in the corners outside the rounded
# shape, as it would in a capture of the game window.
TABLE_FELT = (18, 84, 48)

GOLD = (255, 224, 90)
GOLD_OUTLINE = (96, 44, 0)
WHITE = (255, 255, 255)
CHIP_DIGIT = (150, 16, 16)


@dataclass(frozen=True)
class Face:
    """How a button's body is painted: a vertical gradient inside a border."""

    top: tuple
    bottom: tuple
    border: tuple
    highlight: tuple
    rim: tuple = None  # a second, inner ring in a contrasting colour
    corner: float = 0.45  # corner radius as a share of the height


PURPLE = Face(top=(168, 86, 206), bottom=(92, 30, 136), border=(44, 10, 66),
              highlight=(214, 160, 240))
RED = Face(top=(236, 84, 60), bottom=(164, 24, 20), border=(84, 8, 8),
           highlight=(255, 160, 130))
DARK_RED = Face(top=(158, 34, 34), bottom=(92, 10, 16), border=(44, 4, 4),
                highlight=(204, 92, 80))
# The second look of the red button: a flatter orange-red face inside a gold
# rim with squarer corners, as the game shows it in its other table layout.
RED_GOLD_RIM = Face(top=(222, 62, 28), bottom=(196, 40, 18), border=(70, 20, 0),
                    highlight=(250, 130, 70), rim=(236, 180, 60), corner=0.25)
GREEN = Face(top=(96, 204, 80), bottom=(26, 124, 42), border=(10, 56, 16),
             highlight=(170, 240, 150))
TEAL = Face(top=(44, 178, 176), bottom=(10, 102, 112), border=(4, 48, 54),
            highlight=(130, 226, 220))


@dataclass(frozen=True)
class Caption:
    text: str
    colour: tuple
    outline: tuple
    size: int  # font size in output pixels
    weight: float = 0.0  # extra stroke width in output pixels
    brush: bool = False  # slanted strokes like a painted caption


@dataclass(frozen=True)
class Picture:
    name: str
    width: int
    height: int
    bits: int
    draw: object  # (Picture) -> RGB Image of width x height


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vertical_gradient(width, height, top, bottom):
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    for y in range(height):
        draw.line([(0, y), (width - 1, y)], fill=lerp(top, bottom, y / max(1, height - 1)))
    return image


def font(size):
    return ImageFont.truetype(FONT_PATH, size)


def caption_mask(caption, width, height, scale):
    """The caption's coverage, centred in a width x height box at `scale`."""
    size = caption.size * scale
    mask = Image.new("L", (width * scale, height * scale), 0)
    draw = ImageDraw.Draw(mask)
    face = font(size)
    heavy = round(scale * caption.weight)
    left, top, right, bottom = draw.textbbox((0, 0), caption.text, font=face, stroke_width=heavy)
    x = (width * scale - (right - left)) / 2 - left
    y = (height * scale - (bottom - top)) / 2 - top
    draw.text((x, y), caption.text, font=face, fill=255, stroke_width=heavy, stroke_fill=255)
    if caption.brush:
        # Lean the strokes forward about 14 degrees around the middle row.
        shear = 0.25
        mask = mask.transform(mask.size, Image.AFFINE,
                              (1, shear, -shear * mask.size[1] / 2, 0, 1, 0),
                              resample=Image.BICUBIC)
    return mask


def button(face, caption):
    def draw_button(picture):
        s = SUPERSAMPLE
        w, h = picture.width * s, picture.height * s
        radius = face.corner * h
        image = Image.new("RGB", (w, h), TABLE_FELT)

        body = Image.new("L", (w, h), 0)
        ImageDraw.Draw(body).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=255)
        image.paste(face.border, mask=body)

        inset = s
        if face.rim:
            rim = Image.new("L", (w, h), 0)
            ImageDraw.Draw(rim).rounded_rectangle([inset, inset, w - 1 - inset, h - 1 - inset],
                                                  radius=radius - inset, fill=255)
            image.paste(face.rim, mask=rim)
            inset += 2 * s

        inner = Image.new("L", (w, h), 0)
        ImageDraw.Draw(inner).rounded_rectangle([inset, inset, w - 1 - inset, h - 1 - inset],
                                                radius=max(0, radius - inset), fill=255)
        image.paste(vertical_gradient(w, h, face.top, face.bottom), mask=inner)

        # A thin light band just under the top edge makes the face look raised.
        shine = Image.new("L", (w, h), 0)
        ImageDraw.Draw(shine).rounded_rectangle(
            [inset + s, inset, w - 1 - inset - s, inset + s + s // 2],
            radius=s, fill=200)
        image.paste(face.highlight, mask=ImageChops.multiply(shine, inner))

        image = image.resize((picture.width, picture.height), Image.LANCZOS)
        return put_caption(image, caption)

    return draw_button


def put_caption(image, caption):
    """Draws the caption with a soft dark halo and a one-pixel drop shadow."""
    s = SUPERSAMPLE
    w, h = image.size
    mask = caption_mask(caption, w, h, s).resize((w, h), Image.LANCZOS)
    # A full-strength outline would swallow the one-pixel strokes of the
    # glyphs at this size, so it is only a soft halo; the shadow gives depth.
    halo = mask.filter(ImageFilter.MaxFilter(3)).point(lambda v: v * 11 // 20)
    shadow = ImageChops.offset(mask, 1, 1)
    image.paste(caption.outline, mask=halo)
    image.paste(caption.outline, mask=shadow)
    image.paste(caption.colour, mask=mask)
    return image


def chip(digits):
    """A yellow betting chip lying on the felt: an oval face on a darker edge,
    with notches round the rim and the value in the middle."""

    def draw_chip(picture):
        s = SUPERSAMPLE
        w, h = picture.width * s, picture.height * s
        edge = 3 * s  # how much of the chip's side shows below its face
        image = Image.new("RGB", (w, h), TABLE_FELT)
        draw = ImageDraw.Draw(image)

        draw.ellipse([0, edge, w - 1, h - 1], fill=(120, 80, 0))
        draw.ellipse([s, edge, w - 1 - s, h - 1 - s], fill=(196, 138, 10))
        draw.ellipse([0, 0, w - 1, h - 1 - edge], fill=(122, 82, 0))
        face_box = [s, s, w - 1 - s, h - 1 - edge - s]
        face = vertical_gradient(w, h, (255, 240, 120), (236, 186, 24))
        face_mask = Image.new("L", (w, h), 0)
        ImageDraw.Draw(face_mask).ellipse(face_box, fill=255)
        image.paste(face, mask=face_mask)

        # White notches on the rim, as on a casino chip.
        cx, cy = (face_box[0] + face_box[2]) / 2, (face_box[1] + face_box[3]) / 2
        rx, ry = (face_box[2] - face_box[0]) / 2, (face_box[3] - face_box[1]) / 2
        notches = Image.new("L", (w, h), 0)
        notch_draw = ImageDraw.Draw(notches)
        for k in range(8):
            start = k * 45 + 10
            notch_draw.pieslice(face_box, start, start + 20, fill=255)
        centre_box = [cx - rx * 0.78, cy - ry * 0.72, cx + rx * 0.78, cy + ry * 0.72]
        centre = Image.new("L", (w, h), 0)
        ImageDraw.Draw(centre).ellipse(centre_box, fill=255)
        notches = ImageChops.subtract(ImageChops.multiply(notches, face_mask), centre)
        image.paste((255, 252, 232), mask=notches)
        draw.ellipse(centre_box, outline=(214, 150, 16), width=s)

        image = image.resize((picture.width, picture.height), Image.LANCZOS)
        # The value is centred on the face, not on the whole picture.
        face_height = picture.height - edge // s
        caption = Caption(digits, CHIP_DIGIT, (255, 236, 150), size=13, weight=0.5)
        mask = caption_mask(caption, picture.width, face_height, s)
        digits_mask = Image.new("L", image.size, 0)
        digits_mask.paste(mask.resize((picture.width, face_height), Image.LANCZOS), (0, 0))
        image.paste(CHIP_DIGIT, mask=digits_mask)
        return image

    return draw_chip


def gold(text, size=14):
    return Caption(text, GOLD, GOLD_OUTLINE, size)


def white(text, size=14, outline=(0, 60, 20)):
    return Caption(text, WHITE, outline, size)


def white_brush(text, size, outline):
    return Caption(text, WHITE, outline, size, weight=0.75, brush=True)


# The order of the bot's list of pictures.
PICTURES = [
    Picture("HintTemplate", 43, 22, 24, button(PURPLE, gold("提示"))),
    Picture("NoGrabTemplate", 42, 21, 24, button(RED, gold("不抢"))),
    Picture("ChangeTableTemplate", 49, 21, 24, button(RED, gold("换桌"))),
    Picture("ContinueTemplate", 46, 22, 24, button(PURPLE, gold("继续"))),
    Picture("ShowCardsTemplate", 43, 21, 24, button(RED, gold("亮牌"))),
    Picture("GrabBankerTemplate", 42, 24, 24, button(DARK_RED, gold("抢庄", 15))),
    Picture("Chip7Template", 31, 18, 24, chip("7")),
    Picture("QuickJoinTemplate", 74, 16, 24, button(GREEN, white("快速加入", 12))),
    Picture("Chip14Template", 29, 17, 24, chip("14")),
    Picture("Chip29Template", 32, 19, 24, chip("29")),
    Picture("Chip59Template", 27, 18, 24, chip("59")),
    Picture("SlamCardsTemplate", 80, 20, 32, button(DARK_RED, gold("大力拍出牌", 13))),
    Picture("ShowCardsAltTemplate", 43, 23, 32, button(RED_GOLD_RIM, gold("亮牌", 14))),
    Picture("TongbiSlamCardsTemplate", 98, 20, 24,
            button(TEAL, white_brush("大力拍出牌", 14, outline=(0, 40, 44)))),
    Picture("TongbiContinueTemplate", 48, 18, 24, button(GREEN, white("继续", 13))),
]


def bmp_bytes(image, bits):
    """A complete BMP file: 14-byte file header, 40-byte info header, no colour
    table, bottom-up rows of blue, green, red (and 255 at 32 bits), each row
    padded to a multiple of four bytes."""
    width, height = image.size
    stride = (width * bits + 31) // 32 * 4
    pixels = image.load()
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            red, green, blue = pixels[x, y]
            row += bytes((blue, green, red)) if bits == 24 else bytes((blue, green, red, 255))
        row += bytes(stride - len(row))
        rows += row
    image_size = len(rows) if bits == 24 else 0
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 3780, 3780,
                       0, 0)
    file_size = 14 + len(info) + len(rows)
    header = struct.pack("<2sIHHI", b"BM", file_size, 0, 0, 14 + len(info))
    return header + info + bytes(rows)


def render_all():
    images = {}
    for picture in PICTURES:
        image = picture.draw(picture).convert("RGB")
        assert image.size == (picture.width, picture.height), picture.name
        images[picture.name] = image
    return images


def contact_sheet(images, path, zoom=4):
    """Every picture enlarged on a felt-green table, for a look by eye."""
    gap = 12
    width = max(image.width for image in images.values()) * zoom + 2 * gap
    height = sum(image.height * zoom + gap for image in images.values()) + gap
    sheet = Image.new("RGB", (width, height), TABLE_FELT)
    y = gap
    for image in images.values():
        sheet.paste(image.resize((image.width * zoom, image.height * zoom), Image.NEAREST),
                    (gap, y))
        y += image.height * zoom + gap
    sheet.save(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--contact-sheet", metavar="PNG",
                        help="also write an enlarged overview of all pictures here")
    parser.add_argument("--output-dir", type=Path, default=OUTPUT_DIR)
    args = parser.parse_args()

    images = render_all()
    args.output_dir.mkdir(parents=True, exist_ok=True)
    for picture in PICTURES:
        data = bmp_bytes(images[picture.name], picture.bits)
        (args.output_dir / f"{picture.name}.bmp").write_bytes(data)
        print(f"{picture.name}: {picture.width}x{picture.height}, {picture.bits} bits, "
              f"{len(data)} bytes")
    if args.contact_sheet:
        contact_sheet(images, args.contact_sheet)


if __name__ == "__main__":
    main()
