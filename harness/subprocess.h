// Runs one program with an exact argument vector and standard input, no
// shell in between, and tells apart how it ended: a normal exit, a signal,
// a timeout (after which its whole process group is killed), or a failure to
// start at all.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace suite {

struct SpawnRequest {
  std::vector<std::string> argv;  // argv[0] is the program; searched in PATH if it has no '/'
  std::string stdin_bytes;        // written to the child's standard input, then closed
  std::chrono::milliseconds timeout{10000};
  std::map<std::string, std::string> extra_env;  // added to (or replacing in) the inherited environment
  bool capture = true;  // false: the child shares this process's standard streams
};

struct SpawnResult {
  enum class Ending { exited, signaled, timed_out, failed_to_start };
  Ending ending = Ending::failed_to_start;
  int exit_status = -1;  // valid when ending == exited
  int signal = 0;        // valid when ending == signaled
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string start_error;  // why the program could not be started
  std::chrono::nanoseconds elapsed{0};
};

SpawnResult spawn_and_wait(const SpawnRequest& request);

// "exit status 3", "killed by signal 11 (Segmentation fault)", ...
std::string describe_ending(const SpawnResult& result);

// Runs a tool (a compiler's --version, nm, objdump) and returns its standard
// output; throws std::runtime_error with the command, how it ended and the
// start of its standard error unless it exits with status 0.
std::string tool_output(const std::vector<std::string>& argv,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace suite
