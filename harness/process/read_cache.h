// What a tool prints about one file (objdump's disassembly and symbol table,
// readelf's frame dump, llvm-dwarfdump's debug information, nm), kept by the
// file's content: staging reads each binary once to write its ground truth,
// and the checks, the ground-truth check and a rebuild from another path
// (whose binaries must be the same bytes) take the same text from the cache
// instead of running the tool again.
//
// An entry's key is the SHA-256 of the tool's file as it is now (its path,
// size and time), the tool's other words and the file's own SHA-256; the
// text is stored with the file's path replaced by a marker, since the tools
// print it and a byte-identical file elsewhere must read the same. Entries
// are written whole (a temporary file, then a rename), so concurrent
// readers and writers of one cache never see half of one. The cache is only
// an optimisation: without one, or when it cannot be written, the tool runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace suite {

// The cache this process uses (empty: none, every read runs its tool). The
// build sets it from its stage plan and the checks from the suite's
// configuration; both name build/reads in the checkout.
void use_read_cache(const std::filesystem::path& dir);
const std::filesystem::path& read_cache();

// `tool_output(argv)` (see subprocess.h), where `file` is one of `argv`'s
// words, from the cache when it holds the same tool's output on the same
// bytes with the same other words.
std::string file_tool_output(const std::vector<std::string>& argv, const std::filesystem::path& file);

// Removes the entries of this process's cache that no read has used for
// `unused_for` (a hit marks its entry used), and temporary files left by a
// writer that died, so that the cache keeps what the current binaries need
// and not every binary ever staged. Returns how many files it removed.
int prune_read_cache(std::chrono::hours unused_for);
// What staging prunes: a month unused.
inline constexpr std::chrono::hours kReadCacheKeeps{24 * 30};

// How many reads this process answered from the cache and how many ran
// their tool, for the build's and the benchmark's figures.
struct ReadCacheCounts {
  long hits = 0, runs = 0;
};
ReadCacheCounts read_cache_counts();

}  // namespace suite
