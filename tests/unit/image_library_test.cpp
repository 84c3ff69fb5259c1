#include "vision/image_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace yunfan {
namespace {

class ImageLibraryTest : public testing::Test {
 protected:
  void TearDown() override { ImageLibrary::Stop(); }
};

TEST_F(ImageLibraryTest, StartCreatesElevenPermitsAndFourEmptySharedBitmaps) {
  EXPECT_FALSE(ImageLibrary::IsRunning());
  ImageLibrary::Start();
  ASSERT_TRUE(ImageLibrary::IsRunning());
  ImageLibrary& library = ImageLibrary::Get();
  std::set<许可证类*> permits;
  for (std::size_t i = 0; i < kPermitCount; ++i)
    permits.insert(&library.Permit(static_cast<PermitId>(i)));
  EXPECT_EQ(permits.size(), kPermitCount);
  for (新位图操作类* shared : {&library.ColourProbeBitmap(), &library.ColourByteBitmap(),
                               &library.ImageConvertBitmap(), &library.PatternBitmap()}) {
    EXPECT_FALSE(shared->GetBitmapHandle());
    EXPECT_TRUE(shared->GetPixelBytes().empty());
  }
  ImageLibrary::Stop();
  EXPECT_FALSE(ImageLibrary::IsRunning());
}

TEST_F(ImageLibraryTest, PermitsOfDifferentSearchesDoNotBlockEachOther) {
  ImageLibrary::Start();
  ImageLibrary& library = ImageLibrary::Get();
  PermitGuard template_search(library.Permit(PermitId::FindTemplateInWindow));
  std::atomic<bool> entered{false};
  std::thread colour_search([&] {
    PermitGuard guard(library.Permit(PermitId::FindColourInWindow));
    entered = true;
  });
  colour_search.join();
  EXPECT_TRUE(entered);
}

TEST_F(ImageLibraryTest, StartsAgainAfterStop) {
  ImageLibrary::Start();
  ImageLibrary::Stop();
  ImageLibrary::Start();
  EXPECT_TRUE(ImageLibrary::IsRunning());
  EXPECT_TRUE(ImageLibrary::Get().ColourProbeBitmap().CreateBlank(1, 1, 32));
}

}  // namespace
}  // namespace yunfan
