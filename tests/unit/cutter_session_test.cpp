#include "app/cutter_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bot/button_templates.h"
#include "tests/support/test_files.h"
#include "vision/template_search.h"

namespace yunfan {
namespace cutter_session_test {

using platform::CanvasInput;
using platform::CanvasKey;
using Kind = CanvasInput::Kind;

constexpr uint32_t kFelt = 0x1E5A2D;
constexpr Point kQuickJoinAt{300, 200};  // its top-left corner on the table

// A table's image: the felt with the carried quick-join picture on it.
BgraImage TableImage(uint32_t felt = kFelt) {
  BgraImage image;
  image.width = 800;
  image.height = 600;
  image.pixels.resize(image.stride() * 600);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      uint8_t* p = image.row(y) + 4 * x;
      p[0] = static_cast<uint8_t>(felt);
      p[1] = static_cast<uint8_t>(felt >> 8);
      p[2] = static_cast<uint8_t>(felt >> 16);
    }
  const auto button = DecodeBmp(QuickJoinTemplate());
  for (int32_t y = 0; y < button->height; ++y)
    std::copy_n(button->row(y), button->stride(),
                image.row(kQuickJoinAt.y + y) + 4 * kQuickJoinAt.x);
  return image;
}

Rect QuickJoinRect() {
  const auto button = DecodeBmp(QuickJoinTemplate());
  return {kQuickJoinAt.x, kQuickJoinAt.y, kQuickJoinAt.x + button->width,
          kQuickJoinAt.y + button->height};
}

CutterSession::Setup SavingInto(const std::filesystem::path& folder) {
  CutterSession::Setup setup;
  setup.directory = folder;
  return setup;
}

CanvasInput Mouse(Kind kind, Point at) {
  CanvasInput input;
  input.kind = kind;
  input.at = at;
  return input;
}

CanvasInput Key(CanvasKey key, bool shift = false, char character = 0) {
  CanvasInput input;
  input.kind = Kind::kKey;
  input.key = key;
  input.shift = shift;
  input.character = character;
  return input;
}

class CutterSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::FreshFolder("cut") / "mine";
    session_ = std::make_unique<CutterSession>(SavingInto(folder_));
    session_->failed = [this](const std::string& words) { failures_.push_back(words); };
    session_->OfferImage(TableImage(), "health: sound");
  }

  // Chooses the row of a picture as a person clicks it.
  void Choose(ButtonPicture picture) {
    const auto mode = CutterList(TableMode::kFivePlayer);
    for (int32_t index = 0; index < static_cast<int32_t>(mode.size()); ++index)
      if (mode[index] == picture)
        session_->Handle(Mouse(Kind::kPress, CutterLayout::Middle(session_->layout().row(index))));
  }

  void Click(Point at) {
    session_->Handle(Mouse(Kind::kPress, at));
    session_->Handle(Mouse(Kind::kRelease, at));
  }

  void Drag(Point from, Point to) {
    session_->Handle(Mouse(Kind::kPress, from));
    session_->Handle(Mouse(Kind::kDrag, {(from.x + to.x) / 2, (from.y + to.y) / 2}));
    session_->Handle(Mouse(Kind::kDrag, to));
    session_->Handle(Mouse(Kind::kRelease, to));
  }

  std::filesystem::path folder_;
  std::unique_ptr<CutterSession> session_;
  std::vector<std::string> failures_;
};

TEST_F(CutterSessionTest, AClickProposesTheButtonAndSaveMakesItsRowFoundWhereItIs) {
  Choose(ButtonPicture::kQuickJoin);
  ASSERT_EQ(session_->chosen(), ButtonPicture::kQuickJoin);
  // The carried picture is on this image, so its row says found; a picture
  // not there is missing.
  EXPECT_EQ(session_->RowState(ButtonPicture::kHint), "missing");
  const Rect button = QuickJoinRect();
  Click({button.left + 3, button.top + 3});
  ASSERT_TRUE(session_->rectangle());
  EXPECT_EQ(*session_->rectangle(), button);
  session_->Handle(Key(CanvasKey::kNone, false, 's'));
  ASSERT_TRUE(failures_.empty()) << failures_.front();
  ASSERT_EQ(session_->saved().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "QuickJoinTemplate.png"));
  const Point centre =
      TemplateCentre({button.left, button.top}, static_cast<int32_t>(button.width()),
                     static_cast<int32_t>(button.height()));
  EXPECT_EQ(session_->RowState(ButtonPicture::kQuickJoin),
            "found at " + std::to_string(centre.x) + " " + std::to_string(centre.y));
  // The next picture is chosen for the next cut.
  EXPECT_EQ(session_->chosen(), CutterList(TableMode::kFivePlayer)[8]);
  const std::string note = session_->ClosingNote();
  EXPECT_NE(note.find("saved QuickJoinTemplate"), std::string::npos) << note;
  EXPECT_NE(note.find("yunfan --pictures " + testing_support::Utf8(folder_)), std::string::npos)
      << note;
}

// A cut one pixel off to the right still holds felt on one side: the saved
// picture is what was shown in the rectangle, and the row tells at once
// whether it is found.
TEST_F(CutterSessionTest, ADragThenArrowsAdjustTheRectangleThatIsSaved) {
  Choose(ButtonPicture::kHint);
  Drag({100, 100}, {109, 104});
  ASSERT_TRUE(session_->rectangle());
  EXPECT_EQ(*session_->rectangle(), (Rect{100, 100, 110, 105}));
  session_->Handle(Key(CanvasKey::kRight));
  session_->Handle(Key(CanvasKey::kDown, true));
  EXPECT_EQ(*session_->rectangle(), (Rect{101, 100, 111, 106}));
  session_->Handle(Key(CanvasKey::kEnter));
  ASSERT_TRUE(failures_.empty()) << failures_.front();
  // Plain felt is everywhere: found at the first place it fits.
  EXPECT_EQ(session_->RowState(ButtonPicture::kHint).rfind("found at", 0), 0u);
}

TEST_F(CutterSessionTest, FreezingKeepsTheImageUntilUnfrozen) {
  session_->Handle(Mouse(Kind::kPress, CutterLayout::Middle(session_->layout().freezeButton())));
  ASSERT_TRUE(session_->frozen());
  session_->OfferImage(TableImage(0x000080), "health: sound");
  EXPECT_EQ(session_->Render().row(5)[0], kFelt & 0xFF);
  session_->Handle(Key(CanvasKey::kNone, false, 'f'));
  EXPECT_FALSE(session_->frozen());
  session_->OfferImage(TableImage(0x000080), "health: sound");
  const BgraImage shown = session_->Render();
  EXPECT_EQ(shown.row(5)[0], 0x80);
}

TEST_F(CutterSessionTest, SavingWithoutARowOrARectangleOrIntoAFileSaysWhy) {
  session_->Handle(Key(CanvasKey::kNone, false, 's'));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_.back().find("choose"), std::string::npos) << failures_.back();
  Choose(ButtonPicture::kHint);
  session_->Handle(Key(CanvasKey::kNone, false, 's'));
  ASSERT_EQ(failures_.size(), 2u);
  EXPECT_NE(failures_.back().find("drag a rectangle"), std::string::npos) << failures_.back();

  const auto file = testing_support::FreshFolder("a-file") / "file";
  { std::ofstream(file) << "x"; }
  CutterSession blocked(SavingInto(file / "mine"));
  std::vector<std::string> said;
  blocked.failed = [&](const std::string& words) { said.push_back(words); };
  blocked.OfferImage(TableImage(), "health: sound");
  blocked.Handle(Mouse(Kind::kPress, CutterLayout::Middle(blocked.layout().row(0))));
  blocked.Handle(Mouse(Kind::kPress, {10, 10}));
  blocked.Handle(Mouse(Kind::kDrag, {20, 20}));
  blocked.Handle(Mouse(Kind::kRelease, {20, 20}));
  blocked.Handle(Key(CanvasKey::kEnter));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said.front().find("cannot make the folder"), std::string::npos) << said.front();
  EXPECT_EQ(blocked.message(), said.front());
  EXPECT_TRUE(blocked.saved().empty());
  EXPECT_EQ(blocked.ClosingNote(), "yunfan --cut: no picture was saved\n");
}

TEST_F(CutterSessionTest, TheCloseButtonClosesAndNothingElseDoes) {
  EXPECT_FALSE(session_->Handle(Mouse(Kind::kPress, {400, 300})));
  EXPECT_FALSE(session_->Handle(Key(CanvasKey::kEscape)));
  EXPECT_TRUE(session_->Handle(
      Mouse(Kind::kPress, CutterLayout::Middle(session_->layout().closeButton()))));
}

// With near options a button drawn a shade off is found near, as a pass
// with them would find it; without, it is missing.
TEST(CutterNearTest, ARowSaysFoundNearWithNearOptions) {
  BgraImage image = TableImage();
  const Rect button = QuickJoinRect();
  for (int32_t y = button.top; y < button.bottom; ++y)
    for (int32_t x = button.left; x < button.right; ++x) {
      uint8_t* p = image.row(y) + 4 * x;
      p[1] = static_cast<uint8_t>(p[1] > 250 ? p[1] - 6 : p[1] + 6);
    }
  const auto folder = testing_support::FreshFolder("near");
  CutterSession exact(SavingInto(folder));
  exact.OfferImage(image, "health: sound");
  EXPECT_EQ(exact.RowState(ButtonPicture::kQuickJoin), "missing");
  CutterSession::Setup setup = SavingInto(folder);
  setup.near = NearPlay{.tolerance = 16, .sharePercent = 0.0};
  CutterSession near(std::move(setup));
  near.OfferImage(image, "health: sound");
  const Point centre =
      TemplateCentre({button.left, button.top}, static_cast<int32_t>(button.width()),
                     static_cast<int32_t>(button.height()));
  EXPECT_EQ(near.RowState(ButtonPicture::kQuickJoin),
            "found near " + std::to_string(centre.x) + " " + std::to_string(centre.y));
}

// Every picture is in the list once, the mode's first, so one run can cut
// all fifteen.
TEST(CutterListTest, ListsTheModesPicturesFirstThenEveryOther) {
  for (const TableMode mode : {TableMode::kFivePlayer, TableMode::kTongbi}) {
    const auto list = CutterList(mode);
    const auto first = mode == TableMode::kTongbi ? TongbiPictures() : FivePlayerPictures();
    ASSERT_EQ(list.size(), kButtonPictureCount);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), list.begin()));
    std::vector<ButtonPicture> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

}  // namespace cutter_session_test
}  // namespace yunfan
