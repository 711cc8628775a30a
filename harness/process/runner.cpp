#include "runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "atomic_file.h"
#include "command_words.h"
#include "path_search.h"
#include "subprocess.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

// The search resumes after the inserted text, so a value containing its own placeholder does not
// loop. The pattern must not be empty.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
  return s;
}

// Lines left empty once trailing spaces and carriage returns are dropped are skipped: " \r\nfoo
// 1.0\r\n" gives "foo 1.0".
std::string first_line(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) return line;
    start = end + 1;
  }
  return "";
}

}  // namespace

std::vector<std::string> runner_words(const std::string& line, const TargetInfo& target) {
  // Splitting comes before the placeholders are replaced, so a sysroot with a space in it stays
  // within one word.
  std::vector<std::string> words = split_command_words(line, "the runner");
  for (auto& word : words) {
    if (word.find("{sysroot}") != std::string::npos) {
      if (target.sysroot.empty())
        throw std::invalid_argument("the runner names {sysroot}, but " + target.target + " declares no sysroot");
      word = replace_all(word, "{sysroot}", target.sysroot);
    }
    word = replace_all(word, "{triple}", target.triple);
  }
  return words;
}

fs::path find_runner_program(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    if (!fs::exists(program)) throw RunnerNotStarted("the runner " + program + " does not exist");
    if (!executable_file(program)) throw RunnerNotStarted("the runner " + program + " is not an executable file");
    return program;
  }
  if (auto found = find_in_path(program)) return *found;
  throw RunnerNotStarted("the runner " + program + " is not found in PATH (give its path, or install it)");
}

std::string version_line(const fs::path& program) {
  SpawnRequest request;
  request.argv = {program.string(), "--version"};
  request.timeout = std::chrono::seconds(30);
  // 64 KiB for each stream; a program that prints more ends as output_limit and is refused below.
  request.stdout_limit = request.stderr_limit = 64 << 10;
  SpawnResult run = spawn_and_wait(request);
  // std::invalid_argument is the type that resolve_runner catches to add its advice about
  // --runner-version.
  if (run.ending != SpawnResult::Ending::exited || run.exit_status != 0)
    throw std::invalid_argument(program.string() + " --version: " + describe_ending(run));
  std::string line = first_line(run.stdout_bytes);
  if (line.empty()) line = first_line(run.stderr_bytes);
  if (line.empty()) throw std::invalid_argument(program.string() + " --version printed nothing");
  return line;
}

std::string remembered_version_line(const fs::path& program, const fs::path& memo_dir) {
  if (memo_dir.empty()) return version_line(program);
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return version_line(program);
  // The program as it is now: a runner replaced or upgraded is asked again.
  std::ostringstream identity;
  identity << program.string() << " " << st.st_size << " " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
  // Slashes become underscores to give one flat name per path: /usr/bin/env is remembered in
  // _usr_bin_env.version.
  std::string file = program.string();
  for (char& c : file)
    if (c == '/') c = '_';
  fs::create_directories(memo_dir);
  const fs::path memo = memo_dir / (file + ".version");
  // One process asks while the others of the run wait for its answer.
  const int lock = ::open((memo_dir / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return version_line(program);
  ::flock(lock, LOCK_EX);
  std::string line;
  try {
    std::ifstream in(memo);
    std::string recorded;
    // The memo has two lines, the identity and then the version. It is read under the lock, so a
    // process that waited finds the answer just written.
    if (std::getline(in, recorded) && recorded == identity.str() && std::getline(in, line) && !line.empty()) {
      ::close(lock);
      return line;
    }
    line = version_line(program);
    write_atomically(memo, identity.str() + "\n" + line + "\n");
  } catch (...) {
    ::close(lock);
    throw;
  }
  ::close(lock);
  return line;
}

Runner resolve_runner(const TargetInfo& target, const RunnerChoice& choice, bool version, const fs::path& memo_dir) {
  Runner runner;
  runner.words = choice.line.empty() ? target.emulator : runner_words(choice.line, target);
  if (choice.line.find("{sysroot}") != std::string::npos) runner.environment = target.loader_env;
  if (runner.words.empty()) {
    runner.version = choice.version.empty() ? "native" : choice.version;
    return runner;
  }
  fs::path program;
  try {
    program = find_runner_program(runner.words.front());
  } catch (const RunnerNotStarted& e) {
    // A target whose programs are not run needs its emulator for nothing.
    if (!choice.line.empty() || target.not_run.empty()) throw;
    runner.version = std::string("unknown: ") + e.what();
    return runner;
  }
  // The target's own emulator tells its version, not a program it runs under.
  if (choice.line.empty() && !target.emulator_program.empty()) program = target.emulator_program;
  if (!version) return runner;
  if (!choice.version.empty()) {
    runner.version = choice.version;
    return runner;
  }
  try {
    runner.version = remembered_version_line(program, memo_dir);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(std::string("cannot tell the runner's version (") + e.what() +
                                "): give it with --runner-version TEXT");
  }
  return runner;
}

Runner use_runner(SuiteConfig& config, const std::string& target, const RunnerChoice& choice, bool version,
                  const fs::path& memo_dir) {
  config.target(target);  // an unknown name is refused with the known ones
  for (auto& t : config.targets) {
    if (t.target != target) continue;
    Runner runner = resolve_runner(t, choice, version, memo_dir);
    t.emulator = runner.words;
    for (const auto& [name, value] : runner.environment) t.emulator_env[name] = value;
    // Why the declared emulator runs none of the target's programs says
    // nothing of a runner the user brings: the cases run under that one.
    if (!choice.line.empty()) t.not_run.clear();
    return runner;
  }
  return {};
}

Runner declared_runner(const TargetInfo& target, const fs::path& memo_dir) {
  try {
    return resolve_runner(target, {}, true, memo_dir);
  } catch (const std::exception& e) {
    // The declared words are kept, and the reason for the failure goes into the version text.
    return Runner{target.emulator, std::string("unknown: ") + e.what()};
  }
}

std::string runner_text(const Runner& runner) {
  if (runner.words.empty()) return runner.version;
  std::string words;
  for (const auto& w : runner.words) words += (words.empty() ? "" : " ") + w;
  return words + " (" + runner.version + ")";
}

}  // namespace suite
