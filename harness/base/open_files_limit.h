// The number of files a process may hold open, raised for the work the
// harness starts. Every program a check runs inherits the limit, and some
// serve many others at once (wine's server holds files for every Windows
// program of its prefix), so a user's low soft limit (often 1024) is too
// small for a run with many jobs; the hard limit is what the user may have.
#pragma once

#include <string>

namespace suite {

// Open files wanted per job the harness runs at once: a win64 case's
// programs and wine's share of them.
inline constexpr unsigned long kOpenFilesPerJob = 1024;

// Raises this process's soft limit on open files (RLIMIT_NOFILE) to its
// hard limit. Returns one line saying so when the hard limit is below
// kOpenFilesPerJob for each of `jobs`, else "".
std::string raise_open_files_limit(unsigned jobs);

}  // namespace suite
