/*
 * Checks the cache through its visible effects: the text returned and how far the hit and run
 * counters move. The tools are small sh scripts, so each expected output can be written out in
 * full. The counters belong to the process and are not reset between tests, so each test compares
 * against a snapshot taken beforehand.
 */
#include "read_cache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "runner.h"
#include "temp_dir.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// tool reads it.
void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// A "tool" that prints the file it reads and, like objdump, the file's path.
std::vector<std::string> cat_and_name(const fs::path& file) {
  // With sh -c, the word after the script becomes $0, so the path is a separate word that the
  // cache can replace by its marker.
  return {"sh", "-c", "cat \"$0\"; echo \" read from $0\"", file.string()};
}

// Unsets the cache on leaving the scope, also when a test returns early, so the next test starts
// without one.
struct CacheScope {
  explicit CacheScope(const fs::path& dir) { use_read_cache(dir); }
  ~CacheScope() { use_read_cache({}); }
};

TEST(ReadCache, SameBytesElsewhereAreReadOnceAndNameTheirOwnPath) {
  TempDir dir("suite-read-cache");
  const fs::path a = dir.path() / "a", b = dir.path() / "elsewhere-b", c = dir.path() / "c";
  write(a, "same bytes");
  write(b, "same bytes");
  write(c, "other bytes");
  CacheScope cache(dir.path() / "cache");
  const ReadCacheCounts before = read_cache_counts();
  EXPECT_EQ(file_tool_output(cat_and_name(a), a), "same bytes read from " + a.string() + "\n");
  EXPECT_EQ(file_tool_output(cat_and_name(b), b), "same bytes read from " + b.string() + "\n");
  EXPECT_EQ(file_tool_output(cat_and_name(c), c), "other bytes read from " + c.string() + "\n");
  const ReadCacheCounts after = read_cache_counts();
  EXPECT_EQ(after.runs - before.runs, 2);  // a's bytes, then c's
  EXPECT_EQ(after.hits - before.hits, 1);  // b: a's text, with b's path

  // Changed bytes are read again; other words are another read.
  write(a, "new bytes");
  EXPECT_EQ(file_tool_output(cat_and_name(a), a), "new bytes read from " + a.string() + "\n");
  std::vector<std::string> other_words = {"sh", "-c", "echo other words: $(cat \"$0\")", a.string()};
  EXPECT_EQ(file_tool_output(other_words, a), "other words: new bytes\n");
  // Neither read was a hit: the first had a new content hash, the second the same bytes but
  // another script word.
  EXPECT_EQ(read_cache_counts().runs - after.runs, 2);
}

TEST(ReadCache, WithoutACacheEveryReadRunsItsToolAndAFailureIsReported) {
  TempDir dir("suite-read-cache");
  const fs::path a = dir.path() / "a";
  write(a, "bytes");
  const ReadCacheCounts before = read_cache_counts();
  // No CacheScope exists yet, so the directory is empty and both identical reads run the tool.
  file_tool_output(cat_and_name(a), a);
  file_tool_output(cat_and_name(a), a);
  EXPECT_EQ(read_cache_counts().runs - before.runs, 2);

  // A tool that fails is not remembered: it fails each time, saying so.
  CacheScope cache(dir.path() / "cache");
  const std::vector<std::string> failing = {"sh", "-c", "echo broken >&2; exit 3", a.string()};
  EXPECT_THROW(file_tool_output(failing, a), std::runtime_error);
  EXPECT_THROW(file_tool_output(failing, a), std::runtime_error);
}

TEST(ReadCache, PruningRemovesWhatNoReadHasUsedForTheAgeGiven) {
  TempDir dir("suite-read-cache");
  const fs::path used = dir.path() / "used", unused = dir.path() / "unused";
  write(used, "kept");
  write(unused, "dropped");
  CacheScope cache(dir.path() / "cache");
  file_tool_output(cat_and_name(used), used);
  file_tool_output(cat_and_name(unused), unused);
  // Both entries made two months ago; then `used` is read again.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 60);
  for (const auto& e : fs::recursive_directory_iterator(dir.path() / "cache"))
    if (e.is_regular_file()) fs::last_write_time(e.path(), long_ago);
  // This hit sets the entry's time to now; the other entry stays 60 days old, past the 30 days
  // that kReadCacheKeeps allows.
  file_tool_output(cat_and_name(used), used);

  EXPECT_EQ(prune_read_cache(kReadCacheKeeps), 1);
  const ReadCacheCounts before = read_cache_counts();
  file_tool_output(cat_and_name(used), used);
  file_tool_output(cat_and_name(unused), unused);
  EXPECT_EQ(read_cache_counts().hits - before.hits, 1) << "the used entry is still there";
  EXPECT_EQ(read_cache_counts().runs - before.runs, 1) << "the unused one was removed";
}

}  // namespace
}  // namespace suite
