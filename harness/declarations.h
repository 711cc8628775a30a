// The build declarations in test/builds/*.json, as the harness needs them:
// which source and case table each deliverable comes from, and the targets
// that build it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace suite {

struct Deliverable {
  std::string name;
  std::string stem;  // name of the declaration file, and of the case table
  std::vector<std::string> targets;  // empty: every target
  std::string skip_reason;

  std::filesystem::path case_table(const std::filesystem::path& root) const {
    return root / "test" / "cases" / (stem + ".json");
  }
};

// Keyed by deliverable name, in name order.
std::map<std::string, Deliverable> load_declarations(const std::filesystem::path& root);

// Every target the suite knows, in the order of its tables.
const std::vector<std::string>& all_targets();

}  // namespace suite
