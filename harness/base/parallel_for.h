// Work on many independent items, a few at a time: the one pool of threads
// that staging, the truth writer, the case runner and directory verify share.
#pragma once

#include <cstddef>
#include <functional>

namespace suite {

// Calls `work(i)` for every i in [0, count), on up to `jobs` threads (this
// one included; `jobs` 0: one per processor), each taking the next index
// as it finishes one, so indexes start in order. Returns when every call
// has returned. If calls throw, no further index starts, and the first
// exception thrown is rethrown here.
void parallel_for(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work);

}  // namespace suite
