// Programs that misbehave the way faulty user binaries do, run as cases:
// each must end within seconds of its fault, with its own verdict, and
// leave no process and no file behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "case_runner.h"
#include "fixture.h"
#include "processes.h"
#include "program_rights.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using V = CaseResult::Verdict;

struct Misbehaviour {
  const char* name;
  std::vector<std::string> args;  // after the fixture program's name
  int timeout_seconds;
  V verdict;
  const char* detail_has;  // {limit} stands for the case's standard output bound
  const char* native_only;  // why the row is not run under qemu too; nullptr: it is
};

const Misbehaviour kMisbehaviours[] = {
    {"prints_forever", {"forever"}, 20, V::too_much_output, "more than {limit} bytes on standard output", nullptr},
    {"answers_then_prints_on", {"answer-then-forever"}, 20, V::too_much_output,
     "first difference at byte 11 (line 2, column 1)", "the same bound as prints_forever, which runs emulated"},
    {"leaves_a_child_in_a_new_session", {"orphan"}, 20, V::left_running, "left 1 process running", nullptr},
    {"leaves_a_hundred_children", {"children", "100"}, 20, V::left_running, "left 100 processes running", nullptr},
    {"allocates_without_bound", {"hog"}, 20, V::out_of_memory, "ran out of memory",
     "qemu needs the full 1 GiB data limit, which an emulated program fills in about 20 s on a 2-core machine"},
    {"writes_files_where_it_runs", {"scribble"}, 20, V::wrong_output, "suite-case-",
     "where a program runs is the harness's doing, the same for every target"},
    {"closes_its_output_and_runs_on", {"close-stdout"}, 2, V::timed_out, "no end after 2 s",
     "a closed stream and a timeout are the harness's doing, the same for every target"},
};

void PrintTo(const Misbehaviour& m, std::ostream* os) { *os << m.name; }

std::string replace(std::string s, const std::string& from, const std::string& to) {
  if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Runs one misbehaving fixture as a case with `target` and checks its
// verdict, how soon it ended, and that nothing of it is left.
void run_misbehaviour(const Misbehaviour& m, const TargetInfo& target, const std::string& binary,
                      const RunLimits& limits) {
  // Every case directory is made under a TMPDIR of this test's own, which
  // must be empty again afterwards.
  TempDir tmp("suite-containment");
  give_to_program_user(tmp.path());  // its cases' directories are reached through it, sandboxed too
  const char* old_tmpdir = std::getenv("TMPDIR");
  std::string saved = old_tmpdir ? old_tmpdir : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);

  const std::string tag = testing::unique_tag(m.name);
  Case c;
  c.name = m.name;
  c.args = m.args;
  c.args.push_back(tag);
  c.expected_stdout = "the answer\n";
  c.expected_status = 0;
  c.timeout_seconds = m.timeout_seconds;
  CaseTable table;
  table.cases = {c};
  const auto start = std::chrono::steady_clock::now();
  auto results = run_cases(table, target, binary, 1, {}, limits);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (old_tmpdir) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_EQ(results.size(), 1u);
  const CaseResult& r = results[0];
  // Sandboxed, what the program leaves dies with its case's PID namespace
  // when it ends (docs/what-a-program-may-do.md): nothing is left to count.
  if (sandboxed() && m.verdict == V::left_running) {
    EXPECT_EQ(r.verdict, V::pass) << verdict_name(r.verdict) << ": " << r.detail;
  } else {
    EXPECT_EQ(r.verdict, m.verdict) << verdict_name(r.verdict) << ": " << r.detail;
    const std::string detail = replace(m.detail_has, "{limit}", std::to_string(stdout_limit(c, limits)));
    EXPECT_NE(r.detail.find(detail), std::string::npos) << r.detail;
  }
  // A correctness bound (the fault, then a prompt end), not a timing.
  EXPECT_LT(seconds, 10) << "the case did not end soon after its fault";
  EXPECT_TRUE(testing::processes_tagged(tag).empty()) << "a process of the fixture survived the case";
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "the case's directory was left behind";
  EXPECT_FALSE(fs::exists("scribble.txt")) << "the program wrote into the harness's directory";
}

class Misbehaving : public ::testing::TestWithParam<Misbehaviour> {};

TEST_P(Misbehaving, EndsSoonWithItsVerdictAndLeavesNothing) {
  TargetInfo native;
  native.target = "x86_64";
  RunLimits limits;
  limits.memory = std::uint64_t{128} << 20;  // reached in a second or two natively
  run_misbehaviour(GetParam(), native, FIXTURE_PROGRAM, limits);
}

// The emulator is the program's process and forks with the program: its
// children must be found and killed the same way.
TEST_P(Misbehaving, UnderQemuToo) {
  const Misbehaviour& m = GetParam();
  if (m.native_only) GTEST_SKIP() << "natively only: " << m.native_only;
  if (std::string(FIXTURE_PROGRAM_AARCH64).empty())
    GTEST_SKIP() << "no aarch64 cross compiler or qemu-aarch64 was found when the tests were configured";
  TargetInfo aarch64;
  aarch64.target = "aarch64";
  aarch64.emulator = {QEMU_AARCH64};
  run_misbehaviour(m, aarch64, FIXTURE_PROGRAM_AARCH64, RunLimits{});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Misbehaving, ::testing::ValuesIn(kMisbehaviours),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace suite
