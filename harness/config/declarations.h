// One deliverable as its build declaration (test/builds/<stem>.json) gives
// it, as the host build passes it to the harness in build/host/suite.json:
// which source and case table it comes from, and the targets that build it.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

struct Deliverable {
  std::string name;
  std::string stem;  // name of the declaration file, and of the case table
  std::string source;
  std::vector<std::string> targets;  // empty: every target
  std::string skip_reason;
  std::map<std::string, std::string> not_on;  // targets that do not build it, and why
  nlohmann::json build;  // the build's own entry in its declaration, as written

  std::filesystem::path case_table(const std::filesystem::path& root) const {
    return root / "test" / "cases" / (stem + ".json");
  }
  // Why `target` does not build this deliverable, or "" when it does.
  std::string not_built_on(const std::string& target) const;
};

}  // namespace suite
