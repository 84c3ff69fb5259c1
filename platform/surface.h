#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/handles.h"

namespace yunfan::platform {

// The device context of the whole screen. Every bitmap object holds one for
// its whole life; surfaces are created compatible with it.
class ScreenDc {
 public:
  ScreenDc();
  ~ScreenDc();
  ScreenDc(ScreenDc&& other) noexcept;
  ScreenDc& operator=(ScreenDc&& other) noexcept;
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;

  DrawableHandle handle() const { return handle_; }

 private:
  DrawableHandle handle_;
};

// What a surface is made of: its size, its depth (1, 4, 8, 16, 24 or 32 bits)
// and, for 1, 4 and 8 bits, its colour table of 4-byte entries (blue, green,
// red, 0).
struct SurfaceDescription {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  std::span<const uint8_t> colourTable;
};

// The live image of a bitmap object: a memory device context with a DIB
// section selected into it (Win32), or a heap buffer reached through a handle
// (elsewhere). The pixel memory has the packed-DIB row layout: bottom-up rows
// padded to 4 bytes. One owner; destruction puts the previous bitmap back and
// frees the bitmap and the device context.
class Surface {
 public:
  // Null when no surface can be made of the description (a depth that is not
  // one of the six, a size that is not positive or too large, or the OS
  // refused; the last failure then says why).
  static std::unique_ptr<Surface> Create(const ScreenDc& screen,
                                         const SurfaceDescription& description);
  // Takes over a bitmap that its owner gave away: a bottom-up DIB section not
  // selected into any device context (Win32), or a surface handed out by
  // Detach (elsewhere). Null, with the bitmap still the caller's, when the
  // handle is none of those.
  static std::unique_ptr<Surface> Adopt(const ScreenDc& screen, BitmapHandle bitmap);
  // Gives the surface's bitmap away: its device context is deleted and the
  // bitmap stays until a surface adopts it (or, on Win32, its holder deletes
  // it).
  static BitmapHandle Detach(std::unique_ptr<Surface> surface);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  uint8_t* pixels() const { return pixels_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint16_t bitsPerPixel() const { return bits_; }
  // Bytes from one stored row to the next.
  std::ptrdiff_t stride() const { return stride_; }
  BitmapHandle bitmap() const { return bitmap_; }
  DrawableHandle dc() const { return dc_; }
  // What the device context held before the bitmap was selected into it.
  BitmapHandle previousBitmap() const { return previousBitmap_; }
  // The colour table the surface was made with (1, 4 and 8 bits).
  const std::vector<uint8_t>& colourTable() const { return colourTable_; }

 private:
  Surface() = default;
  // Records the description's size, depth, stride and colour table.
  void Describe(const SurfaceDescription& description);

  uint8_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint16_t bits_ = 0;
  std::ptrdiff_t stride_ = 0;
  BitmapHandle bitmap_;
  DrawableHandle dc_;
  BitmapHandle previousBitmap_;
  std::vector<uint8_t> colourTable_;
  std::vector<uint8_t> heap_;  // the pixel memory where the OS provides none
};

// The pixels of a platform bitmap. `rows` are bottom-up with the packed-DIB
// stride at `bits` per pixel (with `colourTable` for 1, 4 and 8 bits);
// `ownBits` is the bitmap's own depth, which may differ from `bits` when the
// platform hands its pixels over in 32-bit form.
struct BitmapPixels {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t ownBits = 0;
  uint16_t bits = 0;
  std::vector<uint8_t> colourTable;
  std::vector<uint8_t> rows;
};

// Reads any bitmap handle: a DIB section or device-dependent bitmap on Win32,
// a surface's bitmap elsewhere. std::nullopt for no handle or a dead one.
std::optional<BitmapPixels> ReadBitmap(BitmapHandle bitmap);

// The bitmap of the surface whose device context `dc` is, where a device
// context is a handle on a surface of ours; none on Win32, where every device
// context is read through the OS, and none for any other drawable.
BitmapHandle SurfaceBitmapOfDc(DrawableHandle dc);

// Makes sure that drawing queued by the platform has reached pixel memory.
void FlushDrawing();

}  // namespace yunfan::platform
