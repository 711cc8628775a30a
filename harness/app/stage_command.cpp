#include "stage_command.h"

#include <iostream>
#include <numeric>
#include <string>
#include <utility>

#include "check.h"
#include "parallel_for.h"
#include "read_cache.h"
#include "stage.h"
#include "stage_plan.h"
#include "truth_stage.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// What a check's second reader of the symbol table (nm) reads of each
// binary that has one, read now: a test run then reads no binary that the
// build did not read already.
void read_ahead(const std::vector<StagePlan>& plans) {
  std::vector<std::pair<std::string, fs::path>> listed;
  for (const auto& plan : plans) {
    for (const auto& d : plan.binaries)
      if (d.symbols_from.empty()) listed.emplace_back(plan.nm, plan.staged(d));
  }
  parallel_for(listed.size(), 0, [&](std::size_t i) { nm_listing(listed[i].first, listed[i].second); });
}

}  // namespace

void add_stage_options(CLI::App& sub, StageArgs& args) {
  sub.add_option("--plan", args.plans, "a stage plan written by the target's CMake build (one per build variant)")
      ->required();
}

int run_stage(const fs::path&, const StageArgs& args) {
  // The primary build's plan and each variant's stage at once: each writes
  // its own directory and manifest. They share the build's read cache.
  // Each plan read once, for staging, the truth files and the read-ahead.
  std::vector<StagePlan> plans;
  for (const auto& file : args.plans) plans.push_back(read_stage_plan(file));
  if (!plans.empty()) use_read_cache(plans.front().read_cache);
  std::vector<int> staged(plans.size());
  parallel_for(plans.size(), 0, [&](std::size_t i) { staged[i] = stage_target(plans[i]); });
  std::cout << "staged " << std::accumulate(staged.begin(), staged.end(), 0) << " binaries\n";
  write_truth_files(plans);  // beside them, once every variant (the debug build too) is staged
  read_ahead(plans);
  prune_read_cache(kReadCacheKeeps);
  return 0;
}

}  // namespace suite
