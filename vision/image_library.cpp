/*
 * Holds the single library in a static pointer that Start() fills and Stop() empties; its
 * constructor registers the shared pattern bitmap and its destructor withdraws it.
 */
#include "vision/image_library.h"

#include <cassert>

namespace yunfan {
namespace {

std::unique_ptr<ImageLibrary>& Instance() {
  static std::unique_ptr<ImageLibrary> instance;
  return instance;
}

}  // namespace

ImageLibrary::ImageLibrary() {
  for (auto& permit : permits_) permit = std::make_unique<许可证类>();
  caches_ = std::make_unique<SearchCaches>();
  colourProbeBitmap_ = std::make_unique<新位图操作类>();
  colourByteBitmap_ = std::make_unique<新位图操作类>();
  imageConvertBitmap_ = std::make_unique<新位图操作类>();
  patternBitmap_ = std::make_unique<新位图操作类>();
  新位图操作类::SetPatternSource(patternBitmap_.get());
}

// Members would go in reverse; the library releases in creation order.
ImageLibrary::~ImageLibrary() {
  for (auto& permit : permits_) permit.reset();
  caches_.reset();
  colourProbeBitmap_.reset();
  colourByteBitmap_.reset();
  imageConvertBitmap_.reset();
  // Cleared first, so no pointer to a destroyed bitmap stays registered.
  新位图操作类::SetPatternSource(nullptr);
  patternBitmap_.reset();
}

void ImageLibrary::Start() {
  // A repeated Start() keeps the running library; make_unique cannot reach the private
  // constructor.
  if (!Instance()) Instance().reset(new ImageLibrary);
}

// The pointer is emptied before the deletion, so IsRunning() is false while the destructor runs.
void ImageLibrary::Stop() { Instance().reset(); }

bool ImageLibrary::IsRunning() { return Instance() != nullptr; }

ImageLibrary& ImageLibrary::Get() {
  assert(Instance() && "the image library is used outside Start() and Stop()");
  return *Instance();
}

}  // namespace yunfan
