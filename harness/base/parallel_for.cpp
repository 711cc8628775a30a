/*
 * Runs a pool whose threads draw indexes from one atomic counter, with the calling thread as one
 * of the workers.
 */
#include "parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "job_count.h"

namespace suite {

void parallel_for(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex first_lock;
  auto worker = [&] {
    for (std::size_t i; !failed && (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard lock(first_lock);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  // Never more threads than items: 8 jobs for 3 items make 3, two of them new. The inner maximum
  // keeps this at 1 for an empty range.
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(job_count(jobs), std::max<std::size_t>(count, 1)));
  {
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
  }  // joins every thread
  // Read without the lock, since the joins above have ended every other writer.
  if (first) std::rethrow_exception(first);
}

}  // namespace suite
