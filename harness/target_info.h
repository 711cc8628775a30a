// How to run one target's binaries: written by that target's CMake build to
// build/<target>/target.json from its toolchain file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace suite {

struct TargetInfo {
  std::string target;
  std::string triple;
  std::vector<std::string> emulator;  // empty for the native target
  std::string nm;
  std::string objdump;
  std::filesystem::path stage_dir;

  // The command that runs `binary` with `args` on this target.
  std::vector<std::string> command(const std::string& binary, const std::vector<std::string>& args) const;
};

// Throws with a hint to build first when the target was never configured.
TargetInfo load_target_info(const std::filesystem::path& root, const std::string& target);

}  // namespace suite
