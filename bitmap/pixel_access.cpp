#include "bitmap/pixel_access.h"

#include <cstring>

#include "bitmap/nearest_colour.h"
#include "bitmap/rgb555.h"

namespace yunfan {
namespace {

// The stored value of a pixel: a table index, or the packed colour bytes.
uint32_t RawAt(const ConstPixelRows& rows, int32_t column, int32_t row) {
  const uint8_t* line = rows.row(row);
  switch (rows.bits) {
    case 1:
      return (line[column >> 3] >> (7 - (column & 7))) & 1u;
    case 4:
      return (column & 1) ? line[column >> 1] & 0x0Fu : line[column >> 1] >> 4;
    case 8:
      return line[column];
    case 16:
      return static_cast<uint32_t>(line[column * 2]) | static_cast<uint32_t>(line[column * 2 + 1])
                                                           << 8;
    case 24: {
      const uint8_t* p = line + column * 3;
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16;
    }
    default: {
      const uint8_t* p = line + column * 4;
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16;
    }
  }
}

void PutRaw(const PixelRows& rows, int32_t column, int32_t row, uint32_t raw) {
  uint8_t* line = rows.row(row);
  switch (rows.bits) {
    case 1: {
      const auto mask = static_cast<uint8_t>(0x80u >> (column & 7));
      uint8_t& byte = line[column >> 3];
      byte = static_cast<uint8_t>(raw & 1u ? byte | mask : byte & ~mask);
      return;
    }
    case 4: {
      uint8_t& byte = line[column >> 1];
      byte = (column & 1) ? static_cast<uint8_t>((byte & 0xF0u) | (raw & 0x0Fu))
                          : static_cast<uint8_t>((byte & 0x0Fu) | (raw & 0x0Fu) << 4);
      return;
    }
    case 8:
      line[column] = static_cast<uint8_t>(raw);
      return;
    case 16:
      line[column * 2] = static_cast<uint8_t>(raw);
      line[column * 2 + 1] = static_cast<uint8_t>(raw >> 8);
      return;
    case 24:
      for (int i = 0; i < 3; ++i) line[column * 3 + i] = static_cast<uint8_t>(raw >> (8 * i));
      return;
    default:
      for (int i = 0; i < 4; ++i) line[column * 4 + i] = static_cast<uint8_t>(raw >> (8 * i));
      return;
  }
}

}  // namespace

ColourRef ReadColourAt(const ConstPixelRows& rows, int32_t column, int32_t row) {
  const uint32_t raw = RawAt(rows, column, row);
  if (HasColourTable(rows.bits)) {
    if (static_cast<std::size_t>(raw) * 4 + 3 >= rows.colourTable.size()) return ColourRef();
    return ToColourRef(BgraPixel::At(rows.colourTable.data() + raw * 4));
  }
  if (rows.bits == 16) return ColourRef::FromRgb(RedOf555(raw), GreenOf555(raw), BlueOf555(raw));
  // 24 and 32 bits: RawAt gives blue, green, red from the low byte up.
  return ToColourRef(BgraPixel(raw));
}

void WriteColourAt(const PixelRows& rows, int32_t column, int32_t row, ColourRef colour) {
  uint32_t raw = 0;
  if (HasColourTable(rows.bits)) {
    raw = NearestIndexForDepth(rows.colourTable, rows.bits, colour.blue(), colour.green(),
                               colour.red());
  } else if (rows.bits == 16) {
    raw = PackRgb555(colour.blue(), colour.green(), colour.red());
  } else {
    raw = ToBgraPixel(colour).value;
  }
  PutRaw(rows, column, row, raw);
}

void CopyRawPixel(const ConstPixelRows& from, int32_t fromColumn, int32_t fromRow,
                  const PixelRows& to, int32_t toColumn, int32_t toRow) {
  PutRaw(to, toColumn, toRow, RawAt(from, fromColumn, fromRow));
}

}  // namespace yunfan
