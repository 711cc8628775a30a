/*
 * Checks that a nonzero count is kept and that 0, or no argument, gives the processor count or 1.
 */
#include "job_count.h"

#include <gtest/gtest.h>

#include <thread>

namespace suite {
namespace {

TEST(JobCount, TheCountAskedForElseOnePerProcessor) {
  EXPECT_EQ(job_count(3), 3u);
  EXPECT_EQ(job_count(1), 1u);
  const unsigned processors = std::thread::hardware_concurrency();
  EXPECT_EQ(job_count(0), processors ? processors : 1u);
  EXPECT_EQ(job_count(), job_count(0));
}

}  // namespace
}  // namespace suite
