// The suite as the harness sees it: build/host/suite.json, which the host
// configure writes from the targets' declarations (CMakePresets.json) and the
// build declarations (test/builds). The harness keeps no list of targets and
// no build path of its own; every one comes from here.
//
// A release carries the same file (its release.json's `config`) with every
// path relative to the release: such paths are resolved against the
// directory of the file that holds them, and an emulator named by its bare
// program name is the one of that name on PATH.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "declarations.h"
#include "target_info.h"
#include "variant.h"

namespace suite {

struct SuiteConfig {
  std::filesystem::path file;         // where it was read from
  std::filesystem::path root;         // the suite's top directory
  std::filesystem::path cases_dir;    // the case tables where the file says (a release's); "": root/test/cases
  std::filesystem::path results_dir;  // one result file per (target, variant, deliverable)
  std::filesystem::path read_cache;   // what tools printed about the build's binaries (read_cache.h); "": none
  std::vector<TargetInfo> targets;    // in declaration order: the columns of every table
  std::map<std::string, Deliverable> deliverables;  // by name, in name order
  std::map<std::string, Variant> variants;          // the build variants, by name
  std::vector<std::string> variant_keys;            // the keys a variant declaration may have

  // All three throw, naming what is known, when the name is not.
  const TargetInfo& target(const std::string& name) const;
  const Deliverable& deliverable(const std::string& name) const;
  const Variant& variant(const std::string& name) const;
  std::filesystem::path case_table(const Deliverable& d) const {
    return cases_dir.empty() ? d.case_table(root) : cases_dir / (d.stem + ".json");
  }
  std::vector<std::string> target_names() const;
};

// The file is a suite.json, or a release's index (release.json) holding one
// as its "config". Throws with a hint to build first when the file is missing.
SuiteConfig load_config(const std::filesystem::path& file);

// The same from a parsed file's contents, `file` naming where it came from:
// relative paths are resolved against `file`'s directory.
SuiteConfig parse_config(const nlohmann::json& j, const std::filesystem::path& file);

// build/host/suite.json under `root`: where the host configure writes it.
std::filesystem::path default_config_path(const std::filesystem::path& root);

}  // namespace suite
