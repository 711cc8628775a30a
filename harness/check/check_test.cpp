#include "check.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace suite {
namespace {

// Which case labels a check leaves out, and the notes that say why, as the
// request's own labels, its variant and the run's tier combine.
TEST(LabelsLeftOut, TheVariantsAndTheQuickRunsEachWithItsNote) {
  SuiteConfig config;
  TargetInfo emulated;
  emulated.target = "mips";
  emulated.full_run_labels = {"slow"};
  TargetInfo native;
  native.target = "x86_64";
  Deliverable deliverable;
  deliverable.name = "pingpong";
  const Variant clang = parse_variant(nlohmann::json::parse(R"({"name": "clang", "declaration": {"leaves_out_labels": {
      "slow": {"except_targets": ["x86_64"], "reason": "minutes per build"}}}})"));
  const Variant level = parse_variant(nlohmann::json::parse(R"({"name": "gcc_o2", "declaration": {"leaves_out_labels": {
      "slow": {"except_targets": ["x86_64"], "full_runs_on": ["x86_64"], "reason": "seconds per level"}}}})"));

  struct Row {
    const char* what;
    const TargetInfo& target;
    const Variant* variant;
    bool quick_run;
    std::vector<std::string> asked;
    std::vector<std::string> labels;
    std::vector<std::string> notes;
  };
  const std::string tier_note =
      "cases labelled slow left out: mips runs them only in a full run (./suite test --all), its emulator taking "
      "minutes over each";
  const Row rows[] = {
      {"a full run runs every case", emulated, nullptr, false, {}, {}, {}},
      {"a quick run leaves the target's full-run labels out", emulated, nullptr, true, {}, {"slow"}, {tier_note}},
      {"a target that names none runs them in a quick run too", native, nullptr, true, {}, {}, {}},
      {"the request's own labels stay, without a note", emulated, nullptr, false, {"huge"}, {"huge"}, {}},
      {"left out by the variant already: one label, the variant's note", emulated, &clang, true, {}, {"slow"},
       {"cases labelled slow left out: minutes per build"}},
      {"the variant's exception stands", native, &clang, true, {}, {}, {}},
      {"a variant's full-runs-only target leaves them out of a quick run", native, &level, true, {}, {"slow"},
       {"cases labelled slow left out: seconds per level"}},
      {"and runs them in a full run", native, &level, false, {}, {}, {}},
      {"elsewhere it leaves them out of a full run too", emulated, &level, false, {}, {"slow"},
       {"cases labelled slow left out: seconds per level"}},
  };
  for (const Row& row : rows) {
    CheckRequest request{config, row.target, deliverable, row.variant, "bin", true, 0, row.asked, {}};
    request.quick_run = row.quick_run;
    std::vector<std::string> notes;
    EXPECT_EQ(labels_left_out(request, notes), row.labels) << row.what;
    EXPECT_EQ(notes, row.notes) << row.what;
  }
}

}  // namespace
}  // namespace suite
