#include "truth_stage.h"

#include <iostream>
#include <map>
#include <stdexcept>

#include "isa_table.h"
#include "stage_plan.h"
#include "truth_file.h"
#include "truth_make.h"

namespace suite {
namespace fs = std::filesystem;

int write_truth_files(const std::vector<fs::path>& plan_paths) {
  std::vector<StagePlan> plans;
  for (const auto& p : plan_paths) plans.push_back(read_stage_plan(p));
  // The debug build's staged binaries, by deliverable.
  std::map<std::string, fs::path> debug_builds;
  for (const auto& plan : plans)
    if (plan.variant == "debug")
      for (const auto& d : plan.binaries) debug_builds[d.deliverable] = plan.staged(d);
  int written = 0;
  for (const auto& plan : plans) {
    TargetInfo target;
    target.target = plan.target;
    target.triple = plan.triple;
    target.isa = plan.isa;
    const Isa& isa = isa_for(target);
    int here = 0;
    for (const auto& d : plan.binaries) {
      TruthInput in;
      in.binary = plan.staged(d);
      in.symbols = d.symbols_from.empty() ? in.binary : d.symbols_from;
      if (auto it = debug_builds.find(d.deliverable); it != debug_builds.end()) {
        in.debug = it->second;
        in.debug_name = "debug/" + d.deliverable + plan.exe_suffix;
      }
      in.source = d.source;
      in.objects = d.objects;
      in.libraries = d.libraries;
      in.driver = d.linker;
      in.objdump = plan.objdump;
      in.isa = &isa;
      try {
        write_truth(truth_path(plan.stage_dir, d.deliverable), make_truth(in));
      } catch (const std::exception& e) {
        throw std::runtime_error("ground truth of " + in.binary.string() + ": " + e.what());
      }
      ++here;
    }
    std::cout << "ground truth: " << target.target << (plan.variant.empty() ? "" : "/" + plan.variant) << ", "
              << here << " files\n";
    written += here;
  }
  return written;
}

}  // namespace suite
