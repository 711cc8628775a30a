/*
 * Tests parallel_for for coverage of the indexes, the limit on threads, and what happens when a
 * call throws. Short sleeps inside the work keep one thread from draining the range before the
 * others get a turn.
 */
#include "parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace suite {
namespace {

TEST(ParallelFor, CallsEachIndexOnceOnAsManyThreadsAsAsked) {
  for (unsigned jobs : {1u, 3u, 0u}) {
    // One counter per index shows both a skipped index (0) and a repeated one (2).
    std::vector<std::atomic<int>> calls(50);
    std::mutex lock;
    std::set<std::thread::id> threads;
    parallel_for(calls.size(), jobs, [&](std::size_t i) {
      ++calls[i];
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::lock_guard hold(lock);
      threads.insert(std::this_thread::get_id());
    });
    for (const auto& c : calls) EXPECT_EQ(c, 1) << jobs << " jobs";
    // Only an upper bound, as the scheduler may let fewer threads do all the work; 0 jobs has no
    // fixed number to compare with.
    if (jobs) EXPECT_LE(threads.size(), jobs);
    if (jobs == 1) EXPECT_EQ(*threads.begin(), std::this_thread::get_id());  // no thread of its own
  }
  parallel_for(0, 4, [](std::size_t) { FAIL() << "no index to work on"; });
}

TEST(ParallelFor, TheFirstFailureStopsWhatHasNotStartedAndIsRethrown) {
  std::atomic<int> started{0};
  // With two threads and a millisecond per call, few of the 200 indexes can have started when
  // index 3 throws.
  EXPECT_THROW(parallel_for(200, 2,
                            [&](std::size_t i) {
                              ++started;
                              if (i == 3) throw std::runtime_error("index 3");
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            }),
               std::runtime_error);
  EXPECT_LT(started, 200);  // the other thread stops at its next index
  try {
    parallel_for(10, 1, [](std::size_t i) { throw std::runtime_error("index " + std::to_string(i)); });
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "index 0");  // one job: the first index's, and nothing after it ran
  }
}

}  // namespace
}  // namespace suite
