// Surfaces without a window system: heap buffers handed out through numbered
// handles, so that a "bitmap handle" or "device context" can be passed around
// and looked up again like a GDI handle.
#include "platform/surface.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/dib_header.h"

namespace yunfan::platform {
namespace {

// Largest pixel memory a surface may take (1 GiB); a larger header is refused.
constexpr std::size_t kMaxSurfaceBytes = std::size_t{1} << 30;

struct Registry {
  std::mutex mutex;
  std::unordered_map<NativeHandle, const Surface*> byBitmap;
  std::atomic<NativeHandle> next{0x1000};
};

Registry& registry() {
  static Registry instance;
  return instance;
}

NativeHandle NewHandle() { return registry().next.fetch_add(1); }

bool IsSurfaceDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

ScreenDc::ScreenDc() : handle_(NewHandle()) {}
ScreenDc::~ScreenDc() = default;
ScreenDc::ScreenDc(ScreenDc&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
ScreenDc& ScreenDc::operator=(ScreenDc&& other) noexcept {
  handle_ = other.handle_;
  other.handle_ = 0;
  return *this;
}

std::unique_ptr<Surface> Surface::Create(const ScreenDc&, std::span<const uint8_t> bitmapInfo) {
  const auto header = ReadDibHeader(bitmapInfo);
  if (!header || header->compression != 0 || !IsSurfaceDepth(header->bits) || header->width <= 0 ||
      header->height <= 0)
    return nullptr;
  const auto rows = static_cast<std::size_t>(header->height);
  const std::size_t stride = DibStride(header->width, header->bits);
  if (stride > kMaxSurfaceBytes / rows) return nullptr;

  std::unique_ptr<Surface> surface(new Surface);
  surface->heap_.assign(stride * rows, 0);
  surface->pixels_ = surface->heap_.data();
  surface->width_ = header->width;
  surface->height_ = static_cast<int32_t>(rows);
  surface->bits_ = header->bits;
  surface->colourTable_.assign(bitmapInfo.begin() + 40, bitmapInfo.end());
  surface->bitmap_ = NewHandle();
  surface->dc_ = NewHandle();
  std::lock_guard lock(registry().mutex);
  registry().byBitmap[surface->bitmap_] = surface.get();
  return surface;
}

Surface::~Surface() {
  std::lock_guard lock(registry().mutex);
  registry().byBitmap.erase(bitmap_);
}

std::optional<BitmapPixels> ReadBitmap(NativeHandle bitmap) {
  std::lock_guard lock(registry().mutex);
  const auto found = registry().byBitmap.find(bitmap);
  if (found == registry().byBitmap.end()) return std::nullopt;
  const Surface& surface = *found->second;
  BitmapPixels result;
  result.width = surface.width();
  result.height = surface.height();
  result.ownBits = result.bits = surface.bitsPerPixel();
  result.colourTable = surface.colourTable();
  const std::size_t size = DibStride(surface.width(), surface.bitsPerPixel()) *
                           static_cast<std::size_t>(surface.height());
  result.rows.assign(surface.pixels(), surface.pixels() + size);
  return result;
}

void FlushDrawing() {}

}  // namespace yunfan::platform
