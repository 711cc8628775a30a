/*
 * Answers a read of a file by a tool from a directory of stored outputs, and runs the tool only
 * when no entry matches. file_tool_output builds a key from the tool's identity, its words and the
 * file's content hash, and the entry's file name is the hash of that key. Text goes through
 * replace_all in both directions: real path to marker when stored, marker to the caller's path
 * when read. The directory and the two counters are shared by the whole process.
 */
#include "read_cache.h"

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "atomic_file.h"
#include "runner.h"
#include "sha256.h"
#include "subprocess.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPathMarker = "\x01{file}\x01";

// The path has no lock, unlike the counters, so use_read_cache must be called while no other
// thread reads.
fs::path& cache_dir() {
  static fs::path dir;
  return dir;
}

std::atomic<long> hits{0}, runs{0};

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern matches at every position, so the loop below would not end.
  if (from.empty()) return text;
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The tool's file as it is now, or "" when it cannot be found (the read then
// runs uncached, and the tool's own start reports what is wrong).
std::string tool_identity(const std::string& tool) {
  try {
    // Symbolic links are resolved first, so pointing a link at another version of the tool changes
    // the identity.
    const fs::path program = fs::canonical(find_runner_program(tool));
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) return "";
    std::ostringstream out;
    out << program.string() << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    return out.str();
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

void use_read_cache(const fs::path& dir) { cache_dir() = dir; }

const fs::path& read_cache() { return cache_dir(); }

ReadCacheCounts read_cache_counts() { return {hits.load(), runs.load()}; }

std::string file_tool_output(const std::vector<std::string>& argv, const fs::path& file) {
  const fs::path& dir = cache_dir();
  const std::string path = file.string();
  std::string identity = dir.empty() || argv.empty() ? "" : tool_identity(argv.front());
  if (identity.empty()) {
    ++runs;
    return tool_output(argv);
  }
  std::string key = identity;
  // The NUL before each word keeps the boundaries in the key: "ab" "c" and "a" "bc" give different
  // keys. Only a word equal to the whole path becomes the marker.
  for (size_t i = 1; i < argv.size(); ++i) key += '\0' + (argv[i] == path ? std::string(kPathMarker) : argv[i]);
  key += '\0' + sha256_file(file);
  const std::string name = sha256_text(key);
  const fs::path entry = dir / name.substr(0, 2) / (name + ".txt");
  if (std::ifstream in{entry, std::ios::binary}) {
    std::ostringstream text;
    text << in.rdbuf();
    if (in.good() || in.eof()) {
      ++hits;
      std::error_code error;
      fs::last_write_time(entry, fs::file_time_type::clock::now(), error);  // used: kept by pruning
      return replace_all(text.str(), kPathMarker, path);
    }
  }
  ++runs;
  // A failing tool throws here, before anything is stored.
  std::string text = tool_output(argv);
  std::error_code error;
  fs::create_directories(entry.parent_path(), error);
  try {
    write_atomically(entry, replace_all(text, path, kPathMarker));
  } catch (const std::runtime_error&) {
    // Not kept: the next read runs the tool again.
  }
  return text;
}

int prune_read_cache(std::chrono::hours unused_for) {
  const fs::path& dir = cache_dir();
  std::error_code error;
  if (dir.empty() || !fs::is_directory(dir, error)) return 0;
  const auto oldest = fs::file_time_type::clock::now() - unused_for;
  // A temporary file older than an hour belongs to a writer that died.
  const auto oldest_temporary = fs::file_time_type::clock::now() - std::chrono::hours(1);
  int removed = 0;
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    // Each increment sets error afresh, so a file that fails is skipped, while a failed increment
    // ends the walk.
    if (!it->is_regular_file(error)) continue;
    const fs::path& file = it->path();
    const auto time = fs::last_write_time(file, error);
    if (error) continue;
    const bool stale = file.extension() == ".txt"   ? time < oldest
                       : file.extension() == ".tmp" ? time < oldest_temporary
                                                    : false;
    if (stale && fs::remove(file, error)) ++removed;
  }
  return removed;
}

}  // namespace suite
