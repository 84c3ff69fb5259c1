#include "bot/button_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bot/button_templates.h"
#include "bot/picture_check.h"
#include "platform/picture.h"

namespace yunfan {
namespace button_pictures_test {

namespace fs = std::filesystem;

class UserPicturesTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        fs::temp_directory_path() /
        ("yf-pictures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream file(directory_ / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  static BgraImage Striped(int32_t width, int32_t height) {
    BgraImage image{width, height,
                    std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      image.pixels[i] = static_cast<uint8_t>(i * 7);
      image.pixels[i + 1] = static_cast<uint8_t>(i * 3);
      image.pixels[i + 2] = static_cast<uint8_t>(i / 4);
    }
    return image;
  }

  fs::path directory_;
};

// A PNG and a BMP named like carried pictures replace them; other files are
// left alone, and every other picture stays the carried one.
TEST_F(UserPicturesTest, FilesNamedLikeCarriedPicturesReplaceThem) {
  const BgraImage join = Striped(33, 9);  // odd width: padded BMP rows
  Write("QuickJoinTemplate.png", platform::EncodePng(join.view()));
  const std::vector<uint8_t> hint(AllButtonTemplates()[1].bytes.begin(),
                                  AllButtonTemplates()[1].bytes.end());
  Write("HintTemplate.bmp", hint);
  Write("notes.png", {1, 2, 3});
  Write("QuickJoinTemplate.txt", {1, 2, 3});

  std::string why;
  const auto pictures = ButtonPictures::WithUserFiles(directory_, why);
  ASSERT_TRUE(pictures) << why;
  const auto decoded = DecodeBmp(pictures->Bytes(ButtonPicture::kQuickJoin));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels, join.pixels);
  EXPECT_TRUE(pictures->IsReplaced(ButtonPicture::kQuickJoin));
  EXPECT_NE(pictures->SourceFile(ButtonPicture::kQuickJoin).find("QuickJoinTemplate.png"),
            std::string::npos);
  EXPECT_TRUE(std::ranges::equal(pictures->Bytes(ButtonPicture::kHint), hint));
  EXPECT_TRUE(std::ranges::equal(pictures->Bytes(ButtonPicture::kChip7), Chip7Template()));
  EXPECT_FALSE(pictures->IsReplaced(ButtonPicture::kChip7));
  EXPECT_EQ(pictures->Identify(pictures->Bytes(ButtonPicture::kQuickJoin)),
            ButtonPicture::kQuickJoin);
}

// A file that cannot be used stops the start with its name and the reason.
TEST_F(UserPicturesTest, AFileThatCannotBeUsedIsNamedWithTheReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"ContinueTemplate.bmp", {'B', 'M', 0, 0}, "not a BMP file"},
      {"ContinueTemplate.png", {0x89, 'P', 'N', 'G', 0, 0}, "not a PNG file"},
      {"ContinueTemplate.png", platform::EncodePng(Striped(513, 4).view()),
       "at most 512 pixels a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    Write(c.name, c.bytes);
    std::string why;
    EXPECT_FALSE(ButtonPictures::WithUserFiles(directory_, why));
    EXPECT_NE(why.find(c.name), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  EXPECT_FALSE(ButtonPictures::WithUserFiles(directory_ / "missing", why));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

// The exported set is the carried one byte for byte, and reads back as such.
TEST_F(UserPicturesTest, ExportedPicturesReadBackAsTheCarriedOnes) {
  std::string why;
  ASSERT_TRUE(ExportCarriedPictures(directory_ / "set", why)) << why;
  const auto pictures = ButtonPictures::WithUserFiles(directory_ / "set", why);
  ASSERT_TRUE(pictures) << why;
  for (const NamedTemplate& named : AllButtonTemplates()) {
    const auto picture = ButtonPictures::FromName(named.name);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(pictures->IsReplaced(*picture));
    EXPECT_TRUE(std::ranges::equal(pictures->Bytes(*picture), named.bytes)) << named.name;
  }
}

// One capture, each picture looked for: found at its centre, or the nearest
// place with how many pixels differ there.
TEST(PictureCheckTest, FoundAtTheCentreElseNearestWithTheDifference) {
  const auto join = DecodeBmp(QuickJoinTemplate());
  ASSERT_TRUE(join);
  BgraImage capture{200, 100, std::vector<uint8_t>(200 * 100 * 4, 0x40)};
  const int32_t left = 50, top = 30;
  for (int32_t y = 0; y < join->height; ++y)
    std::copy_n(join->row(y), join->stride(), capture.row(top + y) + 4 * left);
  // The chip 7 picture with three pixels changed.
  const auto chip = DecodeBmp(Chip7Template());
  ASSERT_TRUE(chip);
  for (int32_t y = 0; y < chip->height; ++y)
    std::copy_n(chip->row(y), chip->stride(), capture.row(60 + y) + 4 * 150);
  for (int32_t x = 0; x < 3; ++x) capture.row(61)[4 * (151 + x)] ^= 0xFF;

  const ButtonPicture which[] = {ButtonPicture::kQuickJoin, ButtonPicture::kChip7};
  const auto checks = CheckPictures(capture.view(), which, ButtonPictures());
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(CheckLine(checks[0]), "QuickJoinTemplate found " + std::to_string(left + 74 / 2) + " " +
                                      std::to_string(top + 15 - 8));
  EXPECT_EQ(CheckLine(checks[1]), "Chip7Template not found: nearest " +
                                      std::to_string(150 + 31 / 2) + " " +
                                      std::to_string(60 + 17 - 9) + ", 3 of 558 pixels differ");
}

}  // namespace
}  // namespace yunfan
