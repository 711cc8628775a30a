#include "job_count.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace suite {
namespace {

TEST(JobCount, TheCountAskedForElseOnePerProcessorItMayRunOn) {
  EXPECT_EQ(job_count(3), 3u);
  EXPECT_EQ(job_count(1), 1u);
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(job_count(0), static_cast<unsigned>(CPU_COUNT(&before)));
  EXPECT_EQ(job_count(), job_count(0));
  // Held to one processor (as taskset does), it runs one at a time,
  // however many the machine has.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(job_count(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace suite
