#!/usr/bin/python3
"""Writes the BMP decoder's test corpus next to this script.

    /usr/bin/python3 tests/data/bmp/make_corpus.py

good/       files the decoder must accept, each with a sidecar <stem>.expected
malformed/  files the decoder must refuse

A sidecar holds the decoding the test expects: the first line is "W H", then
one line per row, top row first, of W space-separated words "bbggrr" (the
blue, green and red bytes in file order, as hex). The fourth output byte is
always 0 and is not written.

Every picture is built from known pixel values, and each sidecar comes from
those values rather than from reading the encoded bytes back, so the test
needs no second decoder. The output is deterministic; both directories are
emptied and rewritten on every run, and the results are committed.
"""

import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent
GOOD = HERE / "good"
MALFORMED = HERE / "malformed"

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS = 0, 1, 2, 3
BLACK = (0, 0, 0)

# Header sizes: core, info, with RGB masks, with RGBA masks, colour-space, ICC.
CORE, INFO, V2, V3, V4, V5 = 12, 40, 52, 56, 108, 124


# --- byte layout ------------------------------------------------------------


def file_header(pixel_offset, file_size, signature=b"BM"):
    return signature + struct.pack("<IHHI", file_size, 0, 0, pixel_offset)


def core_header(width, height, bits, planes=1):
    return struct.pack("<IHHHH", CORE, width, height, planes, bits)


def info_header(width, height, bits, compression=BI_RGB, size=INFO, colours_used=0,
                masks=(0, 0, 0, 0), planes=1, image_size=0):
    header = struct.pack("<IiiHHIIiiII", size, width, height, planes, bits, compression,
                         image_size, 2835, 2835, colours_used, 0)
    if size >= V2:
        header += struct.pack("<III", *masks[:3])
    if size >= V3:
        header += struct.pack("<I", masks[3])
    if size >= V4:
        header += struct.pack("<I", 0x73524742)  # colour space: sRGB
    # Endpoints, gamma, rendering intent and profile fields stay zero; unknown
    # sizes used by the malformed files are padded the same way.
    return header.ljust(size, b"\0")


def assemble(header, pixels, table=b"", masks_after_header=b"", gap=b"", pixel_offset=None,
             signature=b"BM"):
    """A complete file: file header, info header, masks, colour table, gap, rows."""
    body = header + masks_after_header + table + gap
    offset = 14 + len(body) if pixel_offset is None else pixel_offset
    size = 14 + len(body) + len(pixels)
    return file_header(offset, size, signature) + body + pixels


def colour_table(colours, entry_size=4):
    # A nonzero fourth byte must not leak into the decoded pixels.
    table = b""
    for blue, green, red in colours:
        table += bytes((blue, green, red)) + (b"\x80" if entry_size == 4 else b"")
    return table


def pad_row(row):
    return row + b"\0" * (-len(row) % 4)


def pack_indices(indices, bits):
    """Packs one row of colour-table indices, leftmost pixel in the high bits."""
    per_byte = 8 // bits
    out = bytearray()
    for start in range(0, len(indices), per_byte):
        byte = 0
        chunk = indices[start:start + per_byte]
        for i, index in enumerate(chunk):
            byte |= index << (8 - bits * (i + 1))
        out.append(byte)
    return bytes(out)


def stored_order(rows, top_down):
    """Rows as the file keeps them; `rows` is top row first."""
    return rows if top_down else rows[::-1]


def store(rows_bytes, top_down):
    return b"".join(pad_row(row) for row in stored_order(rows_bytes, top_down))


def expected_text(rows):
    height = len(rows)
    width = len(rows[0])
    lines = [f"{width} {height}"]
    for row in rows:
        lines.append(" ".join(f"{b:02x}{g:02x}{r:02x}" for b, g, r in row))
    return "\n".join(lines) + "\n"


# --- pixel content ----------------------------------------------------------


def colour_at(x, y):
    """A picture in which every pixel differs from its neighbours and rows
    differ from each other, so flips and shifts show."""
    return ((x * 40 + y * 7 + 3) & 255, (y * 60 + x * 3 + 17) & 255, (250 - x * 30 - y * 20) & 255)


def colour_grid(width, height):
    return [[colour_at(x, y) for x in range(width)] for y in range(height)]


def make_palette(count):
    return [((i * 37 + 5) & 255, (i * 91 + 13) & 255, (255 - i * 53) & 255) for i in range(count)]


def index_grid(width, height, modulus):
    return [[(x * 3 + y * 5 + 1) % modulus for x in range(width)] for y in range(height)]


def lookup(palette, index):
    return palette[index] if index < len(palette) else BLACK


def channel_value(x, y, channel, maximum):
    """Raw channel values that reach both 0 and full scale across a picture."""
    step = (x * 5 + y * 11 + channel * 7) % 13
    return (step * maximum + 6) // 12


def mask_width(mask):
    return bin(mask).count("1")


def mask_shift(mask):
    return (mask & -mask).bit_length() - 1 if mask else 0


def expand(value, width):
    """Widens an n-bit channel to 8 bits by repeating its bit pattern; wider
    channels keep their top 8 bits."""
    if width == 0:
        return 0
    if width >= 8:
        return value >> (width - 8)
    pattern = format(value, f"0{width}b")
    return int((pattern * 8)[:8], 2)


assert expand(31, 5) == 255 and expand(16, 5) == 0x84 and expand(1, 1) == 255
assert expand(2, 2) == 0xAA and expand(0x3FF, 10) == 255 and expand(0x200, 10) == 0x80


# --- good files ---------------------------------------------------------------

good_files = {}


def add_good(name, data, rows):
    good_files[name] = (data, expected_text(rows))


def indexed(name, width, height, bits, top_down=False, header_size=INFO, colours_used=0,
            modulus=None, table_colours=None):
    """A colour-table picture; indices at or past the table's end read black."""
    table_len = table_colours if table_colours is not None else (colours_used or 1 << bits)
    palette = make_palette(table_len)
    grid = index_grid(width, height, modulus or (1 << bits))
    if bits == 8 and modulus is None:
        grid = [[(x * 37 + y * 101) % 256 for x in range(width)] for y in range(height)]
    rows = [pack_indices(row, bits) for row in grid]
    if header_size == CORE:
        header = core_header(width, height, bits)
        table = colour_table(palette, 3)
    else:
        header = info_header(width, -height if top_down else height, bits, size=header_size,
                             colours_used=colours_used)
        table = colour_table(palette)
    add_good(name, assemble(header, store(rows, top_down), table),
             [[lookup(palette, i) for i in row] for row in grid])


def truecolour(name, width, height, bits, top_down=False, header_size=INFO, table_entries=0,
               gap=b"", drop_last_padding=False, declared_colours=None):
    """A 24- or 32-bit picture; a colour table of `table_entries` (declared as
    `declared_colours` when given) is carried but never used."""
    grid = colour_grid(width, height)
    if bits == 24:
        rows = [b"".join(bytes(c) for c in row) for row in grid]
    else:
        # The fourth byte varies and must never reach the output.
        rows = [b"".join(bytes(c) + bytes(((x * 50 + 1) & 255,)) for x, c in enumerate(row))
                for row in grid]
    header = info_header(width, -height if top_down else height, bits, size=header_size,
                         colours_used=table_entries if declared_colours is None
                         else declared_colours)
    pixels = store(rows, top_down)
    if drop_last_padding:
        pixels = pixels[:len(pixels) - (-len(rows[0]) % 4)]
    table = colour_table(make_palette(table_entries))
    add_good(name, assemble(header, pixels, table, gap=gap), grid)


def masked(name, width, height, bits, masks, compression=BI_BITFIELDS, header_size=INFO,
           top_down=False, decoded_masks=None, junk_bits=0, table_entries=0):
    """A 16- or 32-bit picture whose channels sit under `masks` (red, green,
    blue[, alpha]). `decoded_masks` is what the decoder should apply when it
    differs from what is written; `junk_bits` are set in every pixel outside
    the decoded masks and must be ignored; a colour table of `table_entries`
    is carried but never used."""
    masks = tuple(masks) + (0,) * (4 - len(masks))
    used = decoded_masks or masks[:3]
    grid = []
    values = []
    for y in range(height):
        row_values, row_colours = [], []
        for x in range(width):
            pixel = junk_bits
            channels = []
            for channel, mask in enumerate(used):
                maximum = (1 << mask_width(mask)) - 1
                value = channel_value(x, y, channel, maximum)
                pixel |= value << mask_shift(mask)
                channels.append(expand(value, mask_width(mask)))
            red, green, blue = channels
            row_values.append(pixel)
            row_colours.append((blue, green, red))
        values.append(row_values)
        grid.append(row_colours)
    code = "<H" if bits == 16 else "<I"
    rows = [b"".join(struct.pack(code, v) for v in row) for row in values]
    header = info_header(width, -height if top_down else height, bits, compression,
                         size=header_size, masks=masks, colours_used=table_entries)
    after = b""
    if compression == BI_BITFIELDS and header_size == INFO:
        after = struct.pack("<III", *masks[:3])
    table = colour_table(make_palette(table_entries))
    add_good(name, assemble(header, store(rows, top_down), table, masks_after_header=after),
             grid)


class RunLength:
    """Builds a run-length stream and paints what it should decode to.
    Rows count from the bottom, as the stream does; unset pixels stay black,
    and pixels past the end of a row are dropped, the cursor staying there."""

    def __init__(self, width, height, palette, four_bit):
        self.width, self.height = width, height
        self.palette = palette
        self.four_bit = four_bit
        self.x = self.y = 0
        self.data = bytearray()
        self.grid = [[BLACK] * width for _ in range(height)]

    def _paint(self, index):
        if self.x >= self.width:
            return
        if self.y < self.height:
            self.grid[self.height - 1 - self.y][self.x] = lookup(self.palette, index)
        self.x += 1

    def run(self, count, value):
        self.data += bytes((count, value))
        for i in range(count):
            if self.four_bit:
                self._paint(value >> 4 if i % 2 == 0 else value & 15)
            else:
                self._paint(value)
        return self

    def absolute(self, indices):
        if self.four_bit:
            packed = pack_indices(indices, 4)
        else:
            packed = bytes(indices)
        self.data += bytes((0, len(indices))) + packed + b"\0" * (len(packed) % 2)
        for index in indices:
            self._paint(index)
        return self

    def end_line(self):
        self.data += b"\0\0"
        self.x, self.y = 0, self.y + 1
        return self

    def end_bitmap(self):
        self.data += b"\0\1"
        return self

    def delta(self, right, up):
        self.data += bytes((0, 2, right, up))
        self.x += right
        self.y += up
        return self

    def rows(self):
        return self.grid

    def file(self, colours_used=0, header_size=INFO, height=None, data=None):
        bits = 4 if self.four_bit else 8
        compression = BI_RLE4 if self.four_bit else BI_RLE8
        stream = bytes(self.data if data is None else data)
        header = info_header(self.width, self.height if height is None else height, bits,
                             compression, size=header_size, colours_used=colours_used,
                             image_size=len(stream))
        return assemble(header, stream, colour_table(self.palette))


def rle8_mixed(palette):
    return (RunLength(7, 5, palette, False)
            .run(3, 1).absolute([2, 3, 4, 5]).end_line()        # even literal: no padding
            .absolute([6, 7, 8]).run(4, 9).end_line()           # odd literal: one pad byte
            .run(2, 10).delta(2, 1).run(3, 11).end_line()       # skips the rest of row 2
            .run(7, 12).end_bitmap())                           # full last row, no end of line


def rle4_mixed(palette):
    return (RunLength(9, 5, palette, True)
            .run(5, 0x12).absolute([3, 4, 5, 6]).end_line()     # odd run ends on a high nibble
            .absolute([7, 8, 9, 10, 11]).run(4, 0xCD).end_line()  # 3 bytes + pad
            .absolute([14, 15, 1]).delta(3, 0).run(3, 0x2F).end_line()  # 2 bytes, no pad
            .absolute([1, 2, 3, 4, 5, 6]).run(3, 0x77).end_line()  # 3 bytes + pad
            .run(9, 0xA5).end_line().end_bitmap())


def make_good():
    # Colour-table depths, both row orders; widths chosen so rows need padding
    # and 1-bit rows span more than one byte.
    indexed("info_1bit_11x5", 11, 5, 1)
    indexed("info_1bit_11x5_topdown", 11, 5, 1, top_down=True)
    indexed("info_1bit_33x2", 33, 2, 1)
    indexed("info_4bit_9x3", 9, 3, 4)
    indexed("info_4bit_9x3_topdown", 9, 3, 4, top_down=True)
    indexed("info_8bit_7x5", 7, 5, 8)
    indexed("info_8bit_7x5_topdown", 7, 5, 8, top_down=True)
    indexed("info_1bit_1x1", 1, 1, 1)
    # Short tables: indices past the last entry read black.
    indexed("info_8bit_6_colours_used", 7, 5, 8, colours_used=6, modulus=10)
    indexed("info_4bit_3_colours_used", 9, 3, 4, colours_used=3, modulus=16)
    # 8-bit headers announcing more than 256 colours: the first 256 are the
    # table, whether the file carries more or just those.
    indexed("info_8bit_300_colours_used", 7, 5, 8, colours_used=300)
    indexed("info_8bit_declares_300_colours_carries_256", 7, 5, 8, colours_used=300,
            table_colours=256)
    indexed("info_8bit_declares_4294967295_colours_carries_256", 7, 5, 8,
            colours_used=0xFFFFFFFF, table_colours=256)
    # Core headers: 3-byte entries and always a full table.
    indexed("core_1bit_11x5", 11, 5, 1, header_size=CORE)
    indexed("core_4bit_9x3", 9, 3, 4, header_size=CORE)
    indexed("core_8bit_7x5", 7, 5, 8, header_size=CORE)
    # Later headers with colour tables.
    indexed("v4_8bit_7x5", 7, 5, 8, header_size=V4)
    indexed("v5_4bit_9x3_topdown", 9, 3, 4, top_down=True, header_size=V5)
    indexed("v3_1bit_11x5", 11, 5, 1, header_size=V3)

    # A core file whose rows follow a 16-entry table, though 8 bits declare 256.
    palette = make_palette(16)
    grid = index_grid(7, 5, 20)
    header = core_header(7, 5, 8)
    add_good("core_8bit_table_cut_by_pixel_offset",
             assemble(header, store([bytes(row) for row in grid], False),
                      colour_table(palette, 3)),
             [[lookup(palette, i) for i in row] for row in grid])

    truecolour("info_24bit_5x3", 5, 3, 24)
    truecolour("info_24bit_5x3_topdown", 5, 3, 24, top_down=True)
    truecolour("info_24bit_7x5", 7, 5, 24)
    truecolour("info_24bit_1x1", 1, 1, 24)
    truecolour("info_24bit_with_ignored_table", 5, 3, 24, table_entries=3)
    # Tables of more than 256 entries in deeper files are skipped like any other.
    truecolour("info_24bit_with_ignored_300_entry_table", 5, 3, 24, table_entries=300)
    truecolour("info_32bit_with_ignored_300_entry_table", 5, 3, 32, table_entries=300)
    truecolour("info_24bit_declares_300_colours_without_table", 5, 3, 24, declared_colours=300)
    truecolour("info_24bit_gap_before_pixels", 5, 3, 24, gap=b"\xee" * 10)
    truecolour("info_24bit_last_row_unpadded", 7, 5, 24, drop_last_padding=True)
    truecolour("info_24bit_topdown_last_row_unpadded", 5, 3, 24, top_down=True,
               drop_last_padding=True)
    truecolour("info_32bit_5x3", 5, 3, 32)
    truecolour("info_32bit_5x3_topdown", 5, 3, 32, top_down=True)
    truecolour("info_32bit_1x1_topdown", 1, 1, 32, top_down=True)
    truecolour("v4_24bit_7x5", 7, 5, 24, header_size=V4)
    truecolour("v5_32bit_5x3_topdown", 5, 3, 32, top_down=True, header_size=V5)
    truecolour("v2_24bit_5x3", 5, 3, 24, header_size=V2)
    add_core_24bit()

    # 16 bits: plain 5-5-5 ignores the top bit.
    rgb555 = (0x7C00, 0x03E0, 0x001F)
    masked("info_16bit_rgb_5x3", 5, 3, 16, rgb555, BI_RGB, junk_bits=0x8000)
    masked("info_16bit_rgb_5x3_topdown", 5, 3, 16, rgb555, BI_RGB, top_down=True)
    masked("info_16bit_rgb_with_ignored_300_entry_table", 5, 3, 16, rgb555, BI_RGB,
           table_entries=300)
    masked("info_16bit_bitfields_565", 5, 3, 16, (0xF800, 0x07E0, 0x001F))
    masked("info_16bit_bitfields_555", 5, 3, 16, rgb555, junk_bits=0x8000)
    masked("info_16bit_bitfields_332_topdown", 5, 3, 16, (0xE0, 0x1C, 0x03), top_down=True,
           junk_bits=0xFF00)
    # One-bit red, a 10-bit green that keeps its top 8 bits, no blue at all.
    masked("info_16bit_bitfields_odd_widths", 7, 5, 16, (0x0001, 0x7FE0, 0x0000))
    masked("v2_16bit_bitfields_565", 5, 3, 16, (0xF800, 0x07E0, 0x001F), header_size=V2)
    masked("v5_16bit_bitfields_444", 5, 3, 16, (0x0F00, 0x00F0, 0x000F, 0xF000),
           header_size=V5, junk_bits=0xF000)
    # A colour-space header's masks only count for bitfield compression.
    masked("v4_16bit_rgb_ignores_header_masks", 5, 3, 16, (0xF800, 0x07E0, 0x001F), BI_RGB,
           header_size=V4, decoded_masks=rgb555)

    # 32 bits with masks: the plain layout, reordered bytes, wide and narrow channels.
    masked("info_32bit_bitfields_plain", 5, 3, 32, (0xFF0000, 0xFF00, 0xFF), junk_bits=0x5A000000)
    masked("info_32bit_bitfields_bgr", 5, 3, 32, (0xFF, 0xFF00, 0xFF0000))
    masked("info_32bit_bitfields_rgbx", 5, 3, 32, (0xFF000000, 0xFF0000, 0xFF00), junk_bits=0x77)
    masked("info_32bit_bitfields_10bit", 5, 3, 32, (0x3FF00000, 0xFFC00, 0x3FF),
           junk_bits=0xC0000000)
    masked("v3_32bit_bitfields_alpha", 5, 3, 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000),
           header_size=V3, junk_bits=0x80000000)
    masked("v4_32bit_bitfields_topdown", 5, 3, 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000),
           header_size=V4, top_down=True, junk_bits=0x11000000)
    masked("v5_32bit_bitfields_565_in_low_word", 5, 3, 32, (0xF800, 0x07E0, 0x001F),
           header_size=V5, junk_bits=0xABCD0000)

    # Run-length streams.
    palette = make_palette(256)
    stream = rle8_mixed(palette)
    add_good("rle8_7x5_runs_literals_delta", stream.file(), stream.rows())
    add_good("v5_rle8_7x5", stream.file(header_size=V5), stream.rows())
    stream = RunLength(7, 5, palette, False).run(7, 3).end_line().run(2, 4).end_bitmap()
    add_good("rle8_ends_early", stream.file(), stream.rows())
    stream = RunLength(5, 3, palette, False)
    for row in range(3):
        stream.run(5, row + 1).end_line()
    add_good("rle8_no_end_code_after_last_row", stream.file(), stream.rows())
    stream = RunLength(5, 3, palette, False).delta(5, 2).end_bitmap()
    add_good("rle8_delta_to_last_row_end", stream.file(), stream.rows())
    short_palette = make_palette(4)
    stream = (RunLength(5, 3, short_palette, False)
              .run(2, 3).run(3, 9).end_line().absolute([0, 7, 2, 200, 1]).end_bitmap())
    add_good("rle8_index_past_table", stream.file(colours_used=4), stream.rows())

    # Runs and literals reaching past the end of a row drop what lies past it;
    # some writers encode the padded row, so every row overruns.
    small_palette = make_palette(16)
    stream = RunLength(7, 5, small_palette, False).run(5, 1).run(3, 2).end_bitmap()
    add_good("rle8_run_past_row_end", stream.file(), stream.rows())
    stream = RunLength(7, 5, small_palette, False).run(4, 1).absolute([1, 2, 3, 4]).end_bitmap()
    add_good("rle8_literal_past_row_end", stream.file(), stream.rows())
    stream = (RunLength(5, 3, palette, False)
              .run(3, 1).run(5, 2).end_line()
              .absolute([3, 4, 5, 6, 7, 8, 9, 10]).end_line()
              .run(8, 11).run(2, 12).end_line().end_bitmap())
    add_good("rle8_runs_cover_padded_rows", stream.file(), stream.rows())
    stream = RunLength(9, 5, small_palette, True).run(10, 0x12).end_bitmap()
    add_good("rle4_run_past_row_end", stream.file(), stream.rows())
    stream = (RunLength(9, 5, small_palette, True)
              .run(5, 0x11).absolute([1, 2, 3, 4, 5]).end_bitmap())
    add_good("rle4_literal_past_row_end", stream.file(), stream.rows())
    stream = (RunLength(5, 3, small_palette, True)
              .run(8, 0x12).end_line()
              .absolute([1, 2, 3, 4, 5, 6, 7, 8]).end_line()
              .run(6, 0x34).run(2, 0x56).end_line().end_bitmap())
    add_good("rle4_runs_cover_padded_rows", stream.file(), stream.rows())

    palette = make_palette(16)
    stream = rle4_mixed(palette)
    add_good("rle4_9x5_runs_literals_delta", stream.file(), stream.rows())
    stream = RunLength(5, 3, palette, True).run(3, 0x9E).delta(1, 1).run(1, 0x40).end_bitmap()
    add_good("rle4_ends_early", stream.file(), stream.rows())


def add_core_24bit():
    grid = colour_grid(5, 3)
    rows = [b"".join(bytes(c) for c in row) for row in grid]
    add_good("core_24bit_5x3", assemble(core_header(5, 3, 24), store(rows, False)), grid)


# --- malformed files ----------------------------------------------------------

malformed_files = {}


def add_bad(name, data):
    malformed_files[name] = bytes(data)


def patch(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return bytes(data)


# Offsets of info header fields within the file.
WIDTH_AT, HEIGHT_AT, PLANES_AT, BITS_AT, COMPRESSION_AT, COLOURS_USED_AT = 18, 22, 26, 28, 30, 46


def plain_24bit(width=5, height=3):
    rows = [b"".join(bytes(c) for c in row) for row in colour_grid(width, height)]
    return assemble(info_header(width, height, 24), store(rows, False))


def plain_8bit(width=7, height=5, colours_used=0):
    grid = index_grid(width, height, 256)
    header = info_header(width, height, 8, colours_used=colours_used)
    return assemble(header, store([bytes(r) for r in grid], False),
                    colour_table(make_palette(256)))


def rle8_file(build, width=7, height=5, **kwargs):
    stream = build(RunLength(width, height, make_palette(16), False))
    return stream.file(**kwargs)


def rle4_file(build, width=9, height=5, **kwargs):
    stream = build(RunLength(width, height, make_palette(16), True))
    return stream.file(**kwargs)


def make_malformed():
    good24 = plain_24bit()
    good8 = plain_8bit()

    add_bad("empty", b"")
    add_bad("one_byte", b"B")
    add_bad("signature_only", b"BM")
    add_bad("truncated_in_file_header", good24[:10])
    add_bad("truncated_after_file_header", good24[:14])
    add_bad("truncated_in_info_header", good24[:14 + 20])
    add_bad("truncated_in_colour_table", good8[:14 + 40 + 100])
    add_bad("truncated_in_rows", good24[:len(good24) - 20])
    add_bad("truncated_last_pixel_byte", good24[:len(good24) - 2])  # padding and one more
    add_bad("truncated_in_v5_header", truecolour_bytes(V5)[:14 + 80])
    masks_file = assemble(info_header(5, 3, 16, BI_BITFIELDS), b"\0" * 36,
                          masks_after_header=struct.pack("<III", 0xF800, 0x07E0, 0x001F))
    add_bad("truncated_in_masks", masks_file[:14 + 40 + 6])
    add_bad("pixels_missing_after_masks", masks_file[:14 + 40 + 12])

    add_bad("signature_BA", b"BA" + good24[2:])
    add_bad("signature_lowercase", b"bm" + good24[2:])
    add_bad("width_zero", patch(good24, WIDTH_AT, "<i", 0))
    add_bad("width_negative", patch(good24, WIDTH_AT, "<i", -5))
    add_bad("height_zero", patch(good24, HEIGHT_AT, "<i", 0))
    add_bad("height_most_negative", patch(good24, HEIGHT_AT, "<i", -2**31))
    add_bad("width_100000_height_100000",
            patch(patch(good24, WIDTH_AT, "<i", 100000), HEIGHT_AT, "<i", 100000))
    add_bad("width_height_product_overflows_32_bits",
            patch(patch(good24, WIDTH_AT, "<i", 65536), HEIGHT_AT, "<i", 65537))
    add_bad("width_32769", patch(good24, WIDTH_AT, "<i", 32769))
    add_bad("height_minus_32769", patch(good24, HEIGHT_AT, "<i", -32769))
    add_bad("largest_sides_without_rows",
            patch(patch(good24, WIDTH_AT, "<i", 32768), HEIGHT_AT, "<i", 32768))
    add_bad("rows_past_end", patch(good24, HEIGHT_AT, "<i", 4))
    add_bad("core_width_zero", core_bytes(width=0))
    add_bad("core_height_zero", core_bytes(height=0))
    add_bad("core_width_65535", core_bytes(width=65535))
    add_bad("core_16bit", core_bytes(bits=16))
    add_bad("core_32bit", core_bytes(bits=32))

    add_bad("colour_table_17_entries_for_4bit",
            patch(patch(good8, BITS_AT, "<H", 4), COLOURS_USED_AT, "<I", 17))
    add_bad("colour_table_3_entries_for_1bit",
            patch(patch(good8, BITS_AT, "<H", 1), COLOURS_USED_AT, "<I", 3))
    add_bad("pixel_offset_past_end", patch(good24, 10, "<I", len(good24) + 1))
    add_bad("pixel_offset_max", patch(good24, 10, "<I", 0xFFFFFFFF))
    add_bad("pixel_offset_inside_header", patch(good24, 10, "<I", 30))
    add_bad("pixel_offset_inside_masks", patch(masks_file, 10, "<I", 14 + 40 + 4))

    for size in (0, 4, 11, 41, 64, 100, 0xFFFFFFFF):
        add_bad(f"header_size_{size}", patch(good24, 14, "<I", size))
    add_bad("planes_0", patch(good24, PLANES_AT, "<H", 0))
    add_bad("planes_2", patch(good24, PLANES_AT, "<H", 2))
    for bits in (0, 2, 7, 64):
        add_bad(f"bits_{bits}", patch(good24, BITS_AT, "<H", bits))
    add_bad("rle8_with_24bit", patch(good24, COMPRESSION_AT, "<I", BI_RLE8))
    add_bad("rle8_with_4bit",
            patch(rle8_file(lambda s: s.run(7, 1).end_bitmap()), BITS_AT, "<H", 4))
    add_bad("rle4_with_8bit",
            patch(rle4_file(lambda s: s.run(9, 1).end_bitmap()), BITS_AT, "<H", 8))
    add_bad("bitfields_with_24bit", patch(good24, COMPRESSION_AT, "<I", BI_BITFIELDS))
    add_bad("bitfields_with_8bit", patch(good8, COMPRESSION_AT, "<I", BI_BITFIELDS))
    for code in (4, 5, 6, 99):
        add_bad(f"compression_{code}", patch(good24, COMPRESSION_AT, "<I", code))
    add_bad("bitfields_gapped_mask",
            assemble(info_header(5, 3, 16, BI_BITFIELDS), b"\0" * 36,
                     masks_after_header=struct.pack("<III", 0xF0F0, 0x0F00, 0x000F)))
    add_bad("v4_bitfields_gapped_mask",
            assemble(info_header(5, 3, 32, BI_BITFIELDS, V4, masks=(0xFF0000, 0xFF01, 0xFE, 0)),
                     b"\0" * 60))

    add_bad("rle8_topdown", rle8_file(lambda s: s.run(7, 1).end_bitmap(), height=-5))
    add_bad("rle4_topdown", rle4_file(lambda s: s.run(9, 1).end_bitmap(), height=-5))
    add_bad("rle8_empty_stream", rle8_file(lambda s: s))
    add_bad("rle8_one_byte_stream", rle8_file(lambda s: s, data=b"\x03"))
    add_bad("rle8_stops_mid_image", rle8_file(lambda s: s.run(7, 1).end_line().run(3, 2)))
    add_bad("rle8_literal_cut_short", rle8_file(lambda s: s, data=b"\x00\x05\x01\x02"))
    # A literal past the row's end still needs all its bytes.
    add_bad("rle8_literal_past_row_end_cut_short",
            rle8_file(lambda s: s, data=b"\x00\x0a\x01\x02\x03\x04\x05\x06\x07\x08"))
    add_bad("rle8_delta_cut_short", rle8_file(lambda s: s, data=b"\x02\x01\x00\x02\x01"))
    add_bad("rle8_delta_past_top", rle8_file(lambda s: s.delta(0, 5).run(1, 1).end_bitmap()))
    add_bad("rle8_delta_past_right", rle8_file(lambda s: s.delta(8, 0).end_bitmap()))
    add_bad("rle8_delta_after_last_row", rle8_file(
        lambda s: s.delta(0, 4).end_line().delta(0, 0).end_bitmap()))
    add_bad("rle8_run_after_last_row", rle8_file(
        lambda s: s.end_line().end_line().end_line().end_line().end_line().run(1, 1)))
    add_bad("rle8_end_of_line_past_top", rle8_file(
        lambda s: s.delta(0, 4).end_line().end_line().end_bitmap()))
    add_bad("rle4_literal_cut_short", rle4_file(lambda s: s, data=b"\x00\x07\x12\x34"))
    add_bad("rle4_literal_past_row_end_cut_short",
            rle4_file(lambda s: s, data=b"\x00\x0c\x12\x34\x56\x78"))
    # Overrunning a row is allowed; writing above the image is not.
    add_bad("rle8_run_past_row_end_above_image", rle8_file(
        lambda s: s.delta(0, 4).run(9, 1).end_line().run(1, 1).end_bitmap()))
    # Legal streams may be two bytes long, so the area is capped as well as the sides.
    add_bad("rle8_area_too_large", rle8_file(lambda s: s.end_bitmap(), width=32768,
                                             height=32768))


def truecolour_bytes(header_size):
    rows = [b"".join(bytes(c) for c in row) for row in colour_grid(5, 3)]
    return assemble(info_header(5, 3, 24, size=header_size), store(rows, False))


def core_bytes(width=5, height=3, bits=24):
    # Rows for at most 5 pixels, so an oversized width stays a tiny file.
    row_bytes = pad_row(b"\x40" * ((min(max(width, 1), 5) * bits + 7) // 8))
    table = colour_table(make_palette(1 << bits), 3) if bits <= 8 else b""
    return assemble(core_header(width, height, bits), row_bytes * max(height, 1), table)


# --- output -------------------------------------------------------------------


def write_directory(directory, files, suffix_texts):
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        if old.suffix in (".bmp", ".expected"):
            old.unlink()
    for name in sorted(files):
        value = files[name]
        data = value[0] if suffix_texts else value
        (directory / f"{name}.bmp").write_bytes(data)
        if suffix_texts:
            (directory / f"{name}.expected").write_text(value[1], newline="\n")


def main():
    make_good()
    make_malformed()
    clash = set(good_files) & set(malformed_files)
    assert not clash, clash
    write_directory(GOOD, good_files, True)
    write_directory(MALFORMED, malformed_files, False)
    total = sum(len(d) for d, _ in good_files.values()) + sum(map(len, malformed_files.values()))
    print(f"{len(good_files)} good, {len(malformed_files)} malformed, {total} bytes")


if __name__ == "__main__":
    main()
