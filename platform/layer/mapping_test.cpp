/*
 * Checks the conversions of Mapping in both supported modes against worked pixel values.
 */
#include "layer/mapping.h"

#include <gtest/gtest.h>

TEST(Mapping, LometricIsTenthsOfAMillimetreUpwardsAt96Dpi) {
  const layer::Mapping metric{MM_LOMETRIC};
  struct Case {
    int x, y;
    LONG dx, dy;
  };
  // 96 / 254 pixels per unit; halves round away from zero.
  const Case cases[] = {
      {0, 0, 0, 0},         {100, -100, 38, 38},   {600, -600, 227, 227},  {350, -350, 132, 132},
      {700, -600, 265, 227}, {254, -254, 96, 96},  {-100, 100, -38, -38},
  };
  for (const auto& c : cases) {
    const POINT p = metric.to_device(c.x, c.y);
    EXPECT_EQ(p.x, c.dx) << c.x;
    EXPECT_EQ(p.y, c.dy) << c.y;
  }
  // 30 * 96 / 254 is 11.34, hence 11.
  EXPECT_EQ(metric.width_to_device(30), 11);
  EXPECT_EQ(metric.height_to_device(500), 189);
  // The way back divides: 115 / (96 / 254) is 304.27, hence 304.
  EXPECT_EQ(metric.width_to_logical(115), 304);
}

TEST(Mapping, TextModeIsPixels) {
  const layer::Mapping pixels;
  const POINT p = pixels.to_device(12, 34);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 34);
  // 3 is neither MM_TEXT (1) nor MM_LOMETRIC (2).
  EXPECT_FALSE(layer::Mapping::supported(3));
}
