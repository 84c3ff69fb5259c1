#include "bitmap/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "bitmap/dib_records.h"
#include "core/dib_stride.h"
#include "core/failure.h"
#include "core/little_endian.h"
#include "core/size_caps.h"

namespace yunfan {
namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;

constexpr uint32_t kMaxColourTableEntries = 256;

// Records why the file is refused, in words a user can act on; the caller
// then gives up with false or std::nullopt.
bool Refuse(std::string_view reason) {
  RecordFailure("BMP", reason);
  return false;
}

std::nullopt_t NoneBecause(std::string_view reason) {
  Refuse(reason);
  return std::nullopt;
}

// Reads little-endian values (core/little_endian.h) without ever leaving its
// bytes. Callers check has() before reading; a read that would overrun anyway
// yields 0, moves to the end and marks the reader failed, so a forgotten check
// costs a refusal instead of an out-of-bounds read.
class LittleEndianReader {
 public:
  explicit LittleEndianReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool has(std::size_t count) const { return count <= remaining(); }
  bool failed() const { return failed_; }

  bool seek(std::size_t position) {
    if (position > bytes_.size()) return fail();
    position_ = position;
    return true;
  }
  bool skip(std::size_t count) {
    if (!has(count)) return fail();
    position_ += count;
    return true;
  }

  uint8_t u8() { return static_cast<uint8_t>(readLittleEndian(1)); }
  uint16_t u16() { return static_cast<uint16_t>(readLittleEndian(2)); }
  uint32_t u32() { return readLittleEndian(4); }
  int32_t i32() { return static_cast<int32_t>(readLittleEndian(4)); }

  // The next `count` bytes, or an empty span if fewer remain.
  std::span<const uint8_t> bytes(std::size_t count) {
    if (!has(count)) {
      fail();
      return {};
    }
    std::span<const uint8_t> result = bytes_.subspan(position_, count);
    position_ += count;
    return result;
  }

 private:
  bool fail() {
    failed_ = true;
    position_ = bytes_.size();
    return false;
  }

  uint32_t readLittleEndian(std::size_t size) {
    if (!has(size)) {
      fail();
      return 0;
    }
    const uint8_t* at = bytes_.data() + position_;
    position_ += size;
    return size == 1 ? at[0] : size == 2 ? ReadLe16(at) : ReadLe32(at);
  }

  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// Everything the headers say about where the pixels are and how to read them.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;  // always positive; topDown keeps the sign
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = kCompressionRgb;
  bool coreHeader = false;
  uint32_t colourCount = 0;         // entries the colour table declares
  std::size_t colourTableAt = 0;    // file offset of the first entry
  std::size_t pixelsAt = 0;         // file offset of the first pixel row
  std::array<uint32_t, 3> masks{};  // red, green, blue; only for 16 and 32 bits
};

struct RawHeader {
  int64_t width = 0;
  int64_t height = 0;
  uint16_t planes = 0;
  uint16_t bits = 0;
  uint32_t compression = kCompressionRgb;
  uint32_t coloursUsed = 0;
  bool coreHeader = false;
  bool hasMasks = false;
  std::array<uint32_t, 3> masks{};
};

bool IsKnownInfoHeaderSize(uint32_t size) {
  return size == kInfoHeaderSize || size == kV2HeaderSize || size == kV3HeaderSize ||
         size == kV4HeaderSize || size == kV5HeaderSize;
}

// The core header stores unsigned 16-bit sides, so its rows are always
// bottom-up, and it knows neither compression nor masks.
RawHeader ReadCoreHeader(LittleEndianReader& reader) {
  RawHeader header;
  header.coreHeader = true;
  header.width = reader.u16();
  header.height = reader.u16();
  header.planes = reader.u16();
  header.bits = reader.u16();
  return header;
}

// Reads the 40-byte fields shared by every later header, and the masks the
// larger headers carry inside themselves. `headerSize` bytes must be present.
RawHeader ReadInfoHeader(LittleEndianReader& reader, uint32_t headerSize) {
  RawHeader header;
  header.width = reader.i32();
  header.height = reader.i32();
  header.planes = reader.u16();
  header.bits = reader.u16();
  header.compression = reader.u32();
  reader.skip(12);  // image size and resolution: not needed to decode
  header.coloursUsed = reader.u32();
  reader.skip(4);  // important colours
  if (headerSize >= kV2HeaderSize) {
    header.hasMasks = true;
    for (uint32_t& mask : header.masks) mask = reader.u32();
  }
  return header;
}

bool IsSupportedFormat(uint16_t bits, uint32_t compression, bool coreHeader) {
  if (coreHeader) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
  switch (compression) {
    case kCompressionRgb:
      return IsAcceptedBitsPerPixel(bits);
    case kCompressionBitfields:
      return bits == 16 || bits == 32;
    case kCompressionRle8:
      return bits == 8;
    case kCompressionRle4:
      return bits == 4;
    default:
      return false;
  }
}

bool IsRunLength(uint32_t compression) {
  return compression == kCompressionRle8 || compression == kCompressionRle4;
}

// The caps of core/size_caps.h, before anything is allocated.
bool HasAcceptableSize(const RawHeader& header) {
  const int64_t height = header.height < 0 ? -header.height : header.height;
  if (header.width <= 0) return Refuse("the width is not positive");
  if (height == 0) return Refuse("the height is 0");
  if (header.width > kMaxPictureSide || height > kMaxPictureSide)
    return Refuse(std::to_string(header.width) + " x " + std::to_string(height) +
                  " pixels is wider or higher than " + std::to_string(kMaxPictureSide));
  if (!IsDecodableSize(header.width, height))
    return Refuse(std::to_string(header.width) + " x " + std::to_string(height) +
                  " pixels is more than " + std::to_string(kMaxPicturePixels));
  return true;
}

// Colour-table entries the file declares: the used count of an info header
// (0 meaning the full 2^bits), always the full table for a core header. Deeper
// images may carry a table of any size; it is never read, since the pixel
// offset says where the rows begin. Writers announce 8-bit tables of more than
// 256 entries, of which an index can name only the first 256: those are the
// table. Empty if the count is invalid.
std::optional<uint32_t> DeclaredColourCount(const RawHeader& header) {
  const uint32_t fullTable = header.bits <= 8 ? 1u << header.bits : 0;
  if (header.coreHeader) return fullTable;
  if (header.bits > 8) return 0;
  if (header.coloursUsed == 0) return fullTable;
  if (header.bits == 8) return std::min(header.coloursUsed, fullTable);
  if (header.coloursUsed > fullTable)
    return NoneBecause("the colour table declares " + std::to_string(header.coloursUsed) +
                       " entries, more than a " + std::to_string(header.bits) +
                       "-bit index can name (" + std::to_string(fullTable) + ")");
  return header.coloursUsed;
}

std::array<uint32_t, 3> DefaultMasks(uint16_t bits) {
  if (bits == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

// Reads whichever header follows the file header, and the masks that a
// 40-byte header keeps in the three words after itself.
std::optional<RawHeader> ReadBitmapHeader(LittleEndianReader& reader) {
  constexpr std::string_view kCutShort = "the file ends inside the bitmap header";
  if (!reader.has(4)) return NoneBecause(kCutShort);
  const uint32_t headerSize = reader.u32();
  if (headerSize != kCoreHeaderSize && !IsKnownInfoHeaderSize(headerSize))
    return NoneBecause("the bitmap header's size, " + std::to_string(headerSize) +
                       ", is none of 12, 40, 52, 56, 108 and 124");
  if (!reader.has(headerSize - 4)) return NoneBecause(kCutShort);
  const std::size_t headerEnd = reader.position() + (headerSize - 4);
  RawHeader header =
      headerSize == kCoreHeaderSize ? ReadCoreHeader(reader) : ReadInfoHeader(reader, headerSize);
  reader.seek(headerEnd);
  if (header.compression == kCompressionBitfields && !header.hasMasks) {
    if (!reader.has(12)) return NoneBecause("the file ends inside the colour masks");
    for (uint32_t& mask : header.masks) mask = reader.u32();
  }
  return header;
}

bool IsDecodable(const RawHeader& header) {
  if (header.planes != 1)
    return Refuse("the header gives " + std::to_string(header.planes) + " planes, not 1");
  if (!HasAcceptableSize(header)) return false;
  if (!IsSupportedFormat(header.bits, header.compression, header.coreHeader))
    return Refuse(std::to_string(header.bits) + " bits per pixel with compression " +
                  std::to_string(header.compression) + " is not a kind of BMP that is decoded");
  // Run-length streams only ever move upwards from the bottom row.
  if (header.height < 0 && IsRunLength(header.compression))
    return Refuse("the run-length rows are stored top-down");
  return true;
}

std::optional<BmpLayout> ReadLayout(std::span<const uint8_t> file) {
  LittleEndianReader reader(file);
  if (!reader.has(kFileHeaderSize))
    return NoneBecause("the file is shorter than a BMP file header");
  if (reader.u8() != 'B' || reader.u8() != 'M')
    return NoneBecause("the file does not begin with \"BM\"");
  reader.skip(8);  // file size and reserved words: often wrong in the wild
  const uint32_t pixelsAt = reader.u32();

  const std::optional<RawHeader> header = ReadBitmapHeader(reader);
  if (!header || !IsDecodable(*header)) return std::nullopt;
  const std::optional<uint32_t> colourCount = DeclaredColourCount(*header);
  if (!colourCount) return std::nullopt;
  if (reader.failed()) return NoneBecause("the file ends inside the bitmap header");
  // Rows that overlap the headers are nonsense rather than a quirk to allow.
  if (pixelsAt < reader.position()) return NoneBecause("the pixel rows start inside the headers");
  if (pixelsAt > file.size()) return NoneBecause("the pixel rows start past the end of the file");

  BmpLayout layout;
  layout.width = static_cast<int32_t>(header->width);
  layout.height = static_cast<int32_t>(header->height < 0 ? -header->height : header->height);
  layout.topDown = header->height < 0;
  layout.bits = header->bits;
  layout.compression = header->compression;
  layout.coreHeader = header->coreHeader;
  layout.colourCount = *colourCount;
  layout.colourTableAt = reader.position();
  layout.pixelsAt = pixelsAt;
  // Masks inside a larger header count only when the compression asks for them.
  layout.masks =
      header->compression == kCompressionBitfields ? header->masks : DefaultMasks(header->bits);
  return layout;
}

// Colour-table entries as output pixels (blue, green, red, 0). Entries the
// file does not hold stay black, which is how an out-of-range index reads.
using ColourTable = std::array<std::array<uint8_t, 4>, kMaxColourTableEntries>;

// Reads the entries that lie between the headers and the pixel rows. Some
// writers store a shorter table than they declare and place the rows right
// after it, so the rows' offset bounds the table rather than the count.
ColourTable ReadColourTable(std::span<const uint8_t> file, const BmpLayout& layout) {
  ColourTable table{};
  if (layout.bits > 8) return table;
  const std::size_t entrySize = layout.coreHeader ? 3 : 4;
  const std::size_t room = (layout.pixelsAt - layout.colourTableAt) / entrySize;
  const std::size_t count = std::min<std::size_t>(layout.colourCount, room);
  LittleEndianReader reader(file.subspan(layout.colourTableAt, count * entrySize));
  for (std::size_t i = 0; i < count; ++i) {
    std::span<const uint8_t> entry = reader.bytes(entrySize);
    table[i] = {entry[0], entry[1], entry[2], 0};
  }
  return table;
}

// Turns one bitfield channel into 8 bits. Narrow channels repeat their bits
// downwards so that full scale stays full scale (5 bits of ones give 255);
// wider channels keep their top 8 bits; an empty mask reads as 0.
class ChannelMask {
 public:
  // Empty if the mask's bits are not one contiguous run.
  static std::optional<ChannelMask> From(uint32_t mask) {
    ChannelMask channel;
    if (mask == 0) return channel;
    const int lowest = std::countr_zero(mask);
    const uint32_t run = mask >> lowest;
    if ((run & (run + 1)) != 0) return std::nullopt;
    const int width = std::popcount(run);
    const int kept = width > 8 ? 8 : width;
    channel.shift_ = lowest + (width - kept);
    channel.valueMask_ = (1u << kept) - 1;
    for (uint32_t value = 0; value <= channel.valueMask_; ++value) {
      channel.expanded_[value] = ReplicateBits(value, kept);
    }
    return channel;
  }

  uint8_t operator()(uint32_t pixel) const { return expanded_[(pixel >> shift_) & valueMask_]; }

 private:
  static uint8_t ReplicateBits(uint32_t value, int width) {
    uint32_t result = 0;
    int filled = 0;
    while (filled < 8) {
      result = (result << width) | value;
      filled += width;
    }
    return static_cast<uint8_t>(result >> (filled - 8));
  }

  int shift_ = 0;
  uint32_t valueMask_ = 0;
  std::array<uint8_t, 256> expanded_{};
};

struct ChannelMasks {
  ChannelMask red;
  ChannelMask green;
  ChannelMask blue;
  bool plain32 = false;  // red, green and blue each own one whole byte in order
};

// Only 16 and 32 bits use masks, and the plain 32-bit layout is copied
// without per-channel lookups, so the tables are built only where they are
// read; a small picture would otherwise spend most of its time filling them.
std::optional<ChannelMasks> MakeChannelMasks(const BmpLayout& layout) {
  ChannelMasks channels;
  if (layout.bits != 16 && layout.bits != 32) return channels;
  if (layout.bits == 32 && layout.masks == DefaultMasks(32)) {
    channels.plain32 = true;
    return channels;
  }
  std::optional<ChannelMask> red = ChannelMask::From(layout.masks[0]);
  std::optional<ChannelMask> green = ChannelMask::From(layout.masks[1]);
  std::optional<ChannelMask> blue = ChannelMask::From(layout.masks[2]);
  if (!red || !green || !blue) return NoneBecause("a colour mask's bits are not one run");
  return ChannelMasks{*red, *green, *blue, false};
}

void PutColour(std::span<uint8_t> out, std::size_t x, const std::array<uint8_t, 4>& colour) {
  std::memcpy(out.data() + 4 * x, colour.data(), 4);
}

template <int Bits>
void ConvertIndexedRow(std::span<const uint8_t> in, std::span<uint8_t> out,
                       const ColourTable& table) {
  constexpr std::size_t kPerByte = 8 / Bits;
  constexpr uint32_t kIndexMask = (1u << Bits) - 1;
  const std::size_t width = out.size() / 4;
  for (std::size_t x = 0; x < width; ++x) {
    const int shift = static_cast<int>(8 - Bits * (x % kPerByte + 1));
    const uint32_t index = (in[x / kPerByte] >> shift) & kIndexMask;
    PutColour(out, x, table[index]);
  }
}

void ConvertMaskedRow16(std::span<const uint8_t> in, std::span<uint8_t> out,
                        const ChannelMasks& masks) {
  const std::size_t width = out.size() / 4;
  for (std::size_t x = 0; x < width; ++x) {
    const uint32_t pixel = in[2 * x] | static_cast<uint32_t>(in[2 * x + 1]) << 8;
    PutColour(out, x, {masks.blue(pixel), masks.green(pixel), masks.red(pixel), 0});
  }
}

void ConvertMaskedRow32(std::span<const uint8_t> in, std::span<uint8_t> out,
                        const ChannelMasks& masks) {
  const std::size_t width = out.size() / 4;
  for (std::size_t x = 0; x < width; ++x) {
    const uint32_t pixel = in[4 * x] | static_cast<uint32_t>(in[4 * x + 1]) << 8 |
                           static_cast<uint32_t>(in[4 * x + 2]) << 16 |
                           static_cast<uint32_t>(in[4 * x + 3]) << 24;
    PutColour(out, x, {masks.blue(pixel), masks.green(pixel), masks.red(pixel), 0});
  }
}

// A pixel's colour bytes within a 32-bit word loaded straight from memory;
// the fourth byte is the unused one whichever way the host orders words.
constexpr uint32_t kColourBytesOfWord =
    std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

uint32_t LoadWord(std::span<const uint8_t> bytes, std::size_t at) {
  uint32_t word;
  std::memcpy(&word, bytes.subspan(at, 4).data(), 4);
  return word;
}

void StoreWord(std::span<uint8_t> bytes, std::size_t at, uint32_t word) {
  std::memcpy(bytes.subspan(at, 4).data(), &word, 4);
}

// The two depths every capture and button picture comes in: one word load,
// mask and store a pixel, which measured two to three times faster than
// copying single bytes.
void ConvertRow24(std::span<const uint8_t> in, std::span<uint8_t> out) {
  const std::size_t width = out.size() / 4;
  if (width == 0) return;
  // The word read for a pixel takes the next pixel's first byte too, so the
  // last pixel of the row, which has no successor, is copied bytewise.
  for (std::size_t x = 0; x + 1 < width; ++x) {
    StoreWord(out, 4 * x, LoadWord(in, 3 * x) & kColourBytesOfWord);
  }
  const std::size_t last = width - 1;
  PutColour(out, last, {in[3 * last], in[3 * last + 1], in[3 * last + 2], 0});
}

void ConvertRow32(std::span<const uint8_t> in, std::span<uint8_t> out) {
  const std::size_t width = out.size() / 4;
  for (std::size_t x = 0; x < width; ++x) {
    StoreWord(out, 4 * x, LoadWord(in, 4 * x) & kColourBytesOfWord);
  }
}

// Where the pixels go: rows with row 0 at the bottom of the picture, either
// at 32 bits or, for a colour-table picture, at the file's own depth, in which
// case the indices are kept as they are.
struct PixelDecoder {
  const BmpLayout& layout;
  const ColourTable& table;
  const ChannelMasks& masks;

  void convertRow(std::span<const uint8_t> in, std::span<uint8_t> out, uint16_t outBits) const {
    if (outBits == layout.bits && outBits <= 8) {
      std::copy_n(in.begin(), out.size(), out.begin());
      return;
    }
    switch (layout.bits) {
      case 1:
        return ConvertIndexedRow<1>(in, out, table);
      case 4:
        return ConvertIndexedRow<4>(in, out, table);
      case 8:
        return ConvertIndexedRow<8>(in, out, table);
      case 16:
        return ConvertMaskedRow16(in, out, masks);
      case 24:
        return ConvertRow24(in, out);
      case 32:
        return masks.plain32 ? ConvertRow32(in, out) : ConvertMaskedRow32(in, out, masks);
    }
  }
};

uint64_t RowBytes(int64_t width, int64_t bits) {
  return static_cast<uint64_t>(width * bits + 7) / 8;
}

// Picture row `fromBottom` of the target, the bytes its pixels take.
std::span<uint8_t> TargetRow(const PixelRows& target, int32_t fromBottom) {
  return {target.row(fromBottom), static_cast<std::size_t>(RowBytes(target.width, target.bits))};
}

// Rows are padded to 4 bytes; the last stored row may lack its padding, as
// some writers end the file right after the last pixel.
bool RowsArePresent(std::span<const uint8_t> file, const BmpLayout& layout) {
  const uint64_t stride = static_cast<uint64_t>(DibRowStride(layout.width, layout.bits));
  const uint64_t needed =
      stride * static_cast<uint64_t>(layout.height - 1) + RowBytes(layout.width, layout.bits);
  return needed <= file.size() - layout.pixelsAt ||
         Refuse("the pixel rows end past the end of the file");
}

bool PaintUncompressed(std::span<const uint8_t> file, const BmpLayout& layout,
                       const PixelDecoder& decoder, const PixelRows& target) {
  const uint64_t stride = static_cast<uint64_t>(DibRowStride(layout.width, layout.bits));
  const uint64_t rowBytes = RowBytes(layout.width, layout.bits);
  LittleEndianReader reader(file);
  for (int32_t stored = 0; stored < layout.height; ++stored) {
    reader.seek(layout.pixelsAt + stride * static_cast<uint64_t>(stored));
    std::span<const uint8_t> in = reader.bytes(rowBytes);
    if (reader.failed()) return Refuse("the pixel rows end past the end of the file");
    const int32_t fromBottom = layout.topDown ? layout.height - 1 - stored : stored;
    decoder.convertRow(in, TargetRow(target, fromBottom), target.bits);
  }
  return true;
}

// Where a run-length stream writes next. The stream starts at the bottom row
// and may only move right within a row and upwards. Runs and literals may
// reach past the end of their row, as writers that encode the padded row
// make them: what lies past the end is dropped, and the cursor stays there.
// The target's rows hold 32-bit colours, or the stream's own indices at its
// own depth (8 or 4 bits).
class RunLengthCanvas {
 public:
  RunLengthCanvas(const PixelRows& rows, const ColourTable& table) : rows_(rows), table_(table) {}

  bool onImage() const { return line_ < height(); }
  // Callers check onImage() first.
  void put(uint32_t index) {
    if (column_ >= width()) return;
    uint8_t* row = rows_.row(static_cast<int32_t>(line_));
    switch (rows_.bits) {
      case 8:
        row[column_] = static_cast<uint8_t>(index);
        break;
      case 4: {
        uint8_t& pair = row[column_ / 2];
        pair = column_ % 2 == 0 ? static_cast<uint8_t>((pair & 0x0F) | index << 4)
                                : static_cast<uint8_t>((pair & 0xF0) | index);
        break;
      }
      default:
        std::memcpy(row + 4 * std::size_t{column_}, table_[index].data(), 4);
    }
    ++column_;
  }
  bool endLine() {
    column_ = 0;
    ++line_;
    return line_ <= height();
  }
  bool move(uint32_t right, uint32_t up) {
    column_ += right;
    line_ += up;
    return line_ < height() && column_ <= width();
  }
  bool complete() const { return line_ >= height(); }

 private:
  uint32_t width() const { return static_cast<uint32_t>(rows_.width); }
  uint32_t height() const { return static_cast<uint32_t>(rows_.height); }

  PixelRows rows_;
  const ColourTable& table_;
  uint32_t column_ = 0;
  uint32_t line_ = 0;
};

// An encoded run repeats one byte: 8-bit streams repeat the index, 4-bit
// streams alternate its two halves.
bool PaintRun(RunLengthCanvas& canvas, uint32_t count, uint8_t value, bool fourBit) {
  if (!canvas.onImage()) return Refuse("an RLE run goes past the last row");
  for (uint32_t i = 0; i < count; ++i) {
    if (!fourBit) {
      canvas.put(value);
    } else {
      canvas.put(i % 2 == 0 ? value >> 4 : value & 0x0F);
    }
  }
  return true;
}

// A literal stretch of `count` indices, padded to a whole number of 16-bit
// words.
bool PaintAbsolute(LittleEndianReader& reader, RunLengthCanvas& canvas, uint32_t count,
                   bool fourBit) {
  if (!canvas.onImage()) return Refuse("an RLE literal run goes past the last row");
  const std::size_t size = fourBit ? (count + 1) / 2 : count;
  std::span<const uint8_t> indices = reader.bytes(size);
  if (reader.failed()) return Refuse("the RLE data ends inside a literal run");
  for (uint32_t i = 0; i < count; ++i) {
    if (!fourBit) {
      canvas.put(indices[i]);
    } else {
      const uint8_t pair = indices[i / 2];
      canvas.put(i % 2 == 0 ? pair >> 4 : pair & 0x0F);
    }
  }
  if (size % 2 == 1 && reader.has(1)) reader.skip(1);
  return true;
}

enum : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// Every pass consumes at least two bytes, so the loop ends with the data.
// Data that stops before an end-of-bitmap code is accepted only once every
// row has been finished.
bool PaintRunLengthStream(LittleEndianReader& reader, RunLengthCanvas& canvas, bool fourBit) {
  while (reader.has(2)) {
    const uint8_t count = reader.u8();
    const uint8_t value = reader.u8();
    if (count > 0) {
      if (!PaintRun(canvas, count, value, fourBit)) return false;
      continue;
    }
    switch (value) {
      case kEndOfLine:
        if (!canvas.endLine()) return Refuse("an RLE end of line goes past the last row");
        break;
      case kEndOfBitmap:
        return true;
      case kDelta: {
        if (!reader.has(2)) return Refuse("the RLE data ends inside a delta");
        const uint8_t right = reader.u8();
        const uint8_t up = reader.u8();
        if (!canvas.move(right, up))
          return Refuse("an RLE delta moves past the last row or the end of a row");
        break;
      }
      default:
        if (!PaintAbsolute(reader, canvas, value, fourBit)) return false;
    }
  }
  return canvas.complete() || Refuse("the RLE data ends before the last row");
}

// Everything about a file that is checked before its pixels are allocated.
struct DecodingPlan {
  BmpLayout layout;
  ColourTable table;
  ChannelMasks masks;
};

std::optional<DecodingPlan> PlanDecoding(std::span<const uint8_t> file) {
  const std::optional<BmpLayout> layout = ReadLayout(file);
  if (!layout) return std::nullopt;
  const ColourTable table = ReadColourTable(file, *layout);
  if (IsRunLength(layout->compression)) return DecodingPlan{*layout, table, {}};
  const std::optional<ChannelMasks> masks = MakeChannelMasks(*layout);
  if (!masks || !RowsArePresent(file, *layout)) return std::nullopt;
  return DecodingPlan{*layout, table, *masks};
}

// Fills `target` (the picture's size; 32 bits, or the file's own depth for a
// colour-table picture), which starts zeroed.
bool Paint(std::span<const uint8_t> file, const DecodingPlan& plan, const PixelRows& target) {
  const BmpLayout& layout = plan.layout;
  if (!IsRunLength(layout.compression))
    return PaintUncompressed(file, layout, PixelDecoder{layout, plan.table, plan.masks}, target);
  RunLengthCanvas canvas(target, plan.table);
  LittleEndianReader reader(file.subspan(layout.pixelsAt));
  return PaintRunLengthStream(reader, canvas, layout.compression == kCompressionRle4);
}

// The index whose table colour is black, which the pixels a run-length stream
// skips take when the indices are kept; none when every entry of the depth's
// table has another colour.
std::optional<uint8_t> BlackIndex(const ColourTable& table, uint16_t bits) {
  for (std::size_t i = 0; i < std::size_t{1} << bits; ++i)
    if (table[i] == std::array<uint8_t, 4>{}) return static_cast<uint8_t>(i);
  return std::nullopt;
}

}  // namespace

ConstPixelRows BmpPicture::rows() const {
  return {pixels.data(), static_cast<std::ptrdiff_t>(DibRowStride(width, bits)),
          width,         height,
          bits,          colourTable};
}

std::optional<BgraImage> DecodeBmp(std::span<const uint8_t> file) {
  const std::optional<DecodingPlan> plan = PlanDecoding(file);
  if (!plan) return std::nullopt;
  BgraImage image;
  image.width = plan->layout.width;
  image.height = plan->layout.height;
  image.pixels.assign(image.stride() * static_cast<std::size_t>(image.height), 0);
  // The image is top-down; the target's row 0 is the bottom one.
  if (!Paint(file, *plan, BottomUpRowsOf(image))) return std::nullopt;
  return image;
}

std::optional<BmpPicture> DecodeBmpPicture(std::span<const uint8_t> file) {
  const std::optional<DecodingPlan> plan = PlanDecoding(file);
  if (!plan) return std::nullopt;
  const BmpLayout& layout = plan->layout;
  BmpPicture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  picture.bits = layout.bits <= 8 ? layout.bits : uint16_t{32};
  uint8_t fill = 0;
  if (IsRunLength(layout.compression)) {
    // A stream that skips pixels over a full table without black is the one
    // case the indices cannot carry.
    const std::optional<uint8_t> black = BlackIndex(plan->table, layout.bits);
    if (!black)
      picture.bits = 32;
    else
      fill = layout.bits == 4 ? static_cast<uint8_t>(*black << 4 | *black) : *black;
  }
  if (picture.bits <= 8) {
    for (std::size_t i = 0; i < std::size_t{1} << picture.bits; ++i)
      picture.colourTable.insert(picture.colourTable.end(), plan->table[i].begin(),
                                 plan->table[i].end());
  }
  const int64_t stride = DibRowStride(picture.width, picture.bits);
  picture.pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(picture.height),
                        fill);
  const PixelRows target{picture.pixels.data(), static_cast<std::ptrdiff_t>(stride),
                         picture.width,         picture.height,
                         picture.bits,          picture.colourTable};
  if (!Paint(file, *plan, target)) return std::nullopt;
  return picture;
}

}  // namespace yunfan
