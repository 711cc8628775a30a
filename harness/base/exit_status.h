// The statuses the harness's commands end with beyond success (0) and a
// check that fails (1).
#pragma once

namespace suite {

// A command line, or a setup, that cannot be carried out.
inline constexpr int kUsageStatus = 2;

// A test that cannot run here: CTest's SKIP_RETURN_CODE for the harness's
// tests.
inline constexpr int kSkipStatus = 77;

}  // namespace suite
