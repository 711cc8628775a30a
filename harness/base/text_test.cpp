/*
 * Checks joining on empty, single and blank words, and reading on awkward bytes and a missing
 * file.
 */
#include "text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace suite {
namespace {

TEST(Text, JoinPutsTheSeparatorBetweenWordsOnly) {
  struct Row {
    std::vector<std::string> words;
    const char* separator;
    const char* joined;
  };
  for (const Row& r : std::vector<Row>{{{}, ", ", ""},
                                       {{"one"}, ", ", "one"},
                                       {{"a", "", "c"}, " ", "a  c"},
                                       {{"x", "y"}, "", "xy"}})
    EXPECT_EQ(join(r.words, r.separator), r.joined);
}

TEST(Text, ReadFileGivesEveryByteAndNamesAFileItCannotRead) {
  // The process id keeps test processes running at once off each other's file.
  const auto file = std::filesystem::temp_directory_path() / ("text_test." + std::to_string(::getpid()));
  // The length is given because the second byte is a NUL, where a plain C string would end.
  const std::string bytes("a\0b\r\n\xff", 6);
  std::ofstream(file, std::ios::binary) << bytes;
  EXPECT_EQ(read_file(file), bytes);
  std::filesystem::remove(file);
  try {
    read_file(file);
    // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
    FAIL() << "read a file that is gone";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read " + file.string());
  }
}

}  // namespace
}  // namespace suite
