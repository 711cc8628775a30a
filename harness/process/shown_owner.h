// A file owner that the harness cannot give a fixture, shown to the program
// another way. Only root may give a file to another user; run by anyone
// else, the harness leaves the file its own and runs the program in a user
// namespace of its own that maps the id the case names onto the harness's
// user (one id, its own, is all an unprivileged namespace may map). Seen
// from inside, the harness's files belong to that id, and its group keeps
// its own id. A namespace that merely left the file's real owner unmapped
// would show it as the kernel's overflow id, not the one the case names.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "program_rights.h"

namespace suite {

// Whether a fixture owned by `uid` must be shown through a namespace: the
// harness is not root and `uid` is not its own.
bool owner_needs_showing(uid_t uid);

// Why an owner cannot be shown here, in one line, or "" when it can: the
// sandbox (whose user namespace maps only the user's own id) is on, or a
// user namespace cannot be made here (tried once per process).
std::string cannot_show_owner();

// `argv` run in a user namespace where the harness's user reads as `uid`
// and its group as itself.
std::vector<std::string> shown_owner_command(uid_t uid, const std::vector<std::string>& argv);

// How the program run by shown_owner_command sees owners: the harness's
// user as `uid`, its group as itself, every other id as the overflow ids.
OwnerView shown_owner_view(uid_t uid);

}  // namespace suite
