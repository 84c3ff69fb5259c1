/*
 * Builds in-memory BMP files, one per button, so that tests can have a decodable picture set
 * without the real button art. The constructor makes the files and pairs each with the button name
 * of its index; Decoded() turns them into a PictureSet.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bot/button_templates.h"
#include "tools/table-sim/frame_renderer.h"
#include "tools/table-sim/table_layout.h"

namespace yunfan::table_sim::testing {

// A 24-bit bottom-up BMP file whose pixels depend on x, y and `salt`, so a
// misplaced or flipped copy shows.
inline std::vector<uint8_t> MakeBmp(int width, int height, uint8_t salt) {
  // Rows are padded to a multiple of 4 bytes: width 77 needs 231 bytes and gets 232.
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t imageSize = static_cast<uint32_t>(stride * height);
  std::vector<uint8_t> file(54 + imageSize, 0);
  auto put32 = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  put32(34, imageSize);
  for (int y = 0; y < height; ++y) {
    // Row y = 0 goes last in the file, since a positive height means bottom-up.
    uint8_t* row = file.data() + 54 + static_cast<std::size_t>(stride) * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 7 + salt);
      row[3 * x + 1] = static_cast<uint8_t>(y * 13 + salt);
      row[3 * x + 2] = static_cast<uint8_t>(x ^ y ^ 0xA5);
    }
  }
  return file;
}

// Fifteen pictures of assorted sizes, one per button, as the bot's list
// would hand them over.
class SyntheticPictures {
 public:
  SyntheticPictures() {
    for (std::size_t i = 0; i < kButtonCount; ++i) {
      // The cycles of 5 and 3 give fifteen different sizes: picture 7 is 60 + 2 * 17 = 94 wide and
      // 24 + 1 * 9 = 33 high.
      const int width = 60 + static_cast<int>(i % 5) * 17;
      const int height = 24 + static_cast<int>(i % 3) * 9;
      files_.push_back(MakeBmp(width, height, static_cast<uint8_t>(i * 31)));
    }
    for (std::size_t i = 0; i < kButtonCount; ++i) {
      named_.push_back({ButtonName(static_cast<Button>(i)), files_[i]});
    }
  }
  const std::vector<NamedTemplate>& named() const { return named_; }

  PictureSet Decoded() const {
    std::string error;
    return *PictureSet::Decode(named_, error);
  }

 private:
  std::vector<std::vector<uint8_t>> files_;
  std::vector<NamedTemplate> named_;
};

}  // namespace yunfan::table_sim::testing
