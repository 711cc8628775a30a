// How many runs the harness keeps going at once when the command line does
// not say: one per processor of the machine.
#pragma once

namespace suite {

// `asked` when it is not 0; otherwise the machine's processors as the
// standard library counts them, and 1 when it cannot tell.
unsigned job_count(unsigned asked = 0);

}  // namespace suite
