#include "archive.h"

#include <stdexcept>

#include "subprocess.h"

namespace suite {

void write_archive(const std::filesystem::path& parent, const std::string& top,
                   const std::filesystem::path& archive, long long mtime) {
  // tar's sort is by the C locale's order; gzip -n leaves out the name and
  // time it would otherwise record.
  const std::string script =
      "set -o pipefail; tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=\"@$1\" "
      "--mode=u=rwX,go=rX --format=gnu -C \"$2\" -cf - \"$3\" | gzip -n > \"$4\"";
  SpawnRequest request;
  request.argv = {"bash", "-c", script, "archive", std::to_string(mtime), parent.string(), top, archive.string()};
  request.extra_env = {{"LC_ALL", "C"}};
  request.timeout = std::chrono::hours(1);
  SpawnResult result = spawn_and_wait(request);
  if (result.ending != SpawnResult::Ending::exited || result.exit_status != 0) {
    std::filesystem::remove(archive);
    throw std::runtime_error("cannot write " + archive.string() + " (" + describe_ending(result) +
                             "): " + result.stderr_bytes.substr(0, 400));
  }
}

}  // namespace suite
