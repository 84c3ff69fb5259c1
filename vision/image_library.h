#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "bitmap/bitmap_object.h"
#include "bitmap/permit.h"
#include "vision/search_caches.h"

namespace yunfan {

// The searches and character readers that own a process-wide permit, in the
// order the permits are created.
enum class PermitId : std::size_t {
  ReadNumber,
  ReadDigitText,
  ReadCharacters,
  FindColourInWindow,
  FindTemplateInWindow,
  FindColourPatternInWindow,
  FindColourInImage,
  FindColourPatternInImage,
  FindAllColourPatternsInImage,
  FindTemplateInImage,
  FindAllTemplatesInImage,
};
inline constexpr std::size_t kPermitCount = 11;

// The process-wide state of the image library: one permit per search, the
// searches' caches and four shared bitmap objects. Start() creates them in
// that order; Stop() destroys them in the same order, and no thread may hold
// a permit or use a shared object by then.
class ImageLibrary {
 public:
  static void Start();
  static void Stop();
  static bool IsRunning();
  // The running library; only valid between Start() and Stop().
  static ImageLibrary& Get();

  许可证类& Permit(PermitId id) { return *permits_[static_cast<std::size_t>(id)]; }
  SearchCaches& Caches() { return *caches_; }
  新位图操作类& ColourProbeBitmap() { return *colourProbeBitmap_; }
  新位图操作类& ColourByteBitmap() { return *colourByteBitmap_; }
  新位图操作类& ImageConvertBitmap() { return *imageConvertBitmap_; }
  新位图操作类& PatternBitmap() { return *patternBitmap_; }

  ImageLibrary(const ImageLibrary&) = delete;
  ImageLibrary& operator=(const ImageLibrary&) = delete;
  ~ImageLibrary();

 private:
  ImageLibrary();

  std::array<std::unique_ptr<许可证类>, kPermitCount> permits_;
  std::unique_ptr<SearchCaches> caches_;
  std::unique_ptr<新位图操作类> colourProbeBitmap_;
  std::unique_ptr<新位图操作类> colourByteBitmap_;
  std::unique_ptr<新位图操作类> imageConvertBitmap_;
  std::unique_ptr<新位图操作类> patternBitmap_;
};

}  // namespace yunfan
