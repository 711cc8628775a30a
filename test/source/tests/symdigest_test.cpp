// The sample symdigest prints the hash of one name only; its elf_hash is
// checked here on names that reach the folding of the top four bits.
#include <gtest/gtest.h>

extern "C" unsigned int symdigest_elf_hash(const char* name);

namespace {

TEST(SymdigestElfHash, MatchesTheKnownValues) {
  struct Row {
    const char* name;
    unsigned int hash;
  } rows[] = {
      {"", 0x0u},                      // the loop's test comes before the first character
      {"main", 0x737FEu},              // what the sample prints
      {"\xFF", 0xFFu},                 // a character above 127 adds 255, not -1
      {"abcdefghij", 0x0ABAA66Au},     // folding first acts at the seventh character
      {"abcdefg", 0x0789ABA7u},        // right after that first fold
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0x10EFu},  // high characters, folded from the seventh on
  };
  for (const auto& row : rows) EXPECT_EQ(symdigest_elf_hash(row.name), row.hash) << '"' << row.name << '"';
}

}  // namespace
