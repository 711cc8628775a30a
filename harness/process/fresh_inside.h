// Each case's fresh inside of a worker's sandbox. The supervisor of a
// sandboxed worker runs inside one bubblewrap sandbox for all its runs (the
// system read-only, no network, its own user, PID, IPC and UTS namespaces),
// holding capabilities in the sandbox's user namespace only. Ahead of each
// run (as soon as the one before has ended) it starts a small init in new
// mount, PID and IPC namespaces, which makes the case a private empty /tmp
// and /dev/shm and a /proc of the new PID namespace, and waits. When the
// run comes, the init binds the case's working directory writable at its
// own path (and the files of the harness's temporary directory that the run
// names, read-only: a copy of a binary), and starts the program without
// any capability. When the program ends the init tells its end and exits,
// and every process left in the namespace dies with it; the namespaces and
// their mounts go with the last of them. So nothing of one case (no file,
// no process, no mount, no IPC object) is there for the next, and an inside
// serves one run only. An emulator's server that its program starts (wine's,
// from the case's first wine call, its socket in the case's /tmp) is one
// of the case's processes: it opens files in the case's view and dies with
// the case, so a Windows program reaches no more than a Linux one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string_view>

#include "supervisor_protocol.h"

namespace suite {

// A case's init as the supervisor sees it.
struct Inside {
  pid_t init = -1;
  int pidfd = -1;     // readable once the init has ended
  int reports = -1;   // what the init tells: that the program started or could not, and its end
  int requests = -1;  // where its run goes
};

// Starts an init that makes a case's fresh mounts and waits for its run.
// False with errno set when it could not be started; a mount that fails is
// told when the run comes.
bool prepare_inside(Inside& inside);

// Hands a prepared inside its run (the harness's message: `run` encoded,
// `fds` its streams). True once the program has started; else false with
// `step` and `error` saying why, the init reaped and the inside closed.
bool start_inside(Inside& inside, std::string_view run, std::span<const int> fds, SupervisorReport::Step& step,
                  int& error);

// Once the init has been reaped: the program's `exited` report (its wait
// status and peak resident memory) as the init told it, or nullopt when the
// init ended before the program did (killed with it). Closes the reports.
std::optional<SupervisorReport> program_end(Inside& inside);

}  // namespace suite
