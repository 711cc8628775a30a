/*
 * Checks the escapes and the reported position of a difference, and that equal strings give no
 * report.
 */
#include "byte_diff.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(ByteDiff, EscapesAndLocatesTheFirstDifference) {
  EXPECT_EQ(escape_bytes(std::string("a\n\t\"\\\x01\xff", 7)), "a\\n\\t\\\"\\\\\\x01\\xff");
  // The second line starts at byte 9, so byte 14 is column 6.
  std::string d = describe_difference("line one\nline two\n", "line one\nline 2wo\n");
  EXPECT_NE(d.find("byte 14 (line 2, column 6)"), std::string::npos) << d;
  EXPECT_EQ(describe_difference("same", "same"), "");
}

}  // namespace
}  // namespace suite
