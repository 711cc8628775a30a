// Compiling and linking C for a target as the suite's own build does: the
// target's compiler, its own flags, and the flags of one declared build
// where one is named. The settings are read from the stage plan that the
// target's build writes (build/<target>/stage-plan.json), so they are
// exactly what built the staged binaries, with no copy kept here.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "suite_config.h"

namespace suite {

struct CompileSettings {
  std::string target;
  std::string like;  // the build whose flags these are ("": the target's own only)
  std::string compiler;
  std::vector<std::string> compile_flags;
  std::vector<std::string> link_flags;
};

// The target's settings, or those of deliverable `like`'s build on it.
// Throws, saying what to do, when the target is not built here, the build
// is not known, is not built for the target, or is not one C source.
CompileSettings compile_settings(const SuiteConfig& config, const std::string& target, const std::string& like);

// `out` with the target's program suffix added where it lacks it (the
// target's linker would add it itself): what a program of that name is
// called on the target.
std::filesystem::path program_path(const TargetInfo& target, const std::filesystem::path& out);

struct CompileRun {
  bool ok = false;
  std::string failed_step;  // "compile FILE" or "link" when not ok
  std::string command;      // that step's command line, for the reader
  std::string ending;       // how it ended ("exit status 1", "timed out after ...")
  std::string messages;     // what the compiler printed (captured runs only)
  std::filesystem::path binary;
};

struct CompileRequest {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path out;        // the program, named as the target names them (program_path)
  std::filesystem::path objects;    // an existing directory for the object files
  bool capture = true;              // false: the compiler writes to this process's streams
  std::chrono::milliseconds timeout = std::chrono::minutes(5);  // per step
};

// Compiles each source to an object (so that a message names its file as
// given), then links them. Never throws for a fault of the code; throws
// only when the compiler cannot be run at all.
CompileRun compile_program(const CompileSettings& settings, const CompileRequest& request);

}  // namespace suite
