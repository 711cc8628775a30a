#include "open_files_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace suite {
namespace {

// In a child, since a lowered hard limit cannot be raised again by a user.
// Its exit status: 0 when the soft limit reached the hard one and the line
// was given exactly when the hard limit is below what the jobs want.
int in_child(rlim_t soft, rlim_t hard, unsigned jobs, bool says) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit limit {soft, hard};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(10);
    const std::string line = raise_open_files_limit(jobs);
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur != hard) ::_exit(11);
    ::_exit(line.empty() == says ? 12 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OpenFilesLimit, TheSoftLimitRisesToTheHardOneWhichIsNamedWhenTooLow) {
  struct rlimit now {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
  ASSERT_GE(now.rlim_max, 2048u) << "this test lowers the limits from at least 2 jobs' worth";
  EXPECT_EQ(in_child(64, 2048, 2, false), 0) << "enough for two jobs: raised, nothing said";
  EXPECT_EQ(in_child(64, 2048, 3, true), 0) << "too little for three: raised, and said";
  EXPECT_EQ(in_child(2048, 2048, 1, false), 0) << "already at the hard limit";
}

}  // namespace
}  // namespace suite
