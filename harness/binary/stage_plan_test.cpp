/*
 * Checks reading a stage plan from real files in gtest's temporary directory. One test reads a
 * full plan and follows it to the staged path and the plan's own file name; the other gives plans
 * that cannot be used and looks at what the error says. Both start from kPlan, which the second
 * damages for one of its rows.
 */
#include "stage_plan.h"

#include <gtest/gtest.h>

#include <fstream>

namespace suite {
namespace {
namespace fs = std::filesystem;

// A plan as a target's build writes it: a variant with one stripped copy.
const char* kPlan = R"({
  "target": "mips", "variant": "stripped", "variant_declaration": {"strip": ["strip"]},
  "triple": "mips-linux-gnu", "compiler": "/usr/bin/mips-linux-gnu-gcc",
  "compile_flags": ["-O0"], "link_flags": [], "newline": "\n", "exe_suffix": "",
  "objdump": "mips-linux-gnu-objdump", "isa": "", "root": "/src", "build_dir": "/src/build/mips",
  "stage_dir": "/src/test/mips/stripped", "read_cache": "",
  "deliverables": [
    {"deliverable": "argcase1", "source": "test/source/argcase1.c", "compiler": "/usr/bin/mips-linux-gnu-gcc",
     "linker": "/usr/bin/mips-linux-gnu-gcc", "compile_flags": ["-O0", "-g"], "link_flags": ["-no-pie"],
     "strip": ["strip", "-s"], "binary": "/src/build/mips/stripped/argcase1", "symbols_from": "/src/build/mips/argcase1",
     "objects": ["/src/build/mips/argcase1.o"], "libraries": []}
  ]
})";

// The stream is a temporary, so the file is flushed and closed before its path is returned.
fs::path write(const std::string& name, const std::string& text) {
  const fs::path file = fs::path(::testing::TempDir()) / name;
  std::ofstream(file) << text;
  return file;
}

TEST(StagePlan, ReadsTheTargetAndEachBinary) {
  const StagePlan plan = read_stage_plan(write("plan.json", kPlan));
  EXPECT_EQ(plan.target, "mips");
  EXPECT_EQ(plan.variant, "stripped");
  EXPECT_EQ(plan.variant_declaration.at("strip"), nlohmann::json::array({"strip"}));
  EXPECT_EQ(plan.compile_flags, std::vector<std::string>{"-O0"});
  ASSERT_EQ(plan.binaries.size(), 1u);
  const PlannedBinary* b = plan.find("argcase1");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->strip, (std::vector<std::string>{"strip", "-s"}));
  EXPECT_EQ(b->symbols_from, "/src/build/mips/argcase1");
  // The plan's exe_suffix is empty, so the staged name is the deliverable's alone.
  EXPECT_EQ(plan.staged(*b), "/src/test/mips/stripped/argcase1");
  EXPECT_EQ(plan.find("fibloop"), nullptr);
  EXPECT_EQ(stage_plan_path("/b", ""), "/b/stage-plan.json");
  EXPECT_EQ(stage_plan_path("/b", "static"), "/b/stage-plan-static.json");
}

TEST(StagePlan, RefusesAPlanItCannotUseNamingTheFile) {
  struct Row {
    const char* why;
    std::string text;  // "" : no file at all
    const char* said;
  };
  std::string no_objects = kPlan;
  // Misspells the key, quotes included (nine characters), so the JSON still parses and only the
  // lookup of "objects" fails.
  no_objects.replace(no_objects.find("\"objects\""), 9, "\"objcts\"");
  const Row rows[] = {
      {"no file", "", "run ./suite build"},
      {"not JSON", "{", "parse error"},
      {"an entry without its objects", no_objects, "objects"},
  };
  int n = 0;
  for (const Row& row : rows) {
    // An empty text stands for a path that this test does not write. The other rows get bad0.json
    // and bad1.json, so none reads another's file.
    const fs::path file = row.text.empty() ? fs::path(::testing::TempDir()) / "none.json"
                                           : write("bad" + std::to_string(n++) + ".json", row.text);
    try {
      read_stage_plan(file);
      // Reached only when the read did not throw, which is itself the failure.
      ADD_FAILURE() << row.why << ": read";
    } catch (const std::runtime_error& e) {
      // The message must name both the file and the cause, whichever step refused the plan.
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << row.why << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(row.said), std::string::npos) << row.why << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace suite
