// What the harness's tests look for after a run: the processes that carry
// a given word in their command line (a tag that a test passes to its
// fixture program, which its forked children and qemu's inherit), and
// whether this test process still has children of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace suite::testing {

// Live processes (zombies aside) with `tag` as one of their arguments.
inline std::vector<int> processes_tagged(const std::string& tag) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string bytes((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    bool tagged = false;
    for (size_t from = 0; from < bytes.size() && !tagged;) {
      size_t end = bytes.find('\0', from);
      if (end == std::string::npos) end = bytes.size();
      tagged = bytes.compare(from, end - from, tag) == 0;
      from = end + 1;
    }
    if (!tagged) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z') found.push_back(std::stoi(name));
  }
  return found;
}

// True when this process has no child at all, running or waiting to be reaped.
inline bool has_no_children() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// A tag no other run of the tests uses at the same time.
inline std::string unique_tag(const std::string& what) {
  return "suite-test-" + what + "-" + std::to_string(::getpid());
}

}  // namespace suite::testing
