/*
 * Raises the soft limit as far as it can go, then judges the hard limit against the jobs.
 */
#include "open_files_limit.h"

#include <sys/resource.h>

namespace suite {

std::string raise_open_files_limit(unsigned jobs) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return "";
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  // Three jobs want 3 * 1024 = 3072 files, so a hard limit of 2048 gives the line, while two jobs
  // (2048) give "".
  const unsigned long wanted = kOpenFilesPerJob * jobs;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted) return "";
  return "suite-harness: open files are limited to " + std::to_string(limit.rlim_max) + " (the hard limit), below the " +
         std::to_string(wanted) + " that " + std::to_string(jobs) +
         " jobs may use: win64 cases may fail to start; raise it (ulimit -H -n, limits.conf) or run fewer jobs";
}

}  // namespace suite
