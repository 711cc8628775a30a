/*
 * Checks hex() at zero, with letter digits, and at the largest 64-bit value, which fills all
 * sixteen digits.
 */
#include "hex.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(Hex, LowerCaseDigitsAfter0xWithoutLeadingZeros) {
  struct {
    uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0x0"}, {9, "0x9"}, {0xa, "0xa"}, {0x401a2c, "0x401a2c"}, {0xffffffffffffffffULL, "0xffffffffffffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(c.value), c.text);
}

}  // namespace
}  // namespace suite
