// One target as the suite declares it (its preset in CMakePresets.json), as
// the host build passes it to the harness in build/host/suite.json: how to
// inspect and run its binaries, and where they are staged.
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
  std::filesystem::path stage_dir;  // test/<target>
  std::filesystem::path build_dir;  // build/<target>
  std::string newline = "lf";       // how its C library ends a line of text output
  std::string missing;              // why it cannot be built here, or empty
  std::vector<std::string> packages;
  std::vector<std::string> variants;  // the build variants it has, staged at stage_dir/<variant>

  // Where the binaries of `variant` are staged ("": the primary build's).
  std::filesystem::path stage_dir_of(const std::string& variant) const {
    return variant.empty() ? stage_dir : stage_dir / variant;
  }

  // The command that runs `binary` with `args` on this target.
  std::vector<std::string> command(const std::string& binary, const std::vector<std::string>& args) const;
};

}  // namespace suite
