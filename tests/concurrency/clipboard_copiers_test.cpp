// Two threads putting images on the clipboard at once: each copy replaces
// the one served, and the process lives through it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/bgra_image.h"
#include "platform/clipboard.h"
#include "platform/grab.h"

namespace yunfan {
namespace clipboard_copiers_test {

// A 2 x 2 BMP file of one colour, with its pixels.
struct SmallImage {
  BgraImage pixels;
  std::vector<uint8_t> bmpFile;
};

SmallImage ImageOfColour(uint8_t blue) {
  SmallImage image;
  image.pixels.width = image.pixels.height = 2;
  image.pixels.pixels.assign(16, 0);
  for (int i = 0; i < 4; ++i) image.pixels.pixels[i * 4] = blue;
  // BITMAPFILEHEADER and BITMAPINFOHEADER of a 32-bit 2 x 2 picture.
  image.bmpFile = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                   2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0,  0, 16, 0,
                   0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
  image.bmpFile.insert(image.bmpFile.end(), image.pixels.pixels.begin(), image.pixels.pixels.end());
  return image;
}

TEST(ClipboardCopiersTest, TwoThreadsCopyingAtOnceBothSucceed) {
  if (platform::CurrentDisplayMode().width == 0) GTEST_SKIP() << "no display";
  std::atomic<int> refused{0};
  std::vector<std::thread> copiers;
  for (uint8_t copier = 0; copier < 2; ++copier) {
    copiers.emplace_back([copier, &refused] {
      const SmallImage image = ImageOfColour(static_cast<uint8_t>(copier * 100 + 50));
      for (int i = 0; i < 20; ++i)
        if (!platform::WriteClipboardImage(image.pixels.view(), image.bmpFile)) ++refused;
    });
  }
  for (std::thread& copier : copiers) copier.join();
  EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace yunfan
