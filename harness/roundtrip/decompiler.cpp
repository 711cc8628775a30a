#include "decompiler.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "command_words.h"
#include "temp_dir.h"
#include "subprocess.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBinary = "{binary}";
constexpr std::string_view kOutput = "{output}";

// The last `lines` lines of `text`, for a message.
std::string tail(const std::string& text, int lines) {
  std::size_t from = text.size();
  while (from > 0 && text[from - 1] == '\n') --from;
  // Trailing newlines are already dropped, so they do not count as lines. For "a\nb\nc\n" and two
  // lines, `end` is 5, `from` moves to 3 and then 1, and the result is "b\nc".
  std::size_t end = from;
  for (int n = 0; n < lines && from > 0; ++n) {
    from = text.rfind('\n', from - 1);
    // There are fewer lines than asked for, so the text is kept from its start.
    if (from == std::string::npos) {
      from = 0;
      break;
    }
  }
  while (from < end && text[from] == '\n') ++from;
  return text.substr(from, end - from);
}

}  // namespace

bool DecompilerCommand::writes_file() const {
  for (const auto& w : words)
    if (w.find(kOutput) != std::string::npos) return true;
  return false;
}

DecompilerCommand parse_decompiler_command(const std::string& line) {
  DecompilerCommand command{split_command_words(line, "the decompiler command")};
  bool names_binary = false;
  for (const auto& w : command.words) names_binary |= w.find(kBinary) != std::string::npos;
  if (!names_binary)
    throw std::invalid_argument("the decompiler command must say where the binary goes: {binary} (and where the C "
                                "goes: {output}, or it is read from standard output)");
  return command;
}

std::vector<std::string> decompiler_argv(const DecompilerCommand& command, const fs::path& binary,
                                         const fs::path& output) {
  std::vector<std::string> argv = command.words;
  for (auto& word : argv) {
    // One pass from left to right, so that a path that itself holds a
    // placeholder's text is not replaced again.
    std::size_t at = 0;
    std::string out;
    while (true) {
      // npos is the largest size_t, so the minimum is the nearer placeholder, or npos when neither
      // is left. In "{binary} {output}" the first is found at 0 and `at` becomes 8; the second is
      // found at 9 and `at` becomes 17, the end.
      std::size_t b = word.find(kBinary, at), o = word.find(kOutput, at);
      std::size_t next = std::min(b, o);
      if (next == std::string::npos) {
        out += word.substr(at);
        break;
      }
      out += word.substr(at, next - at);
      out += next == b ? binary.string() : output.string();
      at = next + (next == b ? kBinary.size() : kOutput.size());
    }
    word = std::move(out);
  }
  return argv;
}

Decompiled decompile(const DecompilerCommand& command, const fs::path& binary, const fs::path& source,
                     const DecompileLimits& limits) {
  TempDir fresh("suite-decompile");
  // A command that changes its input, or writes beside it, touches this copy and not the staged
  // binary.
  const fs::path copy = fresh.path() / binary.filename();
  fs::copy_file(binary, copy);
  const fs::path output = fresh.path() / source.filename();

  SpawnRequest request;
  request.argv = decompiler_argv(command, copy, output);
  request.working_directory = fresh.path();
  request.timeout = limits.timeout;
  request.stdout_limit = request.stderr_limit = limits.output_limit;
  SpawnResult run = spawn_and_wait(request);

  Decompiled result;
  result.seconds = std::chrono::duration<double>(run.elapsed).count();
  result.log = tail(run.stderr_bytes, 20);
  if (run.ending == SpawnResult::Ending::failed_to_start)
    throw DecompilerNotStarted("the decompiler cannot be started: " + run.start_error +
                               " (give the program's path, or put its directory in PATH)");
  // C left behind by a run that failed or was stopped is not used, even if the file looks
  // complete.
  if (run.ending != SpawnResult::Ending::exited || run.exit_status != 0) {
    result.why = "the decompiler failed: " + describe_ending(run);
    return result;
  }
  std::string c;
  if (command.writes_file()) {
    std::ifstream in(output, std::ios::binary);
    if (!in) {
      result.why = "the decompiler wrote no file at {output}";
      return result;
    }
    c.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    c = std::move(run.stdout_bytes);
  }
  // Blank output is reported here as not produced, instead of reaching the compiler as an empty
  // source.
  if (c.find_first_not_of(" \t\r\n") == std::string::npos) {
    result.why = command.writes_file() ? "the decompiler's {output} file is empty"
                                       : "the decompiler printed nothing (its command has no {output})";
    return result;
  }
  std::ofstream out(source, std::ios::binary);
  out << c;
  // Closing flushes what is still buffered, so the check below also sees a write that fails late,
  // as on a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + source.string());
  result.produced = true;
  return result;
}

}  // namespace suite
