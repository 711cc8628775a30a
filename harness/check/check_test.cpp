#include "check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// Which of the check's rules each kind of build runs: every rule of the
// table is a row there, and a rule added for a variant shows here as a name
// in the builds it applies to.
TEST(CheckRules, EachKindOfBuildRunsItsOwnRules) {
  SuiteConfig config;
  TargetInfo target;
  target.target = "x86_64";
  Deliverable deliverable;
  deliverable.name = "pingpong";
  auto variant = [](const char* declaration) {
    return parse_variant(nlohmann::json::parse(std::string(R"({"name": "v", "declaration": )") + declaration + "}"));
  };
  const Variant stripped = variant(R"({"strip": true})"), is_static = variant(R"({"static": true})"),
                debug = variant(R"({"debug_info": true})"), level = variant(R"({"level": "-O2"})");
  CaseTable with_calls, without_calls;
  with_calls.calls = {{"main", {"c1"}}};
  const std::vector<std::string> primary{"symbols (libelf)", "binary rules", "needed libraries", "calls",
                                         "symbols (nm)"};
  struct Row {
    const char* what;
    const Variant* variant;
    const CaseTable& table;
    std::vector<std::string> rules;
  };
  const Row rows[] = {
      {"the primary build", nullptr, with_calls, primary},
      {"a table with no calls checks none", nullptr, without_calls,
       {"symbols (libelf)", "binary rules", "needed libraries", "symbols (nm)"}},
      {"stripped: its names gone, its code the primary's", &stripped, with_calls,
       {"stripped: names gone", "stripped: the same bytes"}},
      {"static: no libraries needed, none loaded", &is_static, with_calls,
       {"symbols (libelf)", "binary rules", "static", "calls", "symbols (nm)"}},
      {"debug information", &debug, with_calls,
       {"symbols (libelf)", "binary rules", "needed libraries", "debug information", "calls", "symbols (nm)"}},
      {"a level reports its calls as facts", &level, with_calls,
       {"level: the same bytes", "level: functions folded", "symbols (libelf)", "binary rules", "needed libraries",
        "level: calls reported", "symbols (nm)"}},
  };
  for (const Row& row : rows) {
    const CheckRequest request{config, target, deliverable, row.variant, "bin", true, 0, {}, {}};
    EXPECT_EQ(rules_applying(request, row.table), row.rules) << row.what;
  }
}

// Which earlier build a variant's binary is byte for byte, in a staged tree
// of a primary build and three variants: the first in order wins, a
// different byte or length is no match, and only a quick run looks.
TEST(SameBytesBuild, TheFirstEarlierBuildWithTheSameBytesInAQuickRun) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("same-bytes-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto stage = [&](const std::string& variant, const std::string& bytes) {
    const fs::path p = variant.empty() ? dir / "argcase1" : dir / variant / "argcase1";
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  };
  stage("", "primary");
  stage("clang", "clangs");   // as long as the primary, other bytes
  stage("gcc_o1", "level one");
  stage("gcc_o2", "primary");
  stage("gcc_o3", "primary");
  stage("clang_o1", "clangs");
  stage("clang_o2", "level one");
  stage("clang_o3", "level one!");

  SuiteConfig config;
  TargetInfo target;
  target.target = "mips";
  target.stage_dir = dir;
  target.variants = {"clang", "gcc_o1", "gcc_o2", "gcc_o3", "clang_o1", "clang_o2", "clang_o3"};
  Deliverable deliverable;
  deliverable.name = "argcase1";
  struct Row {
    const char* variant;
    bool quick_run;
    std::string twin;
  };
  const Row rows[] = {
      {"gcc_o2", true, "mips/argcase1"},           // the primary build's bytes
      {"gcc_o3", true, "mips/argcase1"},           // the primary comes before gcc_o2
      {"gcc_o2", false, ""},                       // a full run runs every build's cases
      {"clang", true, ""},                         // same length, other bytes
      {"clang_o1", true, "mips/clang/argcase1"},   // a variant that is no level
      {"clang_o2", true, "mips/gcc_o1/argcase1"},  // an earlier level
      {"clang_o3", true, ""},                      // one byte longer
      {"gcc_o1", true, ""},
  };
  for (const Row& row : rows) {
    const Variant variant = parse_variant(nlohmann::json::parse(std::string(R"({"name": ")") + row.variant +
                                                                R"(", "declaration": {}})"));
    CheckRequest request{config, target, deliverable, &variant, dir / row.variant / "argcase1", true, 0, {}, {}};
    request.quick_run = row.quick_run;
    EXPECT_EQ(same_bytes_build(request), row.twin) << row.variant << (row.quick_run ? " quick" : " full");
  }
  CheckRequest primary{config, target, deliverable, nullptr, dir / "argcase1", true, 0, {}, {}};
  primary.quick_run = true;
  EXPECT_EQ(same_bytes_build(primary), "") << "the primary build always runs its cases";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace suite
