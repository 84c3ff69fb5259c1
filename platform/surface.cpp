#include "platform/surface.h"

#include "core/dib_stride.h"

namespace yunfan::platform {

void Surface::Describe(const SurfaceDescription& description) {
  width_ = description.width;
  height_ = description.height;
  bits_ = description.bits;
  stride_ = static_cast<std::ptrdiff_t>(DibRowStride(description.width, description.bits));
  colourTable_.assign(description.colourTable.begin(), description.colourTable.end());
}

}  // namespace yunfan::platform
