#include "emulator_session.h"

#include <stdexcept>

#include "program_rights.h"
#include "subprocess.h"

namespace suite {

void run_emulator_session(const TargetInfo& target, const std::string& verb) {
  if (target.session.empty()) return;
  if (verb != "start" && verb != "ensure" && verb != "stop")
    throw std::invalid_argument("session verb must be start, ensure or stop, not '" + verb + "'");
  SpawnRequest request;
  request.argv = target.session;
  request.argv.push_back(verb);
  request.extra_env = target.environment();
  // Run as root, the helper is told whom the emulator runs as: the state it
  // keeps (a wine prefix) must belong to that user, and so must the server
  // it starts.
  if (const auto user = program_user())
    request.extra_env["SUITE_PROGRAM_IDS"] = std::to_string(user->uid) + ":" + std::to_string(user->gid);
  request.capture = false;
  // What the helper starts to outlive it (wine's server and services) is
  // the point of the session: it must not be killed as left running.
  request.spared_helpers = target.emulator_processes;
  request.timeout = std::chrono::minutes(10);  // making a wine prefix takes up to a minute on a busy machine
  SpawnResult result = spawn_and_wait(request);
  if (result.ending != SpawnResult::Ending::exited || result.exit_status != 0)
    throw std::runtime_error(target.target + ": '" + request.argv.front() + " " + verb + "' failed (" +
                             (result.ending == SpawnResult::Ending::failed_to_start ? result.start_error
                                                                                   : describe_ending(result)) +
                             ")");
}

}  // namespace suite
