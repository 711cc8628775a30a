/*
 * Reads the supervisor's command line, then either changes user and executes another program or
 * serves runs on an inherited socket; malformed words get the usage text and status 2.
 */
#include "supervisor_entry.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "supervisor.h"

namespace {

// Returns -1 for empty text, trailing characters ("3x"), overflow or a negative value; 0 is
// accepted.
long number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  return (!*text || *end || errno || n < 0) ? -1 : n;
}

int usage() {
  std::fprintf(stderr,
               "usage: suite-supervisor CHANNEL [--fresh-insides] | --as UID GID PROGRAM [WORD...] "
               "(started by the harness, not by hand)\n");
  return 2;
}

}  // namespace

namespace suite {

int supervisor_main(int argc, char** argv) {
  if (argc >= 5 && std::string_view(argv[1]) == "--as") {
    const long uid = number(argv[2]), gid = number(argv[3]);
    if (uid < 0 || gid < 0) return usage();
    // The user id changes last: without root's rights the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
      std::fprintf(stderr, "suite-supervisor: cannot become %ld:%ld: %s\n", uid, gid, std::strerror(errno));
      return 126;
    }
    ::execv(argv[4], argv + 4);
    // Reached only when execv fails, as success replaces this process.
    std::fprintf(stderr, "suite-supervisor: cannot start %s: %s\n", argv[4], std::strerror(errno));
    return 127;
  }
  const bool fresh = argc == 3 && std::string_view(argv[2]) == "--fresh-insides";
  const long channel = argc == 2 || fresh ? number(argv[1]) : -1;
  if (channel < 0) return usage();
  return serve_runs(static_cast<int>(channel), fresh);
}

}  // namespace suite
