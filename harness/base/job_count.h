// How many runs the harness keeps going at once when the command line does
// not say: one per processor it may run on.
#pragma once

namespace suite {

// `asked` when it is not 0; otherwise the processors this thread may run on
// (its affinity: taskset, a container's CPU set), or where that cannot be
// read the machine's processors as the standard library counts them, and 1
// when it cannot tell either.
unsigned job_count(unsigned asked = 0);

}  // namespace suite
