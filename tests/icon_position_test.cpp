/*
 * Checks where a 32 by 32 icon is placed in client areas larger than, equal to and smaller than
 * itself.
 */
#include <gtest/gtest.h>

#include "installer/icon_position.h"

TEST(IconPositionTest, CentredWithDivisionsTruncatedTowardZero) {
  // Each expected coordinate is (client - 32 + 1) / 2, so 36 gives 2.
  struct {
    int clientWidth, clientHeight, x, y;
  } cases[] = {
      {36, 36, 2, 2},    // 5 / 2
      {20, 36, -5, 2},   // -11 / 2 is -5, not -6
      {32, 32, 0, 0},
      {31, 30, 0, 0},    // 0 / 2 and -1 / 2
      {0, 0, -15, -15},  // -31 / 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clientWidth << "x" << c.clientHeight);
    const IconPosition at = CentredIconPosition(c.clientWidth, c.clientHeight, 32, 32);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}
