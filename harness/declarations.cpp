/*
 * Reads the build declarations under test/builds into one map of deliverables, and holds the fixed
 * list of targets. One file may declare several builds: each becomes an entry of its own, while
 * the targets and the skip reason belong to the file and are shared by all of them.
 */
#include "declarations.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite {

std::map<std::string, Deliverable> load_declarations(const std::filesystem::path& root) {
  std::map<std::string, Deliverable> out;
  auto dir = root / "test" / "builds";
  if (!std::filesystem::is_directory(dir)) throw std::runtime_error("no build declarations in " + dir.string());
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(in);
      for (const auto& build : j.at("builds")) {
        Deliverable d;
        d.name = build.at("deliverable").get<std::string>();
        d.stem = entry.path().stem().string();
        if (j.contains("targets")) d.targets = j.at("targets").get<std::vector<std::string>>();
        d.skip_reason = j.value("skip_reason", "");
        // Names must be unique across all the files, not just within one. The throw is caught just
        // below, where the path of the file being read is put before the message.
        if (!out.emplace(d.name, d).second) throw std::runtime_error("deliverable " + d.name + " declared twice");
      }
    } catch (const std::exception& e) {
      throw std::runtime_error(entry.path().string() + ": " + e.what());
    }
  }
  return out;
}

const std::vector<std::string>& all_targets() {
  static const std::vector<std::string> targets = {"sparc", "i686",    "x86_64",  "ppc",
                                                    "mips",  "armhf",   "aarch64", "riscv64"};
  return targets;
}

}  // namespace suite
