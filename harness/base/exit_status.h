// The statuses the harness's commands end with beyond success (0) and a
// check that fails (1).
#pragma once

#include <stdexcept>

namespace suite {

// A wrong word on the command line found only once a command runs: it ends
// the command with kUsageStatus, as the parse's own errors do.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command line, or a setup, that cannot be carried out.
inline constexpr int kUsageStatus = 2;

// A test that cannot run here: CTest's SKIP_RETURN_CODE for the harness's
// tests.
inline constexpr int kSkipStatus = 77;

}  // namespace suite
