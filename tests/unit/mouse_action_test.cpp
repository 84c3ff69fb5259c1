#include "input/mouse_action.h"

#include <gtest/gtest.h>

namespace yunfan {
namespace mouse_action_test {

using Messages = std::vector<PostedMessage>;

constexpr uint32_t kMove = 0x0200, kLDown = 0x0201, kLUp = 0x0202, kLDbl = 0x0203, kRDown = 0x0204,
                   kRUp = 0x0205, kRDbl = 0x0206, kMDown = 0x0207, kMUp = 0x0208, kMDbl = 0x0209,
                   kWheel = 0x020A, kContext = 0x007B;

TEST(MouseActionTest, PointWords) {
  struct Case {
    int32_t x, y;
    uint32_t word;
  } cases[] = {{100, 200, 0x00C80064},     {-1, -1, 0xFFFEFFFF}, {2, 2, 0x00020002},
               {65535, 32767, 0x7FFFFFFF}, {0, -1, 0xFFFF0000},  {-5, 0, 0xFFFFFFFB}};
  for (const auto& c : cases) EXPECT_EQ(PointWord(c.x, c.y), c.word) << c.x << "," << c.y;
}

TEST(MouseActionTest, MessagesOfEveryButtonAndAction) {
  constexpr uint32_t p = 0x00C80064;  // (100, 200)
  constexpr uint32_t q = 0x024702AD;  // the same point shifted by (585, 383)
  const PostedMessage move{kMove, 2, p};
  struct Case {
    int32_t button, action;
    Messages expected;
  } cases[] = {
      {1, 1, {move, {kLDown, 1, p}, {kLUp, 0, p}}},
      {0, 0, {move, {kLDown, 1, p}, {kLUp, 0, p}}},
      {1, 2, {move, {kLDown, 1, p}, {kLUp, 0, p}, {kLDbl, 0, p}}},
      {1, 3, {move, {kLDown, 1, p}}},
      {1, 4, {move, {kLUp, 0, p}}},
      {1, 7, {move}},
      {2, 1, {move, {kRDown, 2, p}, {kRUp, 2, p}, {kContext, 0x000206AE, q}}},
      {2, 2, {move, {kRDown, 2, p}, {kRUp, 2, p}, {kRDbl, 0, p}, {kContext, 0x000206AE, q}}},
      {2, 9, {move, {kContext, 0x000206AE, q}}},
      {3, 1, {move, {kMDown, 0x10, p}, {kMUp, 0, p}}},
      {3, 2, {move, {kMDown, 0x10, p}, {kMUp, 0, p}, {kMDbl, 0, p}}},
      {3, 4, {move, {kMUp, 0, p}}},
      {4, 1, {{kWheel, 0x00780010, q}}},
      {4, 9, {{kWheel, 0x00780010, q}}},
      {5, 3, {{kWheel, 0xFF880010, q}}},
      {6, 1, {move}},
      {-1, 1, {move}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MouseActionMessages(100, 200, c.button, c.action), c.expected)
        << "button " << c.button << " action " << c.action;
}

TEST(MouseActionTest, NotFoundPointAndShiftedWordsWrap) {
  EXPECT_EQ(MouseActionMessages(-1, -1, 1, 1)[1].lParam, 0xFFFEFFFFu);
  // 0xFFFEFFFF + 25100873 wraps modulo 2^32.
  EXPECT_EQ(MouseActionMessages(-1, -1, 4, 1)[0].lParam, 0x017E0248u);
}

}  // namespace
}  // namespace yunfan
