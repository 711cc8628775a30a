// A user's decompiler as the round trip runs it: a command given as one
// line of words, in which {binary} stands for the program to decompile and
// {output} for the C file to write (without {output}, what it prints on
// standard output is taken as the C). The words are split as a shell splits
// them (quotes group, a backslash escapes) but nothing is expanded, and
// each placeholder's path is put inside the word that holds it: the command
// never passes through a shell. Each run is contained like any program the
// suite runs: a fresh directory of its own holding a copy of the binary, a
// time limit, a bound on what it prints, and nothing it starts outliving it.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace suite {

struct DecompilerCommand {
  std::vector<std::string> words;
  bool writes_file() const;  // has {output}; otherwise its standard output is the C
};

// Throws std::invalid_argument on an open quote, a trailing backslash, no
// words, or no {binary}.
DecompilerCommand parse_decompiler_command(const std::string& line);

// The words with every {binary} and {output} replaced by the paths.
std::vector<std::string> decompiler_argv(const DecompilerCommand& command, const std::filesystem::path& binary,
                                         const std::filesystem::path& output);

// Thrown when the command's program cannot be started at all (not found,
// not executable): one clear error for the whole round trip rather than one
// per binary.
struct DecompilerNotStarted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DecompileLimits {
  std::chrono::milliseconds timeout = std::chrono::minutes(10);
  std::size_t output_limit = std::size_t{64} << 20;  // bytes of each stream, and of stdout taken as C
};

struct Decompiled {
  bool produced = false;
  std::string why;   // when not produced: how the run ended, or what it left out
  std::string log;   // the end of what it printed on standard error
  double seconds = 0;
};

// Runs the decompiler on a copy of `binary` in a fresh directory and, when
// it succeeds and leaves C behind, writes that C to `source`. Never throws
// for a fault of the decompiler's; throws DecompilerNotStarted when it
// cannot be started at all.
Decompiled decompile(const DecompilerCommand& command, const std::filesystem::path& binary,
                     const std::filesystem::path& source, const DecompileLimits& limits);

}  // namespace suite
