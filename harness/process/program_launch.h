// Starting one program's process from the supervisor (supervisor.h) or from
// a case's init in a worker's sandbox (fresh_inside.h): its process group,
// standard streams, directory, data limit, user and signal dispositions,
// then its image. The child shares the caller's memory until its exec, so
// nothing is copied, and says there why it could not start.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "supervisor_protocol.h"

namespace suite {

// The harness's end is heard through the socket, so that a Ctrl-C or a kill
// of the harness still ends in the cleanup: the supervisor ignores these
// signals, and each program gets them back at their defaults.
inline constexpr int kSupervisorIgnoredSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE};

struct Launch {
  const char* path;
  char* const* argv;
  char* const* envp;
  const char* directory;       // nullptr: the caller's
  std::uint64_t memory_limit;  // 0: inherited
  uid_t uid;                   // 0: the caller's user and groups
  gid_t gid;
  int streams[3];              // the program's standard streams; -1: closed
  // In a worker's sandbox the caller holds capabilities in the sandbox's
  // user namespace (to make each case's mounts); the program holds none.
  bool drop_capabilities;
  SupervisorReport::Step failed_step;
  int error;  // 0: started
};

// The words' pointers a Launch of a run refers to.
struct LaunchWords {
  std::vector<char*> argv, envp;
};

// What starts `run`'s program with `streams` (-1: closed); `words` must
// outlive the launch. `run` is not copied: its strings are the words.
Launch launch_of(SupervisorRun& run, const int streams[3], bool drop_capabilities, LaunchWords& words);

// Starts the program; returns its pid, or -1 with `launch.failed_step` and
// `launch.error` saying why not. With `pidfd`, a pidfd of it is put there.
pid_t launch_program(Launch& launch, int* pidfd);

}  // namespace suite
