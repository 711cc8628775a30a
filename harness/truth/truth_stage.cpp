#include "truth_stage.h"

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "isa_table.h"
#include "truth_make.h"

namespace suite {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json read_plan(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return json::parse(in);
}

}  // namespace

ProjectCode project_code(const json& entry) {
  ProjectCode code;
  for (const auto& o : entry.at("objects")) code.objects.push_back(o.get<std::string>());
  for (const auto& l : entry.at("libraries")) code.libraries.push_back(l.get<std::string>());
  return code;
}

fs::path stage_plan_path(const fs::path& build_dir, const std::string& variant) {
  return build_dir / (variant.empty() ? "stage-plan.json" : "stage-plan-" + variant + ".json");
}

ProjectCode planned_project_code(const fs::path& build_dir, const std::string& variant, const std::string& deliverable) {
  const fs::path path = stage_plan_path(build_dir, variant);
  const json plan = read_plan(path);
  for (const auto& d : plan.at("deliverables"))
    if (d.at("deliverable") == deliverable) return project_code(d);
  throw std::runtime_error(path.string() + " plans no " + deliverable);
}

int write_truth_files(const std::vector<fs::path>& plan_paths) {
  std::vector<json> plans;
  for (const auto& p : plan_paths) plans.push_back(read_plan(p));
  // The debug build's staged binaries, by deliverable.
  std::map<std::string, fs::path> debug_builds;
  for (const auto& plan : plans)
    if (plan.value("variant", "") == "debug")
      for (const auto& d : plan.at("deliverables"))
        debug_builds[d.at("deliverable")] =
            fs::path(plan.at("stage_dir").get<std::string>()) / (d.at("deliverable").get<std::string>() + plan.value("exe_suffix", ""));
  int written = 0;
  for (const auto& plan : plans) {
    TargetInfo target;
    target.target = plan.at("target");
    target.triple = plan.at("triple");
    target.isa = plan.value("isa", "");
    const Isa& isa = isa_for(target);
    const fs::path stage_dir = plan.at("stage_dir").get<std::string>();
    const std::string variant = plan.value("variant", "");
    const std::string suffix = plan.value("exe_suffix", "");
    int here = 0;
    for (const auto& d : plan.at("deliverables")) {
      const std::string name = d.at("deliverable");
      TruthInput in;
      in.binary = stage_dir / (name + suffix);
      const std::string symbols_from = d.value("symbols_from", "");
      in.symbols = symbols_from.empty() ? in.binary : fs::path(symbols_from);
      if (auto it = debug_builds.find(name); it != debug_builds.end()) {
        in.debug = it->second;
        in.debug_name = "debug/" + name + suffix;
      }
      in.source = d.at("source");
      ProjectCode code = project_code(d);
      in.objects = std::move(code.objects);
      in.libraries = std::move(code.libraries);
      in.driver = d.value("linker", d.at("compiler").get<std::string>());
      in.objdump = plan.value("objdump", "objdump");
      in.isa = &isa;
      try {
        write_truth(truth_path(stage_dir, name), make_truth(in));
      } catch (const std::exception& e) {
        throw std::runtime_error("ground truth of " + in.binary.string() + ": " + e.what());
      }
      ++here;
    }
    std::cout << "ground truth: " << target.target << (variant.empty() ? "" : "/" + variant) << ", " << here
              << " files\n";
    written += here;
  }
  return written;
}

}  // namespace suite
