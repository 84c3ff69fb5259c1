#include "bot/button_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

  static std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // The folder's entries by name, each with its bytes (empty for a folder).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Contents() const {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> contents;
    for (const auto& entry : fs::directory_iterator(directory_))
      contents.emplace_back(entry.path().filename().string(),
                            entry.is_regular_file() ? Read(entry.path()) : std::vector<uint8_t>{});
    std::ranges::sort(contents);
    return contents;
  }

  static std::vector<uint8_t> CarriedBytes(ButtonPicture picture) {
    const auto bytes = CarriedPictures().Bytes(picture);
    return {bytes.begin(), bytes.end()};
  }

  // The start of a PNG file that claims a picture of this size, followed by
  // bytes that decode as nothing.
  static std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const uint32_t side : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(side >> shift));
    bytes.insert(bytes.end(), {8, 2, 0, 0, 0, 1, 2, 3, 4});
    bytes.resize(200, 0x5A);
    return bytes;
  }

  // A BMP file's headers claiming a 24-bit picture of this size, and no
  // pixels.
  static std::vector<uint8_t> BmpClaiming(int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(54, 0);
    const auto put = [&](std::size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, static_cast<uint32_t>(width));
    put(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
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
      {"continuetemplate.PNG", {0x89, 'P', 'N', 'G', 0, 0}, "not a PNG file"},
      // Refused by the size its header claims, before any pixel is decoded.
      {"ContinueTemplate.png", PngClaiming(100000, 4), "100000 x 4 pixels"},
      {"ContinueTemplate.png", PngClaiming(4, 513), "at most 512 pixels a side"},
      {"ContinueTemplate.bmp", BmpClaiming(600, 600), "600 x 600 pixels"},
      {"ContinueTemplate.bmp", BmpClaiming(20, -700), "20 x 700 pixels"},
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

// Names are matched whatever the case of their letters, as Windows names
// files; every other file is listed, so that a misnamed picture is not
// passed over in silence.
TEST_F(UserPicturesTest, NamesMatchInAnyCaseAndEveryOtherFileIsListed) {
  const BgraImage join = Striped(12, 7);
  Write("quickjointemplate.PNG", platform::EncodePng(join.view()));
  Write("HINTTEMPLATE.Bmp", CarriedBytes(ButtonPicture::kChip7));
  Write("notes.txt", {1});
  Write(".hidden", {1});
  Write("NoGrabTemplate.jpg", {1});
  fs::create_directories(directory_ / "old");
  std::string why;
  const auto pictures = ButtonPictures::WithUserFiles(directory_, why);
  ASSERT_TRUE(pictures) << why;
  EXPECT_TRUE(pictures->IsReplaced(ButtonPicture::kQuickJoin));
  EXPECT_EQ(DecodeBmp(pictures->Bytes(ButtonPicture::kQuickJoin))->pixels, join.pixels);
  EXPECT_TRUE(std::ranges::equal(pictures->Bytes(ButtonPicture::kHint),
                                 CarriedBytes(ButtonPicture::kChip7)));
  EXPECT_FALSE(pictures->IsReplaced(ButtonPicture::kNoGrab));
  const std::vector<std::string> ignored = {
      "ignored: .hidden — no picture of that name",
      "ignored: NoGrabTemplate.jpg — only a .bmp or .png file replaces a picture",
      "ignored: notes.txt — no picture of that name",
  };
  EXPECT_EQ(pictures->Ignored(), ignored);
}

// Two files for one picture are refused, naming both, whatever their case and
// before either is decoded.
TEST_F(UserPicturesTest, TwoFilesForOnePictureAreRefusedNamingBoth) {
  const std::pair<const char*, const char*> cases[] = {
      {"ContinueTemplate.bmp", "ContinueTemplate.png"},
      {"ContinueTemplate.BMP", "continuetemplate.png"},
  };
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(second);
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    Write(first, {1, 2, 3});
    Write(second, {4, 5, 6});
    std::string why;
    EXPECT_FALSE(ButtonPictures::WithUserFiles(directory_, why));
    EXPECT_NE(why.find(first), std::string::npos) << why;
    EXPECT_NE(why.find(second), std::string::npos) << why;
    EXPECT_NE(why.find("both give ContinueTemplate"), std::string::npos) << why;
  }
}

// A user's own pictures in the folder (any case, BMP or PNG) stop the export
// before it writes anything; told to write over them, it leaves a folder
// that reads back as the carried set (on Windows the name in other letters
// is the very file written, elsewhere another one that goes).
TEST_F(UserPicturesTest, ExportWritesOverAUsersPicturesOnlyWhenTold) {
  Write("hinttemplate.Bmp", {1, 2, 3});
  Write("chip7template.PNG", {4, 5, 6});
  Write("notes.txt", {7});
  const auto before = Contents();
  std::string why;
  EXPECT_EQ(ExportCarriedPictures(directory_, ExistingPictures::kRefuse, why),
            ExportResult::kRefused);
  EXPECT_NE(why.find("hinttemplate.Bmp"), std::string::npos) << why;
  EXPECT_NE(why.find("chip7template.PNG"), std::string::npos) << why;
  EXPECT_EQ(Contents(), before);

  ASSERT_EQ(ExportCarriedPictures(directory_, ExistingPictures::kWriteOver, why),
            ExportResult::kWritten)
      << why;
  const auto after = Contents();
  EXPECT_EQ(after.size(), kButtonPictureCount + 1);  // no temporary file left
  const auto pictures = ButtonPictures::WithUserFiles(directory_, why);
  ASSERT_TRUE(pictures) << why;
  for (const NamedTemplate& named : AllButtonTemplates())
    EXPECT_TRUE(
        std::ranges::equal(pictures->Bytes(*ButtonPictures::FromName(named.name)), named.bytes))
        << named.name;
  EXPECT_EQ(pictures->Ignored(),
            std::vector<std::string>{"ignored: notes.txt — no picture of that name"});
}

// Each file is written as a new file renamed into place: a link under a
// picture's name is replaced, and what it pointed at stays as it was.
TEST_F(UserPicturesTest, ExportReplacesALinkWithoutWritingThroughIt) {
  const fs::path precious = directory_ / "precious.bin";
  Write("precious.bin", {1, 2, 3});
  fs::create_directories(directory_ / "set");
  std::error_code error;
  fs::create_symlink(precious, directory_ / "set" / "HintTemplate.bmp", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  std::string why;
  ASSERT_EQ(ExportCarriedPictures(directory_ / "set", ExistingPictures::kWriteOver, why),
            ExportResult::kWritten)
      << why;
  EXPECT_EQ(Read(precious), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::is_symlink(directory_ / "set" / "HintTemplate.bmp"));
  EXPECT_EQ(Read(directory_ / "set" / "HintTemplate.bmp"), CarriedBytes(ButtonPicture::kHint));
}

// A file that cannot be put in place is named with the system's reason, and
// the new file written for it is not left behind.
TEST_F(UserPicturesTest, AnExportThatCannotWriteNamesTheFileAndLeavesNoTemporary) {
  fs::create_directories(directory_ / "HintTemplate.bmp" / "inside");
  std::string why;
  EXPECT_EQ(ExportCarriedPictures(directory_, ExistingPictures::kWriteOver, why),
            ExportResult::kFailed);
  EXPECT_NE(why.find("HintTemplate.bmp: "), std::string::npos) << why;
  for (const auto& [name, bytes] : Contents()) EXPECT_FALSE(name.ends_with(".tmp")) << name;
}

// The exported set is the carried one byte for byte, and reads back as such.
TEST_F(UserPicturesTest, ExportedPicturesReadBackAsTheCarriedOnes) {
  std::string why;
  ASSERT_EQ(ExportCarriedPictures(directory_ / "set", ExistingPictures::kRefuse, why),
            ExportResult::kWritten)
      << why;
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

}  // namespace button_pictures_test
}  // namespace yunfan
