#include "target_info.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite {

std::vector<std::string> TargetInfo::command(const std::string& binary, const std::vector<std::string>& args) const {
  std::vector<std::string> argv = emulator;
  argv.push_back(binary);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

TargetInfo load_target_info(const std::filesystem::path& root, const std::string& target) {
  auto path = root / "build" / target / "target.json";
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("target " + target + " is not configured (" + path.string() +
                             " is missing): run ./suite build");
  try {
    auto j = nlohmann::json::parse(in);
    TargetInfo info;
    info.target = j.at("target").get<std::string>();
    info.triple = j.at("triple").get<std::string>();
    info.emulator = j.at("emulator").get<std::vector<std::string>>();
    info.nm = j.at("nm").get<std::string>();
    info.objdump = j.at("objdump").get<std::string>();
    info.stage_dir = j.at("stage_dir").get<std::string>();
    return info;
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

}  // namespace suite
