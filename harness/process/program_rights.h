// The rights of the programs the harness runs for a case: the program under
// test and the emulator that runs it (not the harness's own tools, such as
// compilers, nm or objdump, which it trusts).
//
//  - Run by a user other than root, the harness changes nothing: programs
//    have that user's rights.
//  - Run as root, by default each program runs under an unprivileged user
//    and group id of its own (the program user: SUITE_PROGRAM_USER=UID[:GID],
//    default 60777:60777, which the harness uses for nothing else and which
//    needs no account; 0 keeps root). The supervisor drops to it in the
//    program's process just before exec. A case's working directory and its
//    captured streams belong to that user; a binary it could not reach (one
//    under /root) is copied once for the run to where it can. A checkout
//    that user cannot enter (the harness's own directory unreachable) keeps
//    programs at root's rights, which the harness says once on stderr.
//  - Sandboxed (--sandbox, or SUITE_SANDBOX=1 in the environment), each
//    program runs in bubblewrap as well: the system read-only, no network,
//    its own user, PID, IPC, UTS and cgroup namespaces and a new session.
//    The sandbox is made once per worker, around its supervisor, which gives
//    each case a fresh inside (fresh_inside.h): new mount, PID and IPC
//    namespaces, a private empty /tmp and /dev/shm, its working directory
//    the one writable place, and no capability; all the case started dies
//    with its PID namespace (wine's server too, which each win64 case
//    starts there), and the sandbox with its supervisor. Where the
//    sandbox cannot be made, programs are not run at all.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "target_info.h"
#include "temp_dir.h"

namespace suite {

struct ProgramUser {
  uid_t uid;
  gid_t gid;
};

// The user programs drop to: only when the harness runs as root and the
// setting does not keep root. Read from the environment once; a malformed
// setting throws std::runtime_error saying what it must be.
std::optional<ProgramUser> program_user();

// Whether programs run sandboxed: SUITE_SANDBOX=1 at the start, or as set
// here by a command's option (process-wide).
bool sandboxed();
void set_sandboxed(bool on);

// Sets sandboxing for a scope (the round trip's verify) and puts it back.
class SandboxScope {
 public:
  explicit SandboxScope(bool on) : before_(sandboxed()) { set_sandboxed(on); }
  ~SandboxScope() { set_sandboxed(before_); }
  SandboxScope(const SandboxScope&) = delete;
  SandboxScope& operator=(const SandboxScope&) = delete;

 private:
  bool before_;
};

// How a program sees a file's owner. In the sandbox's user namespace
// bubblewrap maps only its own real user and group (the program user's, or
// the harness's when it is not root) onto themselves; the kernel shows every
// other id, root's included, as its overflow id.
// A namespace may also show the mapped user as another id (shown_owner.h).
struct OwnerView {
  uid_t mapped_uid;
  gid_t mapped_gid;
  uid_t overflow_uid;  // /proc/sys/kernel/overflowuid
  gid_t overflow_gid;  // /proc/sys/kernel/overflowgid
  std::optional<uid_t> shown_uid = std::nullopt;  // what mapped_uid reads as inside; nullopt: itself
  uid_t uid(uid_t id) const { return id == mapped_uid ? shown_uid.value_or(id) : overflow_uid; }
  gid_t gid(gid_t id) const { return id == mapped_gid ? id : overflow_gid; }
};

// The view of a namespace that maps `uid` and `gid` onto themselves and no
// other id. The overflow ids are read once; throws std::runtime_error
// naming the file when one cannot be read.
OwnerView overflow_owner_view(uid_t uid, gid_t gid);

// The view of owners programs have now: nullopt when they are not sandboxed
// (they see every id as it is). The overflow ids are read once; throws
// std::runtime_error naming the file when one cannot be read.
std::optional<OwnerView> program_owner_view();

// Why programs of `target` cannot be run sandboxed here, in one line, or ""
// when they can: bubblewrap missing, or namespaces that cannot be made
// (tried once per process). Every target's programs can: wine's server
// starts with its program's first call, inside the case's fresh inside,
// so it opens files in the program's own view (fresh_inside.h).
std::string cannot_sandbox(const TargetInfo& target);

// The command that starts a worker's sandbox around `supervisor` (given the
// words `channel` and --fresh-insides), as the program user when there is
// one. The program's words reach it over the supervisor's channel, so no
// limit of bubblewrap's command line applies to them.
std::vector<std::string> sandbox_supervisor_command(const std::vector<std::string>& supervisor,
                                                     const std::string& channel);

// The command that runs `argv` in a sandbox of its own (`./suite run
// --sandbox`, one program per command), with `directory` its writable
// working directory. Paths in `argv` under the system's temporary
// directory (a copy of a binary) are bound read-only into the private /tmp.
// Its words pass through bubblewrap's command line (at most 9000 words).
std::vector<std::string> sandbox_command(const std::vector<std::string>& argv, const std::filesystem::path& directory);

// Replaces this process with `argv` (searched in PATH) as a program under
// test, with the rights above: sandboxed in this working directory when
// that is on, and as the program user. Returns only by throwing.
[[noreturn]] void exec_as_program(std::vector<std::string> argv);

// Gives `path` (a case's fresh directory, an emulator's state) to the
// program user, if there is one; with `recursive`, everything under it too.
// Throws std::runtime_error naming the path on a failure.
void give_to_program_user(const std::filesystem::path& path, bool recursive = false);

// Whether the program user can reach and read `path` (its directories
// searchable, the file readable and, with `execute`, executable).
bool program_user_can_read(const std::filesystem::path& path, bool execute);

// A binary as the program user runs it: the same path where that user can
// reach it, else one copy for the whole run (not per case) in a directory
// of the harness's that the user can read, removed afterwards.
class ReachableBinary {
 public:
  explicit ReachableBinary(const std::string& binary);
  ~ReachableBinary();
  ReachableBinary(const ReachableBinary&) = delete;
  ReachableBinary& operator=(const ReachableBinary&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<TempDir> copy_dir_;  // holds the copy, if one was made
};

}  // namespace suite
