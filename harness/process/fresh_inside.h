// Each case's fresh inside of a worker's sandbox. The supervisor of a
// sandboxed worker runs inside one bubblewrap sandbox for all its runs (the
// system read-only, no network, its own user, PID, IPC and UTS namespaces),
// holding capabilities in the sandbox's user namespace only. For each run
// it starts a small init in new mount, PID and IPC namespaces, which gives
// the case a private empty /tmp and /dev/shm, its working directory
// writable at its own path (and the files of the harness's temporary
// directory that the run names, read-only: a copy of a binary), a /proc of
// the new PID namespace, and then starts the program without any
// capability. When the program ends the init tells its end and exits, and
// every process left in the namespace dies with it; the namespaces and
// their mounts go with the last of them. So nothing of one case (no file,
// no process, no mount, no IPC object) is there for the next.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "program_launch.h"
#include "supervisor_protocol.h"

namespace suite {

// A case's init as the supervisor sees it.
struct Inside {
  pid_t init = -1;
  int pidfd = -1;    // readable once the init has ended
  int reports = -1;  // what the init tells: the program's end
};

// Starts `launch` in a fresh inside, with `directory` (may be empty) its
// writable working directory and `read_only` the files to bind. Returns
// false with `launch.failed_step` and `launch.error` set when the program
// did not start; the init is reaped then.
bool start_inside(Launch& launch, const std::string& directory, const std::vector<std::string>& read_only,
                  Inside& inside);

// Once the init has been reaped: the program's `exited` report (its wait
// status and peak resident memory) as the init told it, or nullopt when the
// init ended before the program did (killed with it). Closes the reports.
std::optional<SupervisorReport> program_end(Inside& inside);

// The files among `words` that a case's inside must bind read-only: those
// under /tmp that are regular files in the worker's view.
std::vector<std::string> files_to_bind(const std::vector<std::string>& words);

}  // namespace suite
