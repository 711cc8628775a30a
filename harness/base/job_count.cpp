/*
 * Settles a job count that is never 0, even when hardware_concurrency() returns 0.
 */
#include "job_count.h"

#include <algorithm>
#include <thread>

namespace suite {

unsigned job_count(unsigned asked) { return asked ? asked : std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace suite
