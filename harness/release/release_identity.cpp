/*
 * Builds a release's identity from the VERSION file and two git calls, one for the last commit and
 * one for the state of the working tree. The name and date are derived from these, so they change
 * only with the version or the commit.
 */
#include "release_identity.h"

#include <ctime>
#include <sstream>
#include <stdexcept>

#include "subprocess.h"
#include "text.h"

namespace suite {

std::string utc_iso8601(long long seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

ReleaseIdentity read_identity(const std::filesystem::path& checkout) {
  ReleaseIdentity id;
  std::istringstream version(read_file(checkout / "VERSION"));
  version >> id.version;
  if (id.version.empty()) throw std::runtime_error((checkout / "VERSION").string() + " names no version");
  std::istringstream head(tool_output({"git", "-C", checkout.string(), "log", "-1", "--format=%H %ct"}));
  head >> id.commit >> id.commit_time;
  if (id.commit.size() < 7) throw std::runtime_error(checkout.string() + ": git names no commit");
  id.name = "corpus-" + id.version + "-" + id.commit.substr(0, 7);
  id.date = utc_iso8601(id.commit_time);
  // Porcelain status prints a line per changed file and nothing otherwise, so any output means
  // uncommitted changes; untracked files do not count.
  id.uncommitted = !tool_output({"git", "-C", checkout.string(), "status", "--porcelain", "--untracked-files=no"}).empty();
  return id;
}

}  // namespace suite
