// Every file of the broken-resource corpus is refused with an error that
// names what is wrong; the good files are read whole.
#include "res/validate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

// A path that cannot be opened gives an empty vector, not an error, because the iterator over a
// failed stream already equals the end iterator.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

const std::filesystem::path kCorpus = AFX_RES_CORPUS_DIR;

}  // namespace

TEST(BrokenCorpus, EachFileIsRefusedWithItsReason) {
  // Each value is a part of the error message, not the whole, so offsets and prefixes may change
  // freely. Rewording one of these phrases in the reader needs the same change here.
  const std::map<std::string, std::string> expected = {
      {"empty.res", "too short"},
      {"no_marker.res", "empty marker"},
      {"header_too_small.res", "below the minimum of 32"},
      {"header_unaligned.res", "not a multiple of 4"},
      {"data_past_end.res", "runs past the end"},
      {"name_unterminated.res", "unterminated string in resource name"},
      {"dialog_truncated.res", "dialog template at offset"},
      {"dialog_not_extended.res", "only the extended form"},
      {"dialog_caption_unterminated.res", "unterminated string in caption"},
      {"icon_group_empty.res", "lists no images"},
      {"icon_group_image_missing.res", "which is missing"},
      {"icon_bad_depth.res", "unsupported depth"},
      {"icon_truncated.res", "truncated mask rows"},
      {"version_bad_signature.res", "bad signature"},
      {"version_child_overrun.res", "outside its parent's"},
  };
  std::size_t seen = 0;
  for (const auto& file : std::filesystem::directory_iterator(kCorpus / "broken")) {
    const std::string name = file.path().filename().string();
    auto it = expected.find(name);
    // ASSERT leaves the test here, because it->second below must not be read through the end
    // iterator.
    ASSERT_NE(it, expected.end()) << name << " has no expected reason in this test";
    ++seen;
    const auto bytes = read_file(file.path());
    try {
      res::validate_resources(bytes);
      // Reached only when nothing was thrown. Being non-fatal, it lets the remaining files still
      // be tried.
      ADD_FAILURE() << name << ": accepted";
    } catch (const res::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(it->second), std::string::npos) << name << ": " << e.what();
    }
  }
  // The loop sees only files that exist, so a deleted one would go unnoticed without this count.
  // File names in a directory are unique and each was found in the map, so equal counts mean that
  // every expected file was met.
  EXPECT_EQ(seen, expected.size()) << "corpus files are missing";
}

TEST(BrokenCorpus, GoodFilesAreReadWhole) {
  // No try block is needed: a ResourceError thrown by the validation fails the test by itself.
  const auto bytes = read_file(kCorpus / "good" / "small.res");
  const auto summary = res::validate_resources(bytes);
  EXPECT_EQ(summary.dialogs, 1u);
  EXPECT_EQ(summary.icon_groups, 1u);
  EXPECT_EQ(summary.icons, 1u);
  EXPECT_EQ(summary.versions, 1u);
}
