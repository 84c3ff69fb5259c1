#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/bgra_image.h"

namespace yunfan::platform::win32 {

// A 32-bit top-down DIB section selected into a memory DC: what a grab or a text
// rendering draws into. Everything it made is freed on every path.
class BgraCanvas {
 public:
  BgraCanvas(int32_t width, int32_t height) : width_(width), height_(height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like BgraImage
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (dc_ != nullptr && bitmap_ != nullptr) previous_ = SelectObject(dc_, bitmap_);
  }
  ~BgraCanvas() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  BgraCanvas(const BgraCanvas&) = delete;
  BgraCanvas& operator=(const BgraCanvas&) = delete;

  bool ok() const { return previous_ != nullptr && bits_ != nullptr; }
  HDC dc() const { return dc_; }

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
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace yunfan::platform::win32
