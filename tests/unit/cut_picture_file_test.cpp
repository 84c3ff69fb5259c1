#include "app/cut_picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bot/button_pictures.h"
#include "platform/picture.h"
#include "tests/support/test_files.h"

namespace yunfan {
namespace cut_picture_file_test {

using testing_support::ContentOf;
using testing_support::FreshFolder;

BgraImage Stripes(int32_t width, int32_t height, uint8_t shade) {
  BgraImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = image.row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(x * 7 + shade);
      p[1] = static_cast<uint8_t>(y * 13);
      p[2] = static_cast<uint8_t>((x + y) % 2 ? 255 : shade);
    }
  return image;
}

BgraImage Decoded(const std::filesystem::path& path) {
  return testing_support::PictureIn(path).value_or(BgraImage());
}

TEST(CutPictureFileTest, WritesThePixelsAtOneToOneIntoAFolderItMakes) {
  const auto folder = FreshFolder("saved") / "new" / "mine";
  const BgraImage pixels = Stripes(74, 16, 40);
  std::string why;
  const auto saved = SaveCutPicture(folder, ButtonPicture::kQuickJoin, pixels.view(), why);
  ASSERT_TRUE(saved) << why;
  EXPECT_EQ(saved->path, folder / "QuickJoinTemplate.png");
  EXPECT_TRUE(saved->keptAs.empty());
  const BgraImage back = Decoded(saved->path);
  EXPECT_EQ(back.width, 74);
  EXPECT_EQ(back.height, 16);
  EXPECT_EQ(back.pixels, pixels.pixels);
  // The folder is one --pictures takes.
  const auto pictures = ButtonPictures::WithUserFiles(folder, why);
  ASSERT_TRUE(pictures) << why;
  EXPECT_TRUE(pictures->IsReplaced(ButtonPicture::kQuickJoin));
}

// Every earlier file of the picture, PNG or BMP in any case, is kept beside
// it, and a second save keeps the first cut too.
TEST(CutPictureFileTest, KeepsEveryEarlierFileOfThePictureAndNeverTwoOfOne) {
  const auto folder = FreshFolder("kept");
  std::ofstream(folder / "hinttemplate.BMP", std::ios::binary) << "earlier bmp";
  std::ofstream(folder / "HintTemplate.png", std::ios::binary) << "earlier png";
  std::ofstream(folder / "ContinueTemplate.png", std::ios::binary) << "another picture";
  std::string why;
  const BgraImage first = Stripes(43, 22, 1), second = Stripes(43, 22, 2);
  const auto saved = SaveCutPicture(folder, ButtonPicture::kHint, first.view(), why);
  ASSERT_TRUE(saved) << why;
  EXPECT_EQ(saved->keptAs.size(), 2u);
  EXPECT_EQ(ContentOf(folder / "hinttemplate.BMP.old"), "earlier bmp");
  EXPECT_EQ(ContentOf(folder / "HintTemplate.png.old"), "earlier png");
  EXPECT_EQ(ContentOf(folder / "ContinueTemplate.png"), "another picture");

  const auto again = SaveCutPicture(folder, ButtonPicture::kHint, second.view(), why);
  ASSERT_TRUE(again) << why;
  ASSERT_EQ(again->keptAs.size(), 1u);
  EXPECT_EQ(again->keptAs.front(), folder / "HintTemplate.png.old2");
  EXPECT_EQ(Decoded(folder / "HintTemplate.png.old2").pixels, first.pixels);
  EXPECT_EQ(Decoded(folder / "HintTemplate.png").pixels, second.pixels);
  EXPECT_EQ(ContentOf(folder / "HintTemplate.png.old"), "earlier png");
}

TEST(CutPictureFileTest, AFolderThatCannotBeMadeIsRefusedWithTheSystemsReason) {
  const auto folder = FreshFolder("refused");
  std::ofstream(folder / "a-file") << "x";
  const BgraImage pixels = Stripes(10, 10, 3);
  std::string why;
  EXPECT_FALSE(
      SaveCutPicture(folder / "a-file" / "mine", ButtonPicture::kHint, pixels.view(), why));
  EXPECT_NE(why.find("cannot make the folder"), std::string::npos) << why;
  EXPECT_NE(why.find("a-file"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(SaveCutPicture(folder / "a-file", ButtonPicture::kHint, pixels.view(), why));
  EXPECT_FALSE(why.empty());
}

}  // namespace cut_picture_file_test
}  // namespace yunfan
