// Where the build left suite-supervisor, the supervisor that suite-harness,
// its tests and the bench start. It is a library of its own
// (harness_supervisor_default), one object, so that a program that carries
// its supervisor in itself (the release's checker) defines
// default_supervisor_words() itself: the linker then takes no object from
// here, and that program holds no path of the machine that built it (two
// checkouts at two paths build the same checker, byte for byte).
#include "supervisor_program.h"

namespace suite {

std::vector<std::string> default_supervisor_words() { return {SUITE_SUPERVISOR_PROGRAM}; }

}  // namespace suite
