// `build-variant FILE`: builds a user's variant (user_variant.h) on each of
// its targets through the target's own CMake build, which stages it at
// test/<target>/<name>/ with its manifest, then reports its shapes: per
// binary, which of the shapes its build declares the user's compiler made
// and which it did not. The shapes are a report, not a verdict: a user's
// compiler owes the corpus's claims nothing. The cases are then run with
// `verify`, whose command it prints.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>

namespace suite {

struct BuildVariantArgs {
  std::filesystem::path variant_file;  // its name is the file's
  unsigned jobs = 0;                   // compilers run at once (0: one per core)
};

void add_build_variant_options(CLI::App& sub, BuildVariantArgs& args);

int run_build_variant(const std::filesystem::path& config_file, const BuildVariantArgs& args);

// Returns 0 when every target built and staged, 1 when one did not; throws
// (before building anything) when the file cannot be built.
int build_user_variant(const std::filesystem::path& config_file, const std::filesystem::path& variant_file,
                       unsigned jobs);

}  // namespace suite
