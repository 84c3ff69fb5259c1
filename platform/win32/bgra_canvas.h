#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/bgra_image.h"
#include "platform/win32/dib_header.h"
#include "platform/win32/gdi_objects.h"

namespace yunfan::platform::win32 {

// A 32-bit top-down DIB section selected into a memory DC: what a grab or a text
// rendering draws into. Everything it made is freed on every path.
class BgraCanvas {
 public:
  BgraCanvas(int32_t width, int32_t height) : width_(width), height_(height) {
    const DcLease screen;
    dc_.reset(CreateCompatibleDC(screen.get()));
    const BITMAPINFO info = DibInfo(width, height, 32, RowOrder::kTopDown);  // like BgraImage
    bitmap_.reset(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (dc_ && bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
  }
  BgraCanvas(const BgraCanvas&) = delete;
  BgraCanvas& operator=(const BgraCanvas&) = delete;

  bool ok() const { return selection_ && selection_->ok() && bits_ != nullptr; }
  HDC dc() const { return dc_.get(); }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Every pixel black, as a text is drawn onto it.
  void Clear() {
    std::memset(bits_, 0, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  }

  BgraView View() const {
    GdiFlush();
    return {static_cast<const uint8_t*>(bits_), std::ptrdiff_t{width_} * 4, width_, height_};
  }

 private:
  int32_t width_, height_;
  // Declared in the order they are made, so that the bitmap is put out of
  // the DC before either is deleted.
  OwnedMemoryDc dc_;
  OwnedBitmap bitmap_;
  std::optional<Selection> selection_;
  void* bits_ = nullptr;
};

}  // namespace yunfan::platform::win32
