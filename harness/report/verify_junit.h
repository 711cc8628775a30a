// The JUnit XML of `verify`, for a machine to read:
// a testsuite per binary (name "<target>/<deliverable>") with one
// testcase per case; a binary whose cases did not run and a missing
// deliverable each give one testcase, "(binary)", as an error or a failure.
// An expected failure is a skipped testcase of type "expected failure", an
// unexpected pass a failure of type "unexpected pass"; each also carries the
// property "result". The runner's words and version are properties of every
// testsuite.
#pragma once

#include <filesystem>

#include "verify_run.h"

namespace suite {

// Writes the run's verdicts to `file`, making its directory.
void write_verify_junit(const VerifyRun& run, const std::filesystem::path& file);

}  // namespace suite
