// The harness's supervisors (see supervisor.h): started on demand, one for
// each run in progress at a time, and kept between runs, so that a run
// costs the harness a message to a waiting process rather than a new one.
// Sandboxed runs have supervisors of their own, each in its worker's
// sandbox, made once and kept as long as the supervisor is; a run that will
// have many workers starts their sandboxes ahead (start_sandboxes), so that
// they are made side by side while the run prepares.
// A supervisor that has gone away is noticed and replaced. At the
// harness's exit every waiting supervisor is ended and reaped.
#pragma once

#include <sys/types.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace suite {

class Supervisor;

// Starts supervisors in workers' sandboxes until `count` of them wait (or
// are being made), without waiting for any: each makes its sandbox while
// the caller goes on, and the first runs find them ready. One that fails
// to come up is noticed at its first run and replaced, as any is. Throws
// std::runtime_error when one cannot be started at all.
void start_sandboxes(unsigned count);

// A supervisor lent to one run. Whatever way the run is left, an exception
// included, a lease that was not given back ends its supervisor, which
// kills the run's program and all it started, and reaps it before the
// destructor returns.
class SupervisorLease {
 public:
  // Sends `run` (encode_run's bytes) with the program's stream descriptors
  // to a waiting supervisor, or to a new one; with `sandboxed`, to one in a
  // worker's sandbox. Throws std::runtime_error when no supervisor can be
  // started or sent the run.
  SupervisorLease(std::string_view run, std::span<const int> streams, bool sandboxed);
  ~SupervisorLease();
  SupervisorLease(const SupervisorLease&) = delete;
  SupervisorLease& operator=(const SupervisorLease&) = delete;

  int channel() const;  // the supervisor's reports come from here
  pid_t pid() const;
  // Asks the supervisor to kill what is left of the run and finish.
  void end_run();
  // The supervisor went away during the run: reaps it, and says how it
  // ended for an error message ("killed by signal 9 (Killed)").
  std::string lost();
  // The run is finished: the supervisor waits for the next one.
  void give_back();

 private:
  std::unique_ptr<Supervisor> supervisor_;
  bool sandboxed_;
};

}  // namespace suite
