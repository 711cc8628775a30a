// The stage plan: what a target's CMake build tells the harness about each
// build it made (build/<target>/stage-plan.json for the primary build,
// stage-plan-<variant>.json for a variant). The target's facts, its own
// compiler and settings (what code that names no build is compiled with),
// where the build's binaries are staged, and one entry per binary: how it
// was compiled and linked, and the project's own code it holds. The build
// writes the file; this module is its one reader.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

struct PlannedBinary {
  std::string deliverable;
  std::string source;  // as the declaration names it, from the checkout's root
  std::string compiler;
  std::string linker;  // the program that linked it (the compiler unless the plan names another)
  std::vector<std::string> compile_flags, link_flags;
  std::filesystem::path binary;        // the program as built
  std::filesystem::path symbols_from;  // a stripped copy's unstripped program ("": not a stripped copy)
  std::vector<std::string> strip;      // the command a stripped copy was made with
  std::filesystem::path primary;       // an optimisation level's build: the primary program it may equal ("": none)
  // The project's own code the binary links: the deliverable's objects, and
  // the project's libraries (archives, or an object library's objects).
  std::vector<std::filesystem::path> objects, libraries;
};

struct StagePlan {
  std::filesystem::path file;  // where it was read from
  std::string target;
  std::string variant;                      // "" for the primary build
  nlohmann::json variant_declaration;       // the variant's declaration as written (an empty object: none)
  std::string triple;
  std::string isa;                          // the declared instruction-set family ("": from the triple)
  std::string newline;                      // how the target's C library ends a line of text output
  std::string exe_suffix;                   // ".exe" or ""
  std::string objdump;                      // the target's
  std::string nm;                           // the target's
  std::string compiler;                     // the target's own, before any build's flags
  std::vector<std::string> compile_flags, link_flags;
  std::filesystem::path root, build_dir, stage_dir;
  std::string read_cache;                   // the read cache's directory ("": none)
  std::vector<PlannedBinary> binaries;

  // The entry of `deliverable`, nullptr when the plan has none.
  const PlannedBinary* find(const std::string& deliverable) const;
  // Where `binary` is staged: stage_dir/<deliverable><exe_suffix>.
  std::filesystem::path staged(const PlannedBinary& binary) const;
};

// The plan a target's build writes in `build_dir` for a variant ("": the
// primary build).
std::filesystem::path stage_plan_path(const std::filesystem::path& build_dir, const std::string& variant);

// Reads a plan. Throws naming the file: missing ("run ./suite build"), not
// JSON, or a key missing or of the wrong type.
StagePlan read_stage_plan(const std::filesystem::path& file);

}  // namespace suite
