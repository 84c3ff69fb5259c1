// The bitmap clipboard formats: a device-dependent bitmap (CF_BITMAP) and a
// packed DIB (CF_DIB). Whatever the clipboard does not accept is freed here.
#include "platform/clipboard.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "core/failure.h"
#include "core/little_endian.h"
#include "platform/win32/dib_header.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/handle_casts.h"
#include "platform/win32/last_error.h"
#include "platform/win32/owned_handles.h"

namespace yunfan::platform {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// The clipboard open for as long as the scope lasts. Another program may
// hold it for a moment, so opening is tried for a while.
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) {
    for (int attempt = 0; attempt < 50 && !open_; ++attempt) {
      open_ = OpenClipboard(owner) != FALSE;
      if (!open_) Sleep(20);
    }
    if (!open_) win32::Failed("OpenClipboard");
  }
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// A locked global block, unlocked when the scope ends.
class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL memory)
      : memory_(memory), data_(static_cast<uint8_t*>(GlobalLock(memory))) {}
  ~GlobalLockScope() {
    if (data_ != nullptr) GlobalUnlock(memory_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  uint8_t* data() const { return data_; }
  std::size_t size() const { return data_ != nullptr ? GlobalSize(memory_) : 0; }

 private:
  HGLOBAL memory_;
  uint8_t* data_;
};

// Where the pixels of a packed DIB start: after its header, the three masks
// of a 40-byte BI_BITFIELDS header and its colour table.
std::size_t PixelOffsetOf(std::span<const uint8_t> packed) {
  const uint32_t headerSize = ReadLe32(packed.data());
  const uint16_t bits = ReadLe16(packed.data() + 14);
  const uint32_t compression = ReadLe32(packed.data() + 16);
  const uint32_t used = ReadLe32(packed.data() + 32);
  const std::size_t masks = headerSize == kInfoHeaderBytes && compression == BI_BITFIELDS ? 12 : 0;
  const std::size_t entries = used != 0 ? used : (bits <= 8 ? std::size_t{1} << bits : 0);
  return kFileHeaderBytes + headerSize + masks + entries * 4;
}

// The clipboard's packed DIB as the bytes of a BMP file, for the caller's
// decoder to check and read.
std::optional<ClipboardImage> ReadDib() {
  HANDLE data = GetClipboardData(CF_DIB);
  if (data == nullptr) {
    RecordFailure("GetClipboardData", "the clipboard holds no bitmap");
    return std::nullopt;
  }
  const GlobalLockScope locked(data);
  if (locked.data() == nullptr || locked.size() < kInfoHeaderBytes) {
    RecordFailure("GlobalLock", "the clipboard's DIB cannot be read");
    return std::nullopt;
  }
  const std::span<const uint8_t> packed(locked.data(), locked.size());
  ClipboardImage image;
  std::vector<uint8_t>& file = image.bmpFile;
  file = {'B', 'M'};
  AppendLe32(file, static_cast<uint32_t>(kFileHeaderBytes + packed.size()));
  AppendLe32(file, 0);
  AppendLe32(file, static_cast<uint32_t>(PixelOffsetOf(packed)));
  file.insert(file.end(), packed.begin(), packed.end());
  return image;
}

// A device-dependent copy of the pixels, as the screen keeps its own.
win32::OwnedBitmap DeviceBitmapOf(const BgraView& pixels) {
  const win32::DcLease screen;
  win32::OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), pixels.width, pixels.height));
  if (!bitmap) {
    win32::Failed("CreateCompatibleBitmap");
    return nullptr;
  }
  // The view's rows are top-down.
  const BITMAPINFO info =
      win32::DibInfo(pixels.width, pixels.height, 32, win32::RowOrder::kTopDown);
  // SetDIBits reads rows of exactly width x 4 bytes: the view's stride.
  if (pixels.stride != static_cast<std::ptrdiff_t>(pixels.width) * 4 ||
      SetDIBits(screen.get(), bitmap.get(), 0, static_cast<UINT>(pixels.height), pixels.first,
                &info, DIB_RGB_COLORS) != pixels.height) {
    win32::Failed("SetDIBits");
    return nullptr;
  }
  return bitmap;
}

win32::OwnedGlobal GlobalCopyOf(std::span<const uint8_t> bytes) {
  win32::OwnedGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!memory) {
    win32::Failed("GlobalAlloc");
    return nullptr;
  }
  const GlobalLockScope locked(memory.get());
  if (locked.data() == nullptr) {
    win32::Failed("GlobalLock");
    return nullptr;
  }
  std::memcpy(locked.data(), bytes.data(), bytes.size());
  return memory;
}

// Hands `handle` to the clipboard; on success it is the clipboard's.
template <typename Owned>
bool Give(UINT format, Owned& handle) {
  if (SetClipboardData(format, handle.get()) == nullptr) return win32::Failed("SetClipboardData");
  handle.release();
  return true;
}

}  // namespace

std::optional<ClipboardImage> ReadClipboardImage() {
  const OpenClipboardScope clipboard(nullptr);
  if (!clipboard) return std::nullopt;
  // The bitmap stays the clipboard's; its pixels are copied while it is open.
  if (HANDLE bitmap = GetClipboardData(CF_BITMAP)) {
    if (auto pixels = ReadBitmap(win32::ToHandle(static_cast<HBITMAP>(bitmap))))
      return ClipboardImage{std::move(pixels), {}};
  }
  return ReadDib();
}

bool WriteClipboardImage(const BgraView& pixels, std::span<const uint8_t> bmpFile) {
  if (pixels.width <= 0 || pixels.height <= 0 || bmpFile.size() <= kFileHeaderBytes) {
    RecordFailure("WriteClipboardImage", "no image");
    return false;
  }
  win32::OwnedBitmap bitmap = DeviceBitmapOf(pixels);
  win32::OwnedGlobal dib = GlobalCopyOf(bmpFile.subspan(kFileHeaderBytes));
  if (!bitmap || !dib) return false;
  // A window owns what is put on the clipboard while it is put there: a
  // clipboard emptied for no window refuses data on some systems.
  const win32::OwnedWindow owner(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                 nullptr, GetModuleHandleW(nullptr), nullptr));
  const OpenClipboardScope clipboard(owner.get());
  if (!clipboard) return false;
  if (!EmptyClipboard()) return win32::Failed("EmptyClipboard");
  // The bitmap is what was asked for; the DIB spares readers a conversion.
  const bool given = Give(CF_BITMAP, bitmap);
  Give(CF_DIB, dib);
  return given;
}

void WaitWhileClipboardServed() {}

}  // namespace yunfan::platform
