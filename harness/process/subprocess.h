// Runs one program with an exact argument vector and standard input, no
// shell in between, and tells apart how it ended: a normal exit, a signal,
// a timeout, too much output, running out of memory, or a failure to start
// at all. Whatever the program does, nothing it starts outlives the run:
// each run goes through a supervisor process (see supervisor.h), which
// runs one program at a time, reaps every orphan of the program's tree and
// kills all that remain when the run ends, counting them. Runs may go on
// in parallel from several threads; each has a supervisor to itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  std::filesystem::path working_directory;  // empty: this process's
  // Bytes kept of each captured stream; one byte more ends the run at once
  // (Ending::output_limit). 0: no bound.
  std::size_t stdout_limit = 0;
  std::size_t stderr_limit = 0;
  // The program's data limit (RLIMIT_DATA, which qemu-user tolerates where
  // an address-space limit would not), in bytes; 0: inherited.
  std::uint64_t memory_limit = 0;
  // Once the program itself has ended, how long descendants that still hold
  // its output pipes may go on writing before the pipes are closed.
  std::chrono::milliseconds drain_grace{300};
  // Names (as in /proc/PID/comm) of helper processes that the program's
  // runtime starts and that belong to the harness rather than to the
  // program (an emulator's shared server): neither killed nor counted.
  std::vector<std::string> spared_helpers;
  // Called once the program runs, with its process id (sandboxed, that of
  // its case's init, as the worker's sandbox numbers it). An exception thrown
  // here ends the run: the program and all it started are killed and reaped
  // before the exception leaves spawn_and_wait.
  std::function<void(int pid)> on_start;
  // Whose rights the program has (program_rights.h): the harness's own (its
  // tools), the program user's (an emulator's session helper), or those of
  // a program under test: the program user's, and sandboxed when that is on.
  enum class Rights { harness, program_user, program };
  Rights rights = Rights::harness;
};

struct SpawnResult {
  enum class Ending { exited, signaled, timed_out, failed_to_start, output_limit, out_of_memory };
  Ending ending = Ending::failed_to_start;
  int exit_status = -1;  // valid when ending == exited (or out_of_memory after an exit)
  int signal = 0;        // valid when ending == signaled (or out_of_memory after a signal)
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string start_error;  // why the program could not be started
  std::chrono::nanoseconds elapsed{0};
  std::string limited_stream;       // output_limit: "standard output" or "standard error"
  std::size_t output_limit = 0;     // output_limit: the bound that was passed
  std::uint64_t peak_memory = 0;    // the program's peak resident memory, bytes
  std::uint64_t memory_limit = 0;   // out_of_memory: the limit it ran into
  // Processes the program started that were still running when it ended
  // by itself and were killed then (spared helpers aside).
  int left_running = 0;
};

// Throws std::system_error when the harness itself cannot run it (no pipes,
// no process); a program that cannot start is a result, failed_to_start.
// A program that fails (or times out) after its resident memory reached
// half its memory_limit is taken to have run out of memory.
SpawnResult spawn_and_wait(const SpawnRequest& request);

// "exit status 3", "killed by signal 11 (Segmentation fault)", ...
std::string describe_ending(const SpawnResult& result);

// Runs a tool (a compiler's --version, nm, objdump) and returns its standard
// output; throws std::runtime_error with the command, how it ended and the
// start of its standard error unless it exits with status 0.
std::string tool_output(const std::vector<std::string>& argv,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace suite
