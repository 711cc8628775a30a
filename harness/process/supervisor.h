// The process that stands between the harness and one program it runs.
// Forked once per run, it makes itself the reaper of every process the
// program starts (a child subreaper), starts the program, reports how the
// program ended, and then, when the harness closes its command pipe (or
// exits, which closes it too), kills every process left of the program's
// tree and reports how many there were.
//
// Runs go on in parallel in threads of one harness process. A single
// process-wide reaper could not tell whose orphan is whose (a program may
// leave its process group and session); one reaper per run can: every
// orphan of a run's tree is re-parented to that run's supervisor.
//
// The supervisor is forked from a threaded process and never executes
// another image, so between the fork and its exit it makes only
// async-signal-safe calls, on memory prepared before the fork.
#pragma once

#include <cstdint>

namespace suite {

// What the supervisor runs. Every pointer refers to memory that the caller
// owns and keeps unchanged until the fork.
struct SupervisorPlan {
  const char* path = nullptr;        // the program, PATH search already done
  char* const* argv = nullptr;       // null-terminated
  char* const* envp = nullptr;       // null-terminated
  const char* directory = nullptr;   // the program's working directory; nullptr: this one
  std::uint64_t memory_limit = 0;    // the program's RLIMIT_DATA in bytes; 0: inherited
  int stdin_fd = -1;                 // the program's ends of its pipes; -1: inherited
  int stdout_fd = -1;
  int stderr_fd = -1;
  int report_fd = -1;                // SupervisorReport records go here
  int command_fd = -1;               // end of file here: end the run
  const char* const* spared = nullptr;  // null-terminated names of helper processes that
                                        // are not the program's: neither killed nor counted
};

// One fixed-size record, written whole (well under PIPE_BUF).
struct SupervisorReport {
  enum Kind : std::int32_t { started, start_failed, exited, finished };
  // Which step of starting the program failed.
  enum Step : std::int32_t { subreaper, pipe, fork, directory, limit, exec, pidfd };
  std::int32_t kind = started;
  std::int32_t value = 0;   // started: the program's pid; start_failed: errno;
                            // exited: its wait status; finished: processes killed besides it
  std::int64_t extra = 0;   // start_failed: the Step; exited: its peak resident memory in bytes
};

const char* step_name(SupervisorReport::Step step);

// Runs the supervisor in a freshly forked child; never returns.
[[noreturn]] void run_supervisor(const SupervisorPlan& plan);

}  // namespace suite
