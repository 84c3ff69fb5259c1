#include "vision/image_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace yunfan {
namespace image_library_test {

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
  许可证类& templateSearch = library.Permit(PermitId::FindTemplateInWindow);
  templateSearch.Enter();
  std::promise<void> entered;
  std::future<void> enteredSignal = entered.get_future();
  std::thread colourSearch([&] {
    PermitGuard guard(library.Permit(PermitId::FindColourInWindow));
    entered.set_value();
  });
  // A bounded wait while the template search's permit is still held: were the
  // two one lock, the colour search would get in only after the release.
  const bool enteredWhileHeld =
      enteredSignal.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  templateSearch.Leave();
  colourSearch.join();
  EXPECT_TRUE(enteredWhileHeld);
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
