// Surfaces without a window system: heap buffers handed out through numbered
// handles, so that a "bitmap handle" or "device context" can be passed around
// and looked up again like a GDI handle.
#include "platform/surface.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/dib_stride.h"
#include "core/failure.h"
#include "core/size_caps.h"

namespace yunfan::platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<BitmapHandle, const Surface*> byBitmap;
  std::unordered_map<DrawableHandle, BitmapHandle> bitmapByDc;
  // Surfaces given away by Detach, until one is adopted.
  std::unordered_map<BitmapHandle, std::unique_ptr<Surface>> detached;
  std::atomic<std::uintptr_t> next{0x1000};
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::uintptr_t NewNumber() { return registry().next.fetch_add(1); }

bool IsSurfaceDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

ScreenDc::ScreenDc() : handle_(NewNumber()) {}
ScreenDc::~ScreenDc() = default;
ScreenDc::ScreenDc(ScreenDc&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
ScreenDc& ScreenDc::operator=(ScreenDc&& other) noexcept {
  handle_ = other.handle_;
  other.handle_ = {};
  return *this;
}

std::unique_ptr<Surface> Surface::Create(const ScreenDc&, const SurfaceDescription& description) {
  if (!IsSurfaceDepth(description.bits) || description.width <= 0 || description.height <= 0) {
    RecordFailure("Surface::Create", "no surface of this size and depth");
    return nullptr;
  }
  const auto rows = static_cast<std::size_t>(description.height);
  const auto stride = static_cast<std::size_t>(DibRowStride(description.width, description.bits));
  if (stride > static_cast<std::size_t>(kMaxSurfaceBytes) / rows) {
    RecordFailure("Surface::Create", "larger than 1 GiB");
    return nullptr;
  }

  std::unique_ptr<Surface> surface(new Surface);
  surface->Describe(description);
  surface->heap_.assign(stride * rows, 0);
  surface->pixels_ = surface->heap_.data();
  surface->bitmap_ = BitmapHandle(NewNumber());
  surface->dc_ = DrawableHandle(NewNumber());
  std::lock_guard lock(registry().mutex);
  registry().byBitmap[surface->bitmap_] = surface.get();
  registry().bitmapByDc[surface->dc_] = surface->bitmap_;
  return surface;
}

std::unique_ptr<Surface> Surface::Adopt(const ScreenDc&, BitmapHandle bitmap) {
  std::unique_lock lock(registry().mutex);
  const auto found = registry().detached.find(bitmap);
  if (found == registry().detached.end()) {
    RecordFailure("Surface::Adopt",
                  "no detached surface with handle " + std::to_string(bitmap.value()));
    return nullptr;
  }
  std::unique_ptr<Surface> surface = std::move(found->second);
  registry().detached.erase(found);
  // A fresh device context, holding nothing of its own before.
  surface->dc_ = DrawableHandle(NewNumber());
  surface->previousBitmap_ = BitmapHandle(NewNumber());
  registry().bitmapByDc[surface->dc_] = surface->bitmap_;
  return surface;
}

BitmapHandle Surface::Detach(std::unique_ptr<Surface> surface) {
  if (!surface) return {};
  const BitmapHandle bitmap = surface->bitmap_;
  std::lock_guard lock(registry().mutex);
  registry().bitmapByDc.erase(surface->dc_);
  surface->dc_ = {};
  registry().detached[bitmap] = std::move(surface);
  return bitmap;
}

Surface::~Surface() {
  std::lock_guard lock(registry().mutex);
  registry().byBitmap.erase(bitmap_);
  if (dc_) registry().bitmapByDc.erase(dc_);
}

BitmapHandle SurfaceBitmapOfDc(DrawableHandle dc) {
  std::lock_guard lock(registry().mutex);
  const auto found = registry().bitmapByDc.find(dc);
  return found == registry().bitmapByDc.end() ? BitmapHandle() : found->second;
}

std::optional<BitmapPixels> ReadBitmap(BitmapHandle bitmap) {
  std::lock_guard lock(registry().mutex);
  const auto found = registry().byBitmap.find(bitmap);
  if (found == registry().byBitmap.end()) {
    RecordFailure("ReadBitmap", "no bitmap with handle " + std::to_string(bitmap.value()));
    return std::nullopt;
  }
  const Surface& surface = *found->second;
  BitmapPixels result;
  result.width = surface.width();
  result.height = surface.height();
  result.ownBits = result.bits = surface.bitsPerPixel();
  result.colourTable = surface.colourTable();
  const std::size_t size =
      static_cast<std::size_t>(surface.stride()) * static_cast<std::size_t>(surface.height());
  result.rows.assign(surface.pixels(), surface.pixels() + size);
  return result;
}

void FlushDrawing() {}

}  // namespace yunfan::platform
