#include "truth_stage.h"

#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "binary_view.h"
#include "isa_table.h"
#include "parallel_for.h"
#include "stage_plan.h"
#include "truth_check.h"
#include "truth_file.h"
#include "truth_make.h"
#include "truth_target.h"

namespace suite {
namespace fs = std::filesystem;

int write_truth_files(const std::vector<StagePlan>& plans) {
  // The debug build's staged binaries, by deliverable.
  std::map<std::string, fs::path> debug_builds;
  for (const auto& plan : plans)
    if (plan.variant == "debug")
      for (const auto& d : plan.binaries) debug_builds[d.deliverable] = plan.staged(d);
  // Every binary's truth file is written on its own, one job per core; each
  // plan's count is printed in the plans' order once all are written.
  struct Job {
    const StagePlan* plan;
    const PlannedBinary* binary;
    const Isa* isa;
  };
  std::vector<Job> jobs;
  for (const auto& plan : plans) {
    TargetInfo target;
    target.target = plan.target;
    target.triple = plan.triple;
    target.isa = plan.isa;
    const Isa& isa = isa_for(target);
    for (const auto& d : plan.binaries) jobs.push_back({&plan, &d, &isa});
  }
  parallel_for(jobs.size(), 0, [&](std::size_t i) {
    const StagePlan& plan = *jobs[i].plan;
    const PlannedBinary& d = *jobs[i].binary;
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
    in.isa = jobs[i].isa;
    // Each file is read once for both: the binary, and its unstripped build
    // where that is another file.
    const BinaryView binary(in.binary, in.objdump, *in.isa);
    std::optional<BinaryView> unstripped;
    if (!d.symbols_from.empty()) unstripped.emplace(in.symbols, in.objdump, *in.isa);
    const BinaryView& symbols = unstripped ? *unstripped : binary;
    try {
      write_truth(truth_path(plan.stage_dir, d.deliverable), make_truth(in, symbols));
    } catch (const std::exception& e) {
      throw std::runtime_error("ground truth of " + in.binary.string() + ": " + e.what());
    }
    // What the truth check will read of the same files, read now, while
    // they are being read anyway (see read_ahead_for_truth_check).
    TruthCheckInput check;
    check.binary = in.binary;
    check.symbols = in.symbols;
    check.debug = in.debug;
    check.source = in.source;
    check.objdump = plan.objdump;
    check.readelf = readelf_of(plan.objdump);
    check.isa = in.isa;
    read_ahead_for_truth_check(check, binary);
  });
  int written = 0;
  for (const auto& plan : plans) {
    std::cout << "ground truth: " << plan.target << (plan.variant.empty() ? "" : "/" + plan.variant) << ", "
              << plan.binaries.size() << " files\n";
    written += static_cast<int>(plan.binaries.size());
  }
  return written;
}

}  // namespace suite
