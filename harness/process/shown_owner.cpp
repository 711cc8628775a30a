#include "shown_owner.h"

#include <unistd.h>

#include <mutex>

#include "path_search.h"
#include "subprocess.h"

namespace suite {
namespace {

// util-linux's unshare: it makes the namespace, writes the one-line maps
// (denying setgroups first, as an unprivileged group map requires) and
// executes the program in place, so the program keeps the process the
// supervisor started.
std::vector<std::string> namespace_words(uid_t uid, const std::string& unshare) {
  return {unshare, "--user", "--map-user=" + std::to_string(uid), "--map-group=" + std::to_string(::getgid()), "--"};
}

std::string probe() {
  const auto unshare = find_in_path("unshare");
  if (!unshare) return "unshare (util-linux) is not on the PATH";
  SpawnRequest request;
  request.argv = namespace_words(static_cast<uid_t>(-2), unshare->string());
  request.argv.push_back("true");
  const SpawnResult result = spawn_and_wait(request);
  if (result.ending == SpawnResult::Ending::exited && result.exit_status == 0) return "";
  std::string why = result.stderr_bytes.substr(0, result.stderr_bytes.find('\n'));
  return "no user namespace can be made here (" + (why.empty() ? describe_ending(result) : why) + ")";
}

}  // namespace

bool owner_needs_showing(uid_t uid) { return ::geteuid() != 0 && uid != ::geteuid(); }

std::string cannot_show_owner() {
  if (sandboxed()) return "the sandbox's user namespace maps only the user's own id";
  static std::once_flag once;
  static std::string why;
  std::call_once(once, [] { why = probe(); });
  return why;
}

std::vector<std::string> shown_owner_command(uid_t uid, const std::vector<std::string>& argv) {
  std::vector<std::string> words = namespace_words(uid, find_in_path("unshare").value_or("unshare").string());
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

OwnerView shown_owner_view(uid_t uid) {
  OwnerView view = overflow_owner_view(::geteuid(), ::getgid());
  view.shown_uid = uid;
  return view;
}

}  // namespace suite
