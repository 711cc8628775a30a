// How the dialog program's tests run it: the staged program of the target
// under test, under that target's emulator, as its declaration gives the
// command. tests.cmake writes one file per target and names it in
// DIMTEXT_RUN_CONFIG, one NAME=VALUE per line:
//   target=     the target's name (artifacts are named after it)
//   program=    the staged program
//   emulator=   one word of the emulator's command per line, in order (none:
//               the program runs directly)
//   fallback=   optional: the host build of the same sources, run when
//               nothing is staged yet (the build machine's own target)
//   reference=  optional: x86_64's staged program, whose picture the
//               target's must equal
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct Program {
  std::string target;
  std::string path;
  std::vector<std::string> emulator;
  std::string reference;
  std::string error;  // why it cannot run; empty when it can
};

inline Program program_from_environment() {
  Program p;
  const char* config = std::getenv("DIMTEXT_RUN_CONFIG");
  if (!config) {
    p.error = "DIMTEXT_RUN_CONFIG is not set: run this test through ctest";
    return p;
  }
  std::ifstream in(config);
  if (!in) {
    p.error = std::string("cannot read ") + config + ": configure the host build again";
    return p;
  }
  std::string fallback;
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    const std::string name = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
    if (name == "target") p.target = value;
    else if (name == "program") p.path = value;
    else if (name == "emulator") p.emulator.push_back(value);
    else if (name == "fallback") fallback = value;
    else if (name == "reference") p.reference = value;
    else if (!name.empty()) p.error = std::string(config) + ": unknown setting '" + name + "'";
  }
  if (!p.error.empty()) return p;
  if (p.target.empty() || p.path.empty()) {
    p.error = std::string(config) + " names no target or no program";
  } else if (!std::filesystem::exists(p.path)) {
    if (!fallback.empty() && std::filesystem::exists(fallback)) {
      p.path = fallback;
    } else {
      p.error = p.path + " is not staged: run ./suite build";
    }
  }
  return p;
}

// The program of the test's target, chosen once; says which it runs.
inline const Program& program() {
  static const Program p = [] {
    Program chosen = program_from_environment();
    if (chosen.error.empty()) std::printf("running %s (%s)\n", chosen.path.c_str(), chosen.target.c_str());
    return chosen;
  }();
  return p;
}

inline std::string shell_quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct RunResult {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Runs the program with the environment settings `env` (NAME=VALUE words,
// already quoted for the shell) and the arguments `args`, with DISPLAY and
// the backend's settings removed from the inherited environment.
inline RunResult run_program(const Program& p, const std::string& env, const std::string& args = "") {
  std::string command = "env -u DISPLAY -u AFX_BACKEND -u AFX_OUTPUT " + env;
  for (const auto& w : p.emulator) command += " " + shell_quoted(w);
  command += " " + shell_quoted(p.path) + " " + args + " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe)) r.output += buf.data();
  const int s = pclose(pipe);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}
