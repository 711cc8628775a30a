#include "windows_command_line.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// Each word as wine put it on the command line of a program that printed
// GetCommandLineA() (wine 8.0), and which the C runtime split back into the
// same word.
TEST(WindowsCommandLine, QuotesEachWordAsTheCRuntimeReadsItBack) {
  struct {
    std::string word, quoted;
  } cases[] = {
      {"a1", "a1"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {" ", "\" \""},
      {"\t", "\"\t\""},
      {"  leading", "\"  leading\""},
      {"%PATH%", "%PATH%"},
      {"a\"b", "a\\\"b"},
      {"back\\\\", "back\\\\"},
      {"c\\\"d", "c\\\\\\\"d"},
      {"x\\y", "x\\y"},
      {"ends in a backslash\\", "\"ends in a backslash\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_windows_word(c.word), c.quoted) << "word: " << c.word;
}

TEST(WindowsCommandLine, NamesTheProgramByItsWindowsPathAlwaysQuoted) {
  EXPECT_EQ(windows_command_line("/tmp/wt/cl.exe", {"two words", "", "x"}), "\"Z:\\tmp\\wt\\cl.exe\" \"two words\" \"\" x");
}

}  // namespace
}  // namespace suite
