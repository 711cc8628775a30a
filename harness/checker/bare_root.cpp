#include "bare_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "path_search.h"
#include "release_location.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

bool writable_directory(const fs::path& dir) {
  std::error_code error;
  return fs::is_directory(dir, error) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// The first directory down to `dir` (itself included) that users other
// than its owner cannot search, or "".
std::string closed_to_others(const fs::path& dir) {
  const fs::path full = fs::absolute(dir).lexically_normal();
  fs::path at = full.root_path();
  for (const auto& part : full.relative_path()) {
    if (part.empty()) continue;
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return at.string();
    at /= part;
  }
  struct stat st {};
  if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return at.string();
  return "";
}

}  // namespace

std::vector<std::string> fit_process_to_machine(const fs::path& release) {
  std::vector<std::string> notes;
  std::error_code error;
  if (const char* tmp = std::getenv("TMPDIR"); !(tmp && *tmp && writable_directory(tmp)) && !writable_directory("/tmp")) {
    const fs::path own = release / kResultsDir / "tmp";
    fs::create_directories(own);
    ::setenv("TMPDIR", own.c_str(), 1);
    notes.push_back("no writable /tmp here: temporary directories go under " + own.string());
  }
  if (!fs::exists("/dev/null", error))
    notes.push_back("no /dev/null here: what the supervisors write goes to an unnamed file instead");
  if (!fs::exists("/proc/self", error))
    notes.push_back("no /proc here: processes a program leaves behind cannot be found, so they are not ended");
  // As root with the default program user (an id no file here belongs to),
  // programs must be able to enter the release and the temporary
  // directory as anyone may. The harness reads the setting once, at its
  // first run, so it is settled here, before.
  const char* setting = std::getenv("SUITE_PROGRAM_USER");
  if (::geteuid() == 0 && !(setting && *setting)) {
    for (const fs::path& dir : {release, fs::temp_directory_path()}) {
      if (const auto barrier = closed_to_others(dir); !barrier.empty()) {
        ::setenv("SUITE_PROGRAM_USER", "0", 1);
        notes.push_back("programs run as the invoking user (root), not as the program user: other users cannot enter " +
                        barrier);
        break;
      }
    }
  }
  return notes;
}

namespace {

// The instruction set this checker is built for, as a triple begins.
#if defined(__aarch64__)
constexpr std::string_view kOwnArchitecture = "aarch64";
#elif defined(__x86_64__)
constexpr std::string_view kOwnArchitecture = "x86_64";
#else
constexpr std::string_view kOwnArchitecture = "";
#endif

// Whether this machine runs `t`'s Linux programs itself: its triple is of
// the checker's own instruction set.
bool runs_itself(const TargetInfo& t) {
  return !kOwnArchitecture.empty() && t.triple.starts_with(std::string(kOwnArchitecture) + "-linux-");
}

// A natively run target's dynamic loader where the machine has none at
// its path (a bare root) but the release's sysroot does: the words that run
// a program through it, its libraries from the sysroot's directories that
// hold a C library; empty where the machine's own serves.
std::vector<std::string> sysroot_loader(const TargetInfo& t) {
  std::error_code error;
  if (!t.emulator.empty() || t.sysroot.empty() || !fs::is_directory(t.sysroot, error)) return {};
  std::vector<std::string> words;
  std::string library_path;
  for (auto it = fs::recursive_directory_iterator(t.sysroot, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const fs::path inside = "/" / fs::relative(it->path(), t.sysroot);
    if (name.starts_with("ld-linux")) {
      if (fs::exists(inside, error)) return {};  // the machine has its own loader
      if (words.empty()) words = {it->path().string()};
    }
    if (name == "libc.so.6") library_path += (library_path.empty() ? "" : ":") + it->path().parent_path().string();
  }
  if (words.empty() || library_path.empty()) return {};
  words.insert(words.end(), {"--library-path", library_path});
  return words;
}

}  // namespace

std::vector<std::string> fit_config_to_machine(SuiteConfig& config, const std::string& target, bool runner_given) {
  std::vector<std::string> notes;
  if (runner_given) return notes;
  for (auto& t : config.targets) {
    if (t.target != target) continue;
    if (!t.emulator.empty() && runs_itself(t)) {
      notes.push_back(t.target + ": this machine runs its programs itself, not under " +
                      fs::path(t.emulator_program.empty() ? t.emulator.front() : t.emulator_program).filename().string());
      t.emulator.clear();
      t.emulator_program.clear();
    }
    if (auto loader = sysroot_loader(t); !loader.empty()) {
      notes.push_back(t.target + ": the machine has no dynamic loader of its own: programs run through the release's, " +
                      loader.front());
      t.emulator = std::move(loader);
      continue;
    }
    if (t.emulator.empty() || !t.not_run.empty()) continue;
    const std::string& program = t.emulator.front();
    if (program.find('/') != std::string::npos ? executable_file(program) : find_in_path(program).has_value())
      continue;
    const std::string what = t.emulator_program.empty() ? program : t.emulator_program;
    t.not_run = "it runs under " + fs::path(what).filename().string() + ", which is not on PATH here" +
                (t.target == "win64" ? " (win64 needs wine)" : "");
    notes.push_back(t.target + ": " + t.not_run + ": its cases are skipped");
  }
  return notes;
}

}  // namespace suite
