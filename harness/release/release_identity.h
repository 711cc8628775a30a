// Which release the checkout makes: its name (corpus-<version>-<short
// commit>), the version (the checkout's VERSION file), and the commit with
// its time, which every file of the archives is dated with.
#pragma once

#include <filesystem>
#include <string>

namespace suite {

struct ReleaseIdentity {
  std::string name;     // corpus-0.1.0-abc1234
  std::string version;  // 0.1.0
  std::string commit;   // the full hash
  long long commit_time = 0;  // seconds since the epoch
  std::string date;     // the commit time in UTC, ISO 8601 (2027-01-05T03:55:23Z)
  bool uncommitted = false;  // the checkout has changes its commit does not hold
};

// Throws naming what is missing: the VERSION file, or a git repository.
ReleaseIdentity read_identity(const std::filesystem::path& checkout);

// "<seconds>" as ISO 8601 in UTC.
std::string utc_iso8601(long long seconds);

}  // namespace suite
