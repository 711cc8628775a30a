#include "suite_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace suite {
namespace {

namespace fs = std::filesystem;

// One target as a release's index gives it: every path relative to the
// release, the emulator by its bare name.
nlohmann::json release_target(const std::string& name, std::vector<std::string> emulator) {
  return {{"target", name}, {"triple", name + "-linux-gnu"}, {"emulator", emulator}, {"sysroot", "sysroot/" + name},
          {"nm", "nm"}, {"objdump", "objdump"}, {"stage_dir", "targets/" + name}, {"build_dir", ""},
          {"newline", "lf"}, {"missing", ""}, {"packages", nlohmann::json::array()},
          {"variants", nlohmann::json::array()}, {"exe_suffix", ""}, {"emulator_env", nlohmann::json::object()}, {"loader_env", nlohmann::json::object()},
          {"max_command_line", 0}, {"runtime_libraries", {"libc.so.6"}}, {"session", nlohmann::json::array()},
          {"emulator_processes", nlohmann::json::array()}, {"full_run_labels", nlohmann::json::array()},
          {"full_run_variants", nlohmann::json::array()}};
}

// A release's config (its index's "config"), read from the directory that holds it: its root,
// case tables, results, stage and sysroot directories lie there, and the
// emulator's bare name is the program on PATH ({sysroot} and the sysroot's
// own relative spelling standing for the sysroot).
TEST(SuiteConfig, ReleaseConfigResolvesAgainstItsDirectory) {
  const fs::path dir = fs::temp_directory_path() / ("suite-config-test-" + std::to_string(::getpid()));
  const fs::path release = dir / "corpus";
  const fs::path bin = dir / "bin";
  fs::create_directories(release);
  fs::create_directories(bin);
  const fs::path emulator = bin / "qemu-sparc32plus-static";
  std::ofstream(emulator) << "#!/bin/sh\n";
  fs::permissions(emulator, fs::perms::owner_all);
  nlohmann::json j = {{"root", "."}, {"cases_dir", "cases"}, {"results_dir", "results"},
                      {"targets", {release_target("sparc", {"qemu-sparc32plus-static", "-L", "sysroot/sparc"}),
                                   release_target("ppc", {"qemu-ppc-static", "-L", "{sysroot}"}),
                                   release_target("x86_64", {})}},
                      {"deliverables", nlohmann::json::array()}, {"variants", nlohmann::json::array()}};
  std::ofstream(release / "release.json") << nlohmann::json{{"name", "corpus"}, {"config", j}}.dump();

  const char* path_before = std::getenv("PATH");
  const std::string saved = path_before ? path_before : "";
  ::setenv("PATH", bin.c_str(), 1);
  const SuiteConfig config = load_config(release / "release.json");
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(config.root, release);
  EXPECT_EQ(config.results_dir, release / "results");
  EXPECT_EQ(config.case_table(Deliverable{"argcase1", "argcase", "argcase.c", {}, "", {}, {}}),
            release / "cases" / "argcase.json");
  const TargetInfo& sparc = config.target("sparc");
  EXPECT_EQ(sparc.stage_dir, release / "targets" / "sparc");
  EXPECT_EQ(sparc.build_dir, fs::path());
  EXPECT_EQ(sparc.sysroot, (release / "sysroot" / "sparc").string());
  EXPECT_EQ(sparc.emulator, (std::vector<std::string>{emulator.string(), "-L", sparc.sysroot}));
  EXPECT_EQ(sparc.emulator_program, emulator.string());
  // Not on PATH: the bare name stays, for the runner's check to name.
  const TargetInfo& ppc = config.target("ppc");
  EXPECT_EQ(ppc.emulator, (std::vector<std::string>{"qemu-ppc-static", "-L", (release / "sysroot" / "ppc").string()}));
  EXPECT_TRUE(config.target("x86_64").emulator.empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace suite
