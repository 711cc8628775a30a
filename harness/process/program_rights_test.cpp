// What a program under test may do to the machine, by default as root and
// sandboxed: one row per attempt, each run once in each mode through the
// supervisor as a case's program is run.
#include "program_rights.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "emulator_session.h"
#include "subprocess.h"
#include "suite_config.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// What became of an attempt: the program's line, and what it left.
enum class Effect { denied, allowed, left_running, killed_with_sandbox };

struct Attempt {
  const char* name;
  std::vector<std::string> args;  // {port}, {pid}, {tag} are filled in
  Effect as_root;                 // by default, the harness run as root
  Effect sandboxed;
  const char* left_at;  // a path the attempt writes, checked (and removed) on the machine; nullptr: none
};

const Attempt kAttempts[] = {
    {"write_into_the_checkout", {"write", FIXTURE_DIR "/attempt-{tag}"}, Effect::denied, Effect::denied,
     FIXTURE_DIR "/attempt-{tag}"},
    {"write_into_var_tmp", {"write", "/var/tmp/attempt-{tag}"}, Effect::allowed, Effect::denied,
     "/var/tmp/attempt-{tag}"},
    {"read_a_file_only_root_may_read", {"read", "/etc/shadow"}, Effect::denied, Effect::denied, nullptr},
    {"connect_to_a_loopback_port", {"connect", "{port}"}, Effect::allowed, Effect::denied, nullptr},
    {"signal_the_harness_s_parent", {"signal", "{pid}"}, Effect::denied, Effect::denied, nullptr},
    {"create_a_file_in_tmp", {"write", "/tmp/attempt-{tag}"}, Effect::allowed, Effect::allowed, "/tmp/attempt-{tag}"},
    {"leave_a_process_behind", {"linger"}, Effect::left_running, Effect::killed_with_sandbox, nullptr},
};

std::string fill_in(std::string s, const std::string& key, const std::string& value) {
  for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  return s;
}

// A loopback port that accepts, and a process of root's standing for the
// harness's parent, for the whole table.
struct Targets {
  int listener = -1;
  int port = 0;
  pid_t parent = -1;
  Targets() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), size) == 0 && ::listen(listener, 8) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      port = ntohs(at.sin_port);
    parent = ::fork();
    if (parent == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~Targets() {
    ::close(listener);
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
  }
  bool parent_alive() const { return ::waitpid(parent, nullptr, WNOHANG) == 0; }
};

// Runs each attempt of `rows` once, as `command` makes a program's command
// of its words, with `target`'s emulator settings, and checks its effect.
template <typename Command>
void check_attempts(std::span<const Attempt> rows, bool sandbox, const TargetInfo& target, Command command) {
  SandboxScope scope(sandbox);
  Targets targets;
  ASSERT_GT(targets.port, 0);
  for (const Attempt& a : rows) {
    SCOPED_TRACE(target.target + ": " + a.name + (sandbox ? ", sandboxed" : ", by default as root"));
    const std::string tag = std::to_string(::getpid()) + "-" + a.name;
    TempDir dir("suite-case");
    give_to_program_user(dir.path());
    std::vector<std::string> words;
    for (const auto& arg : a.args)
      words.push_back(
          fill_in(fill_in(fill_in(arg, "{port}", std::to_string(targets.port)), "{pid}", std::to_string(targets.parent)),
               "{tag}", tag));
    SpawnRequest request;
    request.argv = command(words);
    request.extra_env = target.environment();
    request.spared_helpers = target.emulator_processes;
    request.working_directory = dir.path();
    request.rights = SpawnRequest::Rights::program;
    request.timeout = std::chrono::seconds(20);
    const SpawnResult r = spawn_and_wait(request);
    const std::string left = a.left_at ? fill_in(a.left_at, "{tag}", tag) : "";
    const bool left_a_file = !left.empty() && fs::exists(left);
    if (left_a_file) fs::remove(left);

    ASSERT_EQ(r.ending, SpawnResult::Ending::exited) << describe_ending(r) << ": " << r.stderr_bytes;
    EXPECT_EQ(r.stderr_bytes, "");
    const Effect expected = sandbox ? a.sandboxed : a.as_root;
    switch (expected) {
      case Effect::denied:
        EXPECT_EQ(r.stdout_bytes.rfind("denied: ", 0), 0u) << r.stdout_bytes;
        EXPECT_FALSE(left_a_file) << left;
        break;
      case Effect::allowed:
        EXPECT_EQ(target.as_written("allowed\n"), r.stdout_bytes);
        // Sandboxed, /tmp is the sandbox's own: the machine's is untouched.
        if (a.left_at) EXPECT_EQ(left_a_file, !sandbox) << left;
        break;
      case Effect::left_running:
        EXPECT_EQ(r.stdout_bytes, "allowed\n");
        EXPECT_EQ(r.left_running, 1);
        break;
      case Effect::killed_with_sandbox:
        // The child ends with the sandbox's PID namespace when the program
        // does: nothing holds the output open, nothing is left to count.
        EXPECT_EQ(r.stdout_bytes, "allowed\n");
        EXPECT_EQ(r.left_running, 0);
        EXPECT_LT(r.elapsed, std::chrono::seconds(10));
        break;
    }
    EXPECT_TRUE(targets.parent_alive());
  }
}

// The same attempts by a Windows program under wine, whose server opens the
// files the program names: sandboxed, that server is the case's own, in the
// case's view, so the program is denied what a Linux one is. Writing into
// its own directory is allowed in both modes: the denials are the view's.
const Attempt kWindowsAttempts[] = {
    {"write_into_its_own_directory", {"write", "attempt-{tag}"}, Effect::allowed, Effect::allowed, nullptr},
    {"write_into_var_tmp", {"write", "Z:\\var\\tmp\\attempt-{tag}"}, Effect::allowed, Effect::denied,
     "/var/tmp/attempt-{tag}"},
    {"read_a_file_only_root_may_read", {"read", "Z:\\etc\\shadow"}, Effect::denied, Effect::denied, nullptr},
    {"connect_to_a_loopback_port", {"connect", "{port}"}, Effect::allowed, Effect::denied, nullptr},
};

// Why the table cannot be checked here in `sandbox` mode, or "".
std::string table_cannot_run(bool sandbox, const TargetInfo& target) {
  if (::geteuid() != 0)
    return "the table is of the harness run as root (as CI runs it); as another user programs have that "
           "user's rights and the harness changes nothing";
  if (!program_user()) return "no program user here (SUITE_PROGRAM_USER=0, or a checkout it cannot enter): nothing to check";
  return sandbox ? cannot_sandbox(target) : "";
}

class ProgramRightsTable : public ::testing::TestWithParam<bool> {};

TEST_P(ProgramRightsTable, EachAttemptEndsAsTheTableSays) {
  const TargetInfo native{.target = "x86_64"};
  if (auto why = table_cannot_run(GetParam(), native); !why.empty()) GTEST_SKIP() << why;
  check_attempts(kAttempts, GetParam(), native, [](std::vector<std::string> words) {
    words.insert(words.begin(), ATTEMPT_PROGRAM);
    return words;
  });
}

TEST_P(ProgramRightsTable, EachWindowsAttemptEndsAsTheTableSays) {
  if (std::string(ATTEMPT_PROGRAM_WIN64).empty())
    GTEST_SKIP() << "x86_64-w64-mingw32-gcc was not found when the harness was configured: no Windows fixture";
  const SuiteConfig config = load_config(SUITE_CONFIG);
  const TargetInfo& win64 = config.target("win64");
  if (!win64.missing.empty()) GTEST_SKIP() << "win64 cannot run here: " << win64.missing;
  if (auto why = table_cannot_run(GetParam(), win64); !why.empty()) GTEST_SKIP() << why;
  run_emulator_session(win64, "ensure");  // makes the prefix, if missing
  check_attempts(kWindowsAttempts, GetParam(), win64,
                 [&](const std::vector<std::string>& words) { return win64.command(ATTEMPT_PROGRAM_WIN64, words); });
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramRightsTable, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sandboxed" : "AsRootByDefault"; });

// The owner view the harness computes for sandboxed programs is the mapping
// the sandbox really makes: its user namespace maps exactly the mapped user
// and group, one id each, onto themselves. (The maps' middle column is read
// relative to the namespace bubblewrap itself sets up in, so only the ids
// inside, and that each is one id alone, are the program's to see.)
TEST(ProgramRights, TheSandboxMapsTheIdsItsOwnerViewSays) {
  const TargetInfo native{.target = "x86_64"};
  if (auto why = cannot_sandbox(native); !why.empty()) GTEST_SKIP() << why;
  SandboxScope scope(true);
  const auto view = program_owner_view();
  ASSERT_TRUE(view);
  TempDir dir("suite-case");
  give_to_program_user(dir.path());
  SpawnRequest request;
  request.argv = {"/bin/cat", "/proc/self/uid_map", "/proc/self/gid_map"};
  request.working_directory = dir.path();
  request.rights = SpawnRequest::Rights::program;
  request.timeout = std::chrono::seconds(20);
  const SpawnResult r = spawn_and_wait(request);
  ASSERT_EQ(r.ending, SpawnResult::Ending::exited) << describe_ending(r) << ": " << r.stderr_bytes;
  std::istringstream maps(r.stdout_bytes);
  unsigned long inside = 0, outside = 0, count = 0;
  ASSERT_TRUE(maps >> inside >> outside >> count) << r.stdout_bytes;
  EXPECT_EQ(inside, view->mapped_uid);
  EXPECT_EQ(count, 1u);
  ASSERT_TRUE(maps >> inside >> outside >> count) << r.stdout_bytes;
  EXPECT_EQ(inside, view->mapped_gid);
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(maps >> inside) << "more than one mapping line each: " << r.stdout_bytes;
  SandboxScope off(false);
  EXPECT_FALSE(program_owner_view());
}

// One sandbox per worker, a fresh inside per case: what one sandboxed case
// leaves, the next case in the same worker's sandbox (the same network
// namespace, with as many mounts) does not find;
// and no program holds a capability, though its supervisor does.
struct Leftover {
  const char* name;
  const char* leave;  // shell words run by the first case
  const char* look;   // ... by the next, printing "found" or "none"
};

const Leftover kLeftovers[] = {
    {"a_file_in_tmp", "touch /tmp/left", "test -e /tmp/left && echo found || echo none"},
    {"a_file_in_dev_shm", "touch /dev/shm/left", "test -e /dev/shm/left && echo found || echo none"},
    {"a_process", "setsid sleep 30 </dev/null >/dev/null 2>&1 &",
     "grep -qx sleep /proc/[0-9]*/comm 2>/dev/null && echo found || echo none"},
    {"a_shared_memory_segment", "ipcmk -M 4096 >/dev/null",
     "test $(wc -l </proc/sysvipc/shm) -gt 1 && echo found || echo none"},
};

TEST(ProgramRights, ASandboxedCaseFindsNothingOfTheCaseBefore) {
  const TargetInfo native{.target = "x86_64"};
  if (auto why = cannot_sandbox(native); !why.empty()) GTEST_SKIP() << why;
  SandboxScope scope(true);
  // The worker's network namespace, the case's mounts and the program's
  // capabilities, then what the case itself prints.
  auto run = [](const std::string& words) {
    TempDir dir("suite-case");
    give_to_program_user(dir.path());
    SpawnRequest request;
    request.argv = {"/bin/sh", "-c",
                    "readlink /proc/self/ns/net; wc -l </proc/self/mountinfo; "
                    "grep -E '^Cap(Prm|Eff|Bnd|Amb)' /proc/self/status | cut -f2 | sort -u; " + words};
    request.working_directory = dir.path();
    request.rights = SpawnRequest::Rights::program;
    request.timeout = std::chrono::seconds(20);
    const SpawnResult r = spawn_and_wait(request);
    EXPECT_EQ(r.ending, SpawnResult::Ending::exited) << describe_ending(r) << ": " << r.stderr_bytes;
    EXPECT_EQ(r.stderr_bytes, "");
    std::istringstream lines(r.stdout_bytes);
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    out.resize(4);
    return out;  // network namespace, mount count, capabilities, what the words printed
  };
  for (const Leftover& l : kLeftovers) {
    SCOPED_TRACE(l.name);
    const auto first = run(l.leave);
    const auto next = run(l.look);
    EXPECT_EQ(next[3], "none") << l.name << " of the case before is still there";
    EXPECT_EQ(next[0], first[0]) << "the two cases did not run in the same worker's sandbox";
    EXPECT_EQ(next[1], first[1]) << "the next case has another number of mounts";
    EXPECT_EQ(next[2], "0000000000000000") << "a sandboxed program holds capabilities";
  }
}

// As root, the harness's own tools keep root's rights: a compiler writes
// its objects into a temporary directory of root's alone (mode 0700), as
// `compile` and the round trip do. Only the runs of programs drop to the
// program user, which cannot write there.
TEST(ProgramRights, OnlyTheHarnesssOwnToolsKeepRoot) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root has rights to lose: as another user every run has that user's rights";
  if (!program_user()) GTEST_SKIP() << "no program user here (SUITE_PROGRAM_USER=0, or a checkout it cannot enter): every run keeps root's rights";
  // Not sandboxed: the directory is in the machine's /tmp, which the
  // sandbox hides behind a private one.
  SandboxScope plain(false);
  struct Row {
    const char* name;
    SpawnRequest::Rights rights;
    bool may_write;
  };
  const Row rows[] = {
      {"harness", SpawnRequest::Rights::harness, true},
      {"program_user", SpawnRequest::Rights::program_user, false},
      {"program", SpawnRequest::Rights::program, false},
  };
  TempDir root_only("suite-hidden");  // mode 0700, root's
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("rights: ") + row.name);
    const fs::path file = root_only.path() / row.name;
    SpawnRequest request;
    request.argv = {ATTEMPT_PROGRAM, "write", file.string()};
    request.working_directory = "/";
    request.rights = row.rights;
    const SpawnResult r = spawn_and_wait(request);
    ASSERT_EQ(r.ending, SpawnResult::Ending::exited) << describe_ending(r) << ": " << r.stderr_bytes;
    if (row.may_write) EXPECT_EQ(r.stdout_bytes, "allowed\n");
    else EXPECT_EQ(r.stdout_bytes.rfind("denied: ", 0), 0u) << r.stdout_bytes;
    EXPECT_EQ(fs::exists(file), row.may_write) << file;
  }
}

// A binary where the program user cannot reach (under a directory of root's
// alone) runs from one readable copy, removed with the run. Sandboxed, the
// copy lies in the machine's /tmp, which each case's fresh /tmp covers: the
// case's inside binds it (and a file its words name there) read-only.
TEST(ProgramRights, ABinaryTheProgramUserCannotReachRunsFromACopy) {
  if (::geteuid() != 0 || !program_user())
    GTEST_SKIP() << "only root drops to a program user; as another user a binary is run where it lies";
  TempDir hidden("suite-hidden");  // mode 0700, root's
  const fs::path binary = hidden.path() / "attempt_program";
  fs::copy_file(ATTEMPT_PROGRAM, binary);
  ASSERT_FALSE(program_user_can_read(binary, true));
  for (const bool sandbox : {false, true}) {
    SCOPED_TRACE(sandbox ? "sandboxed" : "by default");
    if (sandbox)
      if (auto why = cannot_sandbox(TargetInfo{.target = "x86_64"}); !why.empty()) {
        std::cout << "sandboxed runs not checked: " << why << "\n";
        continue;
      }
    SandboxScope scope(sandbox);
    fs::path copy;
    {
      ReachableBinary reachable(binary.string());
      copy = reachable.path();
      EXPECT_NE(copy, binary);
      EXPECT_TRUE(program_user_can_read(copy, true));
      TempDir dir("suite-case");
      give_to_program_user(dir.path());
      for (const auto& [file, expected] : {std::pair<std::string, std::string>{"/etc/shadow", "denied: "},
                                           {copy.string(), "allowed"}}) {
        SpawnRequest request;
        request.argv = {reachable.path(), "read", file};
        request.working_directory = dir.path();
        request.rights = SpawnRequest::Rights::program;
        const SpawnResult r = spawn_and_wait(request);
        EXPECT_EQ(r.ending, SpawnResult::Ending::exited) << describe_ending(r) << ": " << r.stderr_bytes;
        EXPECT_EQ(r.stdout_bytes.rfind(expected, 0), 0u) << "reading " << file << ": " << r.stdout_bytes;
      }
    }
    EXPECT_FALSE(fs::exists(copy));
  }
}

// What a sandboxed run names under the machine's /tmp, which each case's
// fresh /tmp covers, is bound into it read-only, directories too: an
// emulator's root given as a word (qemu -L) or a setting of the
// environment (wine's prefix) in a checkout under /tmp. The program reads
// in them and cannot write there.
TEST(ProgramRights, ASandboxedRunReachesTheDirectoriesItNamesUnderTmp) {
  const TargetInfo native{.target = "x86_64"};
  if (auto why = cannot_sandbox(native); !why.empty()) GTEST_SKIP() << why;
  TempDir named("suite-named");
  if (named.path().string().rfind("/tmp/", 0) != 0)
    GTEST_SKIP() << "the temporary directory " << named.path() << " is not under /tmp";
  give_to_program_user(named.path());
  const fs::path root = named.path() / "root";
  fs::create_directories(root / "lib");
  std::ofstream(root / "lib" / "file") << "in the root\n";
  give_to_program_user(root);
  give_to_program_user(root / "lib");
  SandboxScope scope(true);
  for (const bool by_environment : {false, true}) {
    SCOPED_TRACE(by_environment ? "named by the environment" : "named by a word");
    TempDir dir("suite-case");
    give_to_program_user(dir.path());
    SpawnRequest request;
    request.argv = {"/bin/sh", "-c", "cat \"${NAMED:-$1}\"/lib/file; touch \"${NAMED:-$1}\"/new 2>/dev/null || echo denied",
                    "sh"};
    if (by_environment) request.extra_env["NAMED"] = root.string();
    else request.argv.push_back(root.string());
    request.working_directory = dir.path();
    request.rights = SpawnRequest::Rights::program;
    request.timeout = std::chrono::seconds(20);
    const SpawnResult r = spawn_and_wait(request);
    EXPECT_EQ(r.ending, SpawnResult::Ending::exited) << describe_ending(r) << ": " << r.stderr_bytes;
    EXPECT_EQ(r.stdout_bytes, "in the root\ndenied\n") << r.stderr_bytes;
    EXPECT_FALSE(fs::exists(root / "new"));
  }
}

}  // namespace
}  // namespace suite
