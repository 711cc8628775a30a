/*
 * Runs small fixture programs through spawn_and_wait and checks how the runs are said to end, what
 * they wrote and which processes outlive them. A table covers endings and byte streams, while
 * single tests cover timeouts, a throwing start hook, the working directory, spared helpers and
 * killed supervisors. Processes are followed from outside, by pid or by a unique tag passed as a
 * program word, and several checks poll with a limit because a killed process takes a moment to
 * go. The last test holds tool_output to its stdout and its failure text.
 */
#include "subprocess.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "processes.h"
#include "temp_dir.h"

namespace suite {
namespace {

using Ending = SpawnResult::Ending;

struct SpawnCase {
  const char* name;
  std::vector<std::string> argv;
  std::string stdin_bytes;
  Ending ending;
  // An exit status for exited, a signal number for signaled; with failed_to_start nothing reads
  // it.
  int status_or_signal;
  std::string expected_stdout;  // "*N" means: N bytes, checked by length and pattern
};

// One table of fixture programs, each ending or writing in a way that the
// harness must tell apart from the others.
const SpawnCase kCases[] = {
    {"exits_nonzero", {FIXTURE_PROGRAM, "exit", "3"}, "", Ending::exited, 3, ""},
    {"exits_zero", {FIXTURE_PROGRAM, "exit", "0"}, "", Ending::exited, 0, ""},
    {"dies_by_signal", {FIXTURE_PROGRAM, "signal"}, "", Ending::signaled, SIGSEGV, ""},
    {"floods_past_a_pipe_buffer", {FIXTURE_PROGRAM, "flood", "1000000"}, "", Ending::exited, 0, "*1000000"},
    {"echoes_stdin", {FIXTURE_PROGRAM, "echo"}, std::string("line\n\0\xff tail", 11), Ending::exited, 0,
     std::string("line\n\0\xff tail", 11)},
    {"echoes_large_stdin", {FIXTURE_PROGRAM, "echo"}, std::string(300000, 'x'), Ending::exited, 0,
     std::string(300000, 'x')},
    {"argv_kept_exactly", {FIXTURE_PROGRAM, "argv", "a b", "", "%s%n", " "}, "", Ending::exited, 0,
     "[a b][][%s%n][ ]6\n"},
    {"does_not_exist", {"/nonexistent/program"}, "", Ending::failed_to_start, 0, ""},
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name and not
// its raw bytes.
void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.name; }

class SpawnTable : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(SpawnTable, EndsAndWritesAsExpected) {
  const SpawnCase& c = GetParam();
  SpawnRequest request;
  request.argv = c.argv;
  request.stdin_bytes = c.stdin_bytes;
  request.timeout = std::chrono::seconds(20);
  SpawnResult r = spawn_and_wait(request);
  ASSERT_EQ(r.ending, c.ending) << describe_ending(r);
  if (c.ending == Ending::exited) EXPECT_EQ(r.exit_status, c.status_or_signal);
  if (c.ending == Ending::signaled) EXPECT_EQ(r.signal, c.status_or_signal);
  if (c.ending == Ending::failed_to_start) EXPECT_NE(r.start_error.find("No such file"), std::string::npos);
  if (c.expected_stdout.starts_with("*")) {
    size_t n = std::stoul(c.expected_stdout.substr(1));
    ASSERT_EQ(r.stdout_bytes.size(), n);
    // Samples one byte in 4099. Since 4099 leaves 17 when divided by 26, the samples pass through
    // all 26 letters: byte 0 must be 'a', byte 4099 'r'. The length asserted above keeps the index
    // in range.
    for (size_t i = 0; i < n; i += 4099) ASSERT_EQ(r.stdout_bytes[i], 'a' + static_cast<int>(i % 26)) << i;
  } else {
    EXPECT_EQ(r.stdout_bytes, c.expected_stdout);
  }
  EXPECT_EQ(r.stderr_bytes, "");
}

// The case's name ends the test's name, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, SpawnTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spawn, StderrIsCapturedApart) {
  SpawnResult r = spawn_and_wait({{FIXTURE_PROGRAM, "stderr"}});
  EXPECT_EQ(r.stdout_bytes, "");
  EXPECT_EQ(r.stderr_bytes, "oops\n");
}

TEST(Spawn, TimeoutKillsTheWholeProcessGroup) {
  SpawnRequest request{{FIXTURE_PROGRAM, "hang"}};
  request.timeout = std::chrono::milliseconds(300);
  SpawnResult r = spawn_and_wait(request);
  EXPECT_EQ(r.ending, Ending::timed_out);
  EXPECT_LT(r.elapsed, std::chrono::seconds(5));
  // The forked child shared the group: it must be gone (or a zombie
  // waiting for init) shortly after, not paused for ever.
  int child = std::stoi(r.stdout_bytes);
  ASSERT_GT(child, 0);
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, comm, state;
    // A stat file that cannot be read fails the extraction and counts as gone; otherwise the third
    // word is the state.
    gone = !(stat >> pid >> comm >> state) || state == "Z";
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "process " << child << " survived the timeout";
}

TEST(Spawn, ProgramThatIgnoresItsInputDoesNotStall) {
  SpawnRequest request{{FIXTURE_PROGRAM, "exit", "0"}};
  // 1 MiB is more than a Linux pipe holds by default (64 KiB), so it cannot all be buffered for a
  // program that reads none of it.
  request.stdin_bytes = std::string(1 << 20, 'z');
  SpawnResult r = spawn_and_wait(request);
  EXPECT_EQ(r.ending, Ending::exited);
  EXPECT_EQ(r.exit_status, 0);
}

TEST(Spawn, AFailureAfterTheStartLeavesNoProcess) {
  // The hook throws once the program runs (and has forked a child): the
  // exception must come out only after the program, its child and the
  // supervisor are all gone.
  const std::string tag = testing::unique_tag("after-start");
  SpawnRequest request{{FIXTURE_PROGRAM, "hang", tag}};
  int program = -1;
  request.on_start = [&](int pid) {
    program = pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time for the fork
    throw std::runtime_error("injected after the start");
  };
  EXPECT_THROW(spawn_and_wait(request), std::runtime_error);
  ASSERT_GT(program, 0);
  // Signal 0 sends nothing and only asks whether the pid exists. A zombie still exists, so this
  // also needs the program to have been reaped.
  EXPECT_EQ(::kill(program, 0), -1) << "the program is still there";
  EXPECT_TRUE(testing::processes_tagged(tag).empty()) << "a process of the program survived";
  EXPECT_TRUE(testing::has_no_children()) << "the supervisor was not reaped";
}

TEST(Spawn, RunsInTheGivenDirectory) {
  TempDir dir;
  SpawnRequest request{{FIXTURE_PROGRAM, "scribble"}};
  request.working_directory = dir.path();
  SpawnResult r = spawn_and_wait(request);
  ASSERT_EQ(r.ending, Ending::exited) << describe_ending(r);
  EXPECT_EQ(r.stdout_bytes, dir.path().string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "scribble.txt"));
  request.working_directory = dir.path() / "none";
  r = spawn_and_wait(request);
  EXPECT_EQ(r.ending, Ending::failed_to_start);
  // The "chdir:" prefix matters: a missing program gives "No such file" too, as the table's last
  // case shows.
  EXPECT_NE(r.start_error.find("chdir: No such file"), std::string::npos) << r.start_error;
}

TEST(Spawn, SparesDeclaredHelpersAndCountsTheRest) {
  const std::string tag = testing::unique_tag("helper");
  SpawnRequest request{{FIXTURE_PROGRAM, "helper", "suite-helper", tag}};
  SpawnResult counted = spawn_and_wait(request);
  EXPECT_EQ(counted.left_running, 1);
  EXPECT_TRUE(testing::processes_tagged(tag).empty());

  // The supervisor compares this with the command name in /proc, which the kernel cuts to 15
  // characters; "suite-helper" has 12. The tag is reused, so the first run's helper had to be gone
  // before this one is counted.
  request.spared_helpers = {"suite-helper"};
  SpawnResult spared = spawn_and_wait(request);
  EXPECT_EQ(spared.ending, Ending::exited) << describe_ending(spared);
  EXPECT_EQ(spared.left_running, 0);
  auto helpers = testing::processes_tagged(tag);
  EXPECT_EQ(helpers.size(), 1u) << "the spared helper was killed";
  // The spared helper outlives its run by design, so the test ends it itself.
  for (int pid : helpers) ::kill(pid, SIGKILL);
}

// The parent of a process: a program's is its run's supervisor.
int parent_of(int pid) {
  const std::string text = testing::proc_file("/proc/" + std::to_string(pid) + "/stat");
  // Reads on from the last ')' because the name may hold spaces or parentheses: "7 (a b) S 42"
  // leaves " S 42", so the parent is 42. With an empty text npos + 1 wraps to 0, nothing is
  // extracted and -1 is returned.
  std::istringstream rest(text.substr(text.rfind(')') + 1));
  std::string state;
  int parent = -1;
  rest >> state >> parent;
  return parent;
}

// Waits until `pid` has ended (a zombie, or reaped).
bool ends_soon(int pid) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = testing::proc_file("/proc/" + std::to_string(pid) + "/stat");
    size_t close = text.rfind(')');
    // In "7 (a) Z" the ')' is at 4 and the state at 6. A zombie must count as ended, because a
    // killed supervisor stays one until its owner reaps it.
    if (close == std::string::npos || text.compare(close + 2, 1, "Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Spawn, ASupervisorThatDiesIsReplaced) {
  auto next_run_works = [] {
    SpawnResult next = spawn_and_wait({{FIXTURE_PROGRAM, "exit", "3"}});
    EXPECT_EQ(next.ending, Ending::exited) << describe_ending(next);
    EXPECT_EQ(next.exit_status, 3);
  };

  // Killed while it waits between runs: the next run does not notice.
  SpawnRequest request{{FIXTURE_PROGRAM, "hang"}};
  request.timeout = std::chrono::milliseconds(200);
  int supervisor = -1;
  request.on_start = [&](int pid) { supervisor = parent_of(pid); };
  EXPECT_EQ(spawn_and_wait(request).ending, Ending::timed_out);
  // Both checks guard the kill below: pid -1 would signal every process this user may signal, and
  // our own pid would end the test.
  ASSERT_GT(supervisor, 0);
  ASSERT_NE(supervisor, ::getpid());
  ::kill(supervisor, SIGKILL);
  // The next run must not start earlier: its message could still reach the dying supervisor's open
  // socket, and the run would be lost instead of going to a new supervisor.
  ASSERT_TRUE(ends_soon(supervisor));
  next_run_works();

  // Killed during a run: that run fails saying so, and the next one runs.
  // Its program, left behind, comes to this process to be ended and reaped.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  request = SpawnRequest{{FIXTURE_PROGRAM, "forever"}};
  int program = -1;
  request.on_start = [&](int pid) {
    program = pid;
    ::kill(parent_of(pid), SIGKILL);
  };
  try {
    spawn_and_wait(request);
    ADD_FAILURE() << "a run whose supervisor was killed was taken for a whole one";
  } catch (const std::runtime_error& e) {
    // The text stops after the 9 because the signal's description follows it (see
    // SupervisorLease::lost).
    EXPECT_NE(std::string(e.what()).find("ended during its run (killed by signal 9"), std::string::npos) << e.what();
  }
  // Runs while the lost run's program is still alive, so a leftover must not disturb a new
  // supervisor.
  next_run_works();
  ASSERT_GT(program, 0);
  ::kill(program, SIGKILL);
  bool reaped = false;
  for (int i = 0; i < 500 && !reaped; ++i) {
    // Returns 0 while the program still runs and -1 if it is not our child, so only a match proves
    // that it was re-parented here and reaped.
    reaped = ::waitpid(program, nullptr, WNOHANG) == program;
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reaped) << "the program of the lost run did not come here";
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(ToolOutput, ReturnsStdoutOrSaysHowTheToolFailed) {
  // The closing 3 is the number of words, the program's own included.
  EXPECT_EQ(tool_output({FIXTURE_PROGRAM, "argv", "x"}), "[x]3\n");
  try {
    tool_output({FIXTURE_PROGRAM, "exit", "4"});
    ADD_FAILURE() << "a failing tool was taken for a working one";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("exit 4 failed (exit status 4)"), std::string::npos) << e.what();
  }
  EXPECT_THROW(tool_output({"/nonexistent/tool"}), std::runtime_error);
}

}  // namespace
}  // namespace suite
