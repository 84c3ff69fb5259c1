/*
 * Checks the two steps from character hits to a number: ReadColumns() joins the hits into text by
 * column, and NumberFromReading() turns such a text into an integer. Rows play no part in the
 * order of the text, only the column and the order in which hits were tried.
 */
#include "vision/character_columns.h"

#include <gtest/gtest.h>

#include <vector>

namespace yunfan {
namespace character_columns_test {

TEST(TextCharacterColumns, ReadsColumnsLeftToRightLaterClaimsWinning) {
  struct Case {
    const char* name;
    int32_t width;
    std::vector<CharacterHits> tried;
    const char* text;
  };
  // Valid columns run from 0 to width - 1, so with width 10 a hit at 9 counts and one at 10 does
  // not. The INT32_MAX width rules out storage or loops sized by the width.
  const Case cases[] = {
      {"ordered by anchor column, not by trying", 40, {{"2", {{20, 5}}}, {"4", {{12, 5}}}}, "42"},
      {"nothing found", 40, {{"0", {}}, {"1", {}}}, ""},
      {"a later character wins the column", 40, {{"a", {{7, 3}}}, {"b", {{7, 9}}}}, "b"},
      // The bottom-up search finds the lower line first; the upper one wins.
      {"a later hit of one character wins", 40, {{"1", {{7, 9}, {7, 2}}}, {"2", {{8, 2}}}}, "12"},
      {"lines merged by column",
       40,
       {{"1", {{3, 20}, {30, 20}}}, {"2", {{10, 2}}}, {"3", {{25, 2}}}},
       "1231"},
      {"no gaps between characters", 400, {{"7", {{0, 0}, {399, 0}}}}, "77"},
      {"texts longer than a byte", 40, {{"十", {{5, 1}}}, {"12/", {{2, 1}}}}, "12/十"},
      {"hits outside the columns ignored",
       10,
       {{"x", {{-1, 0}, {10, 0}, {INT32_MAX, 0}}}, {"y", {{9, 0}}}},
       "y"},
      {"no columns", 0, {{"x", {{0, 0}}}}, ""},
      {"huge width costs nothing", INT32_MAX, {{"x", {{INT32_MAX - 1, 0}}}}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadColumns(c.width, c.tried), c.text);
  }
}

TEST(TextCharacterColumns, NumbersFromReadings) {
  struct Case {
    const char* reading;
    int32_t number;
  };
  // Reading stops at the first character that is not a digit, so "12/30" gives 12 and "/5" gives
  // 0; only an empty text gives -1. Values past the int32_t range stay at its maximum.
  const Case cases[] = {
      {"", -1},
      {"0", 0},
      {"000", 0},
      {"42", 42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"12/30", 12},
      {"/5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    EXPECT_EQ(NumberFromReading(c.reading), c.number);
  }
}

}  // namespace
}  // namespace yunfan
