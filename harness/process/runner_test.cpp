#include "runner.h"

#include <gtest/gtest.h>

#include <optional>

namespace suite {
namespace {

TargetInfo armhf() {
  TargetInfo t;
  t.target = "armhf";
  t.triple = "arm-linux-gnueabihf";
  t.sysroot = "/usr/arm-linux-gnueabihf";
  t.emulator = {"/usr/bin/qemu-arm-static", "-L", "/usr/arm-linux-gnueabihf"};
  return t;
}

// A target whose architecture's own libraries are installed beside the
// sysroot's (a multiarch C library the sysroot's loader must not take).
TargetInfo ppc64el() {
  TargetInfo t;
  t.target = "ppc64el";
  t.triple = "powerpc64le-linux-gnu";
  t.sysroot = "/usr/powerpc64le-linux-gnu";
  t.loader_env = {{"LD_LIBRARY_PATH", "/usr/powerpc64le-linux-gnu/lib:/usr/lib/powerpc64le-linux-gnu"}};
  t.emulator = {"/usr/bin/qemu-ppc64le-static", "-L", "/usr/powerpc64le-linux-gnu", "-E",
                "LD_LIBRARY_PATH=/usr/powerpc64le-linux-gnu/lib:/usr/lib/powerpc64le-linux-gnu"};
  return t;
}

TargetInfo native() {
  TargetInfo t;
  t.target = "x86_64";
  t.triple = "x86_64-linux-gnu";
  return t;
}

// What a runner choice resolves to on a target, or the error it gives.
struct Row {
  const char* name;
  TargetInfo target;
  RunnerChoice choice;
  std::vector<std::string> words;  // when it resolves
  std::string version;             // when it resolves; "*": any non-empty text
  std::string error;               // part of the message when it does not
  bool not_started = false;        // the error is RunnerNotStarted
};

TEST(Runner, ResolvesOrRefusesBeforeAnythingRuns) {
  const std::vector<Row> table = {
      {"placeholders", armhf(), {"env -u X {triple}-run -L {sysroot}", "mine 1.0"},
       {"env", "-u", "X", "arm-linux-gnueabihf-run", "-L", "/usr/arm-linux-gnueabihf"}, "mine 1.0", ""},
      {"quoted_words", native(), {"env 'A=two words' B=\\'", "v"}, {"env", "A=two words", "B='"}, "v", ""},
      {"version_from_the_runner", native(), {"env", ""}, {"env"}, "*", ""},
      {"native_by_default", native(), {}, {}, "native", ""},
      {"declared_emulator_by_default", armhf(), {"", "qemu 7"}, armhf().emulator, "qemu 7", ""},
      {"not_found", native(), {"no-such-runner-anywhere -x", ""}, {}, "", "is not found in PATH", true},
      {"no_such_path", native(), {"/nonexistent/runner", ""}, {}, "", "/nonexistent/runner does not exist", true},
      {"not_executable", native(), {"/etc/passwd", ""}, {}, "", "is not an executable file", true},
      {"no_sysroot", native(), {"qemu-x86_64 -L {sysroot}", ""}, {}, "", "x86_64 declares no sysroot"},
      {"open_quote", native(), {"env 'A", ""}, {}, "", "the runner has an unclosed '"},
      {"empty", native(), {"   ", ""}, {}, "", "the runner is empty"},
      {"version_fails", native(), {"false", ""}, {}, "", "give it with --runner-version"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    try {
      Runner r = resolve_runner(row.target, row.choice);
      EXPECT_EQ(row.error, "") << "resolved, but should not";
      EXPECT_EQ(r.words, row.words);
      if (row.version == "*") EXPECT_FALSE(r.version.empty());
      else EXPECT_EQ(r.version, row.version);
    } catch (const RunnerNotStarted& e) {
      EXPECT_TRUE(row.not_started) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.error), std::string::npos) << e.what();
      EXPECT_NE(row.error, "");
    } catch (const std::invalid_argument& e) {
      EXPECT_FALSE(row.not_started) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.error), std::string::npos) << e.what();
      EXPECT_NE(row.error, "");
    }
  }
}

// A target whose emulator runs under a prefix (win64's wine under setarch)
// records the emulator's version, not the prefix's.
TEST(Runner, TheDeclaredEmulatorTellsItsVersionNotItsPrefix) {
  TargetInfo t = native();
  t.emulator = {"/usr/bin/setarch", "x86_64", "-R", "/usr/bin/env"};
  t.emulator_program = "/usr/bin/env";
  Runner r = resolve_runner(t, {});
  EXPECT_EQ(r.words, t.emulator);
  EXPECT_NE(r.version.find("coreutils"), std::string::npos) << r.version;
  // A runner the user names tells its own.
  EXPECT_NE(resolve_runner(t, {"/usr/bin/setarch x86_64 -R", ""}).version.find("util-linux"), std::string::npos);
}

// The runner replaces the target's emulator in the one place every run
// takes it from, so the command a case runs is the runner's words, then the
// program and its arguments.
TEST(Runner, ReplacesTheEmulatorOfItsTargetOnly) {
  SuiteConfig config;
  config.targets = {armhf(), native()};
  const Runner r = use_runner(config, "armhf", {"env -i qemu-arm -cpu arm1136 -L {sysroot}", "v1"});
  EXPECT_EQ(config.target("armhf").command("/t/argcase1", {"a"}),
            (std::vector<std::string>{"env", "-i", "qemu-arm", "-cpu", "arm1136", "-L", "/usr/arm-linux-gnueabihf",
                                      "/t/argcase1", "a"}));
  EXPECT_EQ(r.words.front(), "env");
  EXPECT_EQ(runner_text(r), "env -i qemu-arm -cpu arm1136 -L /usr/arm-linux-gnueabihf (v1)");
  EXPECT_EQ(config.target("x86_64").command("/t/argcase1", {}), (std::vector<std::string>{"/t/argcase1"}));
  EXPECT_THROW(use_runner(config, "sparc", {}), std::runtime_error);
}

// A runner given the sysroot gets what the declared emulator's words give
// the program's loader, so that it takes the sysroot's C library, not the
// architecture's own; a runner that is not given the sysroot, and the
// declared emulator, whose words carry the settings, get nothing more.
TEST(Runner, ARunnerGivenTheSysrootFindsItsLibrariesFirst) {
  const std::string sysroot_first = "/usr/powerpc64le-linux-gnu/lib:/usr/lib/powerpc64le-linux-gnu";
  struct SysrootRow {
    const char* name;
    std::string line;
    std::vector<std::string> words;  // before the program
    std::string library_path;        // LD_LIBRARY_PATH in the run's environment; "": none
  };
  const std::vector<SysrootRow> table = {
      {"names_the_sysroot", "env qemu-ppc64le -L {sysroot}",
       {"env", "qemu-ppc64le", "-L", "/usr/powerpc64le-linux-gnu"}, sysroot_first},
      {"sysroot_inside_a_word", "env QEMU_LD_PREFIX={sysroot} qemu-ppc64le",
       {"env", "QEMU_LD_PREFIX=/usr/powerpc64le-linux-gnu", "qemu-ppc64le"}, sysroot_first},
      {"no_sysroot", "env myemu", {"env", "myemu"}, ""},
      {"declared", "", ppc64el().emulator, ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    SuiteConfig config;
    config.targets = {ppc64el()};
    config.targets[0].emulator_env = {{"KEPT", "1"}};
    use_runner(config, "ppc64el", {row.line, "v1"});
    const TargetInfo& t = config.target("ppc64el");
    std::vector<std::string> command = row.words;
    command.push_back("/t/argcase1");
    EXPECT_EQ(t.command("/t/argcase1", {}), command);
    const auto env = t.environment();
    EXPECT_EQ(env.at("KEPT"), "1");
    const auto library_path = env.find("LD_LIBRARY_PATH");
    EXPECT_EQ(library_path == env.end() ? "" : library_path->second, row.library_path);
  }
}

// A target declared not run keeps its reason under its own emulator; a
// runner the user names runs its programs.
TEST(Runner, ARunnerOfTheUsersOwnRunsATargetDeclaredNotRun) {
  for (const bool own : {false, true}) {
    SuiteConfig config;
    config.targets = {armhf()};
    config.targets[0].not_run = "its C library crashes before main";
    use_runner(config, "armhf", own ? RunnerChoice{"env -i qemu-arm -L {sysroot}", "v1"} : RunnerChoice{}, false);
    EXPECT_EQ(config.target("armhf").not_run, own ? "" : "its C library crashes before main") << "own runner: " << own;
  }
}

}  // namespace
}  // namespace suite
