#include "program_rights.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "subprocess.h"
#include "supervisor_program.h"
#include "temp_dir.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

constexpr const char* kUserSetting = "SUITE_PROGRAM_USER";
constexpr const char* kSandboxSetting = "SUITE_SANDBOX";
constexpr uid_t kDefaultUser = 60777;  // also the group id
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// Whether `st` grants the program user `want` (a mask of the "other" bits,
// shifted for the owner and group classes).
bool grants(const struct stat& st, const ProgramUser& user, mode_t want) {
  if (st.st_uid == user.uid) return (st.st_mode & (want << 6)) == (want << 6);
  if (st.st_gid == user.gid) return (st.st_mode & (want << 3)) == (want << 3);
  return (st.st_mode & want) == want;
}

// The first directory on the way to the running program's own directory
// (the checkout's build tree) that `user` cannot search, or "".
std::string unreachable_harness_directory(const ProgramUser& user) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "";
  fs::path dir = self.root_path();
  struct stat st {};
  for (const auto& part : self.parent_path().relative_path()) {
    dir /= part;
    if (::stat(dir.c_str(), &st) == 0 && !grants(st, user, S_IXOTH)) return dir.string();
  }
  return "";
}

std::optional<ProgramUser> read_program_user() {
  if (::geteuid() != 0) return std::nullopt;
  ProgramUser user{kDefaultUser, kDefaultUser};
  if (const char* text = std::getenv(kUserSetting); text && *text) {
    const std::string s = text;
    auto number = [&](const std::string& part) -> unsigned long {
      char* end = nullptr;
      errno = 0;
      const unsigned long n = std::strtoul(part.c_str(), &end, 10);
      if (part.empty() || *end || errno || n >= 0xffffffffUL)
        throw std::runtime_error(std::string(kUserSetting) + "='" + s +
                                 "' is not UID or UID:GID (numbers; 0 keeps root)");
      return n;
    };
    const auto colon = s.find(':');
    user.uid = static_cast<uid_t>(number(s.substr(0, colon)));
    user.gid = static_cast<gid_t>(colon == std::string::npos ? user.uid : number(s.substr(colon + 1)));
  }
  if (user.uid == 0) return std::nullopt;
  // The targets' emulator settings (a sysroot, wine's prefix, the dialog
  // program's libraries) and what the dialog program writes lie in the
  // checkout, where the harness itself is built. A checkout the program user
  // cannot enter (one under /root) would fail every case there, so programs
  // keep root's rights then, and the harness says so once.
  if (auto barrier = unreachable_harness_directory(user); !barrier.empty()) {
    std::cerr << "suite: note: programs run as root, not as the program user (uid " << user.uid
              << "): it cannot enter " << barrier
              << ", where the checkout lies; clone it where other users can enter to run programs unprivileged\n";
    return std::nullopt;
  }
  return user;
}

std::atomic<bool>& sandbox_flag() {
  static std::atomic<bool> flag{[] {
    const char* text = std::getenv(kSandboxSetting);
    return text && std::string(text) == "1";
  }()};
  return flag;
}

// Tries the sandbox once: a sandboxed run of /bin/true, whose worker's
// sandbox then serves the runs after it. "" when it works, else why not:
// bubblewrap's own complaint, from a sandbox made around /bin/true in place
// of the supervisor, or how the run failed.
std::string probe_sandbox() {
  if (::access(kBubblewrap, X_OK) != 0)
    return std::string(kBubblewrap) + " is missing (Debian package bubblewrap: ./suite build installs it)";
  const std::string whom = program_user() ? " for the program user" : "";
  std::string failure;
  try {
    SandboxScope on(true);
    SpawnRequest request;
    request.argv = {"/bin/true"};
    request.working_directory = "/";
    request.rights = SpawnRequest::Rights::program;
    request.timeout = std::chrono::seconds(30);
    const SpawnResult r = spawn_and_wait(request);
    if (r.ending == SpawnResult::Ending::exited && r.exit_status == 0) return "";
    failure = describe_ending(r);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  SpawnRequest bare;
  bare.argv = sandbox_supervisor_command({"/bin/true"}, "");  // which ignores the words after it
  bare.timeout = std::chrono::seconds(30);
  const SpawnResult r = spawn_and_wait(bare);
  if (r.ending != SpawnResult::Ending::exited || r.exit_status != 0) {
    std::string said = r.stderr_bytes.substr(0, r.stderr_bytes.find('\n'));
    return "this machine cannot make the sandbox's namespaces" + whom + " (" + (said.empty() ? describe_ending(r) : said) + ")";
  }
  return "the sandbox could not run a program" + whom + " (" + failure + ")";
}

}  // namespace

std::optional<ProgramUser> program_user() {
  static const std::optional<ProgramUser> user = read_program_user();
  return user;
}

bool sandboxed() { return sandbox_flag().load(); }

void set_sandboxed(bool on) { sandbox_flag().store(on); }

namespace {

// A kernel setting holding one id, such as /proc/sys/kernel/overflowuid.
std::uint32_t read_id_setting(const char* path) {
  std::ifstream in(path);
  long long id = -1;
  if (!(in >> id) || id < 0 || id > 0xffffffffLL)
    throw std::runtime_error(std::string("cannot read an id from ") + path +
                             ": the sandbox's view of file owners needs it");
  return static_cast<std::uint32_t>(id);
}

}  // namespace

OwnerView overflow_owner_view(uid_t uid, gid_t gid) {
  static const std::pair<uid_t, gid_t> overflow{read_id_setting("/proc/sys/kernel/overflowuid"),
                                                read_id_setting("/proc/sys/kernel/overflowgid")};
  return OwnerView{uid, gid, overflow.first, overflow.second, std::nullopt};
}

std::optional<OwnerView> program_owner_view() {
  if (!sandboxed()) return std::nullopt;
  // bubblewrap runs as the program user when there is one, else as the
  // harness's own real user and group, and maps those ids onto themselves.
  const auto user = program_user();
  return overflow_owner_view(user ? user->uid : ::getuid(), user ? user->gid : ::getgid());
}

std::string cannot_sandbox(const TargetInfo&) {
  static std::once_flag once;
  static std::string why;
  std::call_once(once, [] { why = probe_sandbox(); });
  return why.empty() ? "" : "cannot sandbox programs: " + why;
}

namespace {

// What every sandbox is made with: the system read-only, a /dev of its own,
// a /proc of its PID namespace, no network and its own user, PID, IPC, UTS
// and cgroup namespaces, in a new session.
std::vector<std::string> sandbox_words() {
  return {kBubblewrap, "--unshare-all", "--new-session", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc"};
}

}  // namespace

std::vector<std::string> sandbox_supervisor_command(const std::vector<std::string>& supervisor,
                                                     const std::string& channel) {
  std::vector<std::string> words;
  if (const auto user = program_user()) {
    words = supervisor_words();
    words.insert(words.end(), {"--as", std::to_string(user->uid), std::to_string(user->gid)});
  }
  const auto sandbox = sandbox_words();
  words.insert(words.end(), sandbox.begin(), sandbox.end());
  // The supervisor makes each case's mounts and namespaces (fresh_inside.h),
  // in the sandbox's user namespace only, and gives every capability up in
  // the program's process. /dev is read-only, since it would outlive a case
  // (each has a /dev/shm of its own); the machine's /tmp, where the harness
  // makes each case's directory, is the supervisor's to bind from, and a
  // fresh /tmp covers it for each case.
  words.insert(words.end(), {"--cap-add", "CAP_SYS_ADMIN", "--cap-add", "CAP_SETPCAP", "--remount-ro", "/dev",
                             "--bind", "/tmp", "/tmp", "--chdir", "/", "--"});
  words.insert(words.end(), supervisor.begin(), supervisor.end());
  words.insert(words.end(), {channel, "--fresh-insides"});
  return words;
}

std::vector<std::string> sandbox_command(const std::vector<std::string>& argv, const fs::path& directory) {
  std::vector<std::string> words = sandbox_words();
  words.insert(words.end(), {"--die-with-parent", "--tmpfs", "/tmp"});
  for (const auto& word : argv)
    if (std::error_code error; word.rfind("/tmp/", 0) == 0 && fs::is_regular_file(word, error))
      words.insert(words.end(), {"--ro-bind", word, word});
  const std::string dir = directory.string();
  words.insert(words.end(), {"--bind", dir, dir, "--chdir", dir, "--"});
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

void exec_as_program(std::vector<std::string> argv) {
  if (sandboxed()) argv = sandbox_command(argv, fs::current_path());
  if (const auto user = program_user()) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
        ::setresuid(user->uid, user->uid, user->uid) != 0)
      throw std::runtime_error("cannot become the program user " + std::to_string(user->uid) + ": " +
                               std::strerror(errno));
  }
  std::vector<char*> pointers;
  for (auto& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  ::execvp(pointers[0], pointers.data());
  const int error = errno;
  throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error) +
                           (program_user() && error == EACCES
                                ? " (the program user " + std::to_string(program_user()->uid) +
                                      " cannot reach it; SUITE_PROGRAM_USER=0 keeps root)"
                                : ""));
}

void give_to_program_user(const fs::path& path, bool recursive) {
  const auto user = program_user();
  if (!user) return;
  auto give = [&](const fs::path& p) {
    if (::lchown(p.c_str(), user->uid, user->gid) != 0)
      throw std::runtime_error("cannot give " + p.string() + " to the program user " + std::to_string(user->uid) +
                               ": " + std::strerror(errno));
  };
  give(path);
  if (!recursive) return;
  for (const auto& entry : fs::recursive_directory_iterator(path)) give(entry.path());
}

bool program_user_can_read(const fs::path& path, bool execute) {
  const auto user = program_user();
  if (!user) return true;
  const fs::path full = fs::absolute(path).lexically_normal();
  fs::path dir = full.root_path();
  struct stat st {};
  for (auto it = full.begin(); it != full.end(); ++it) {
    if (std::next(it) == full.end()) break;
    if (it->empty() || *it == full.root_path()) continue;
    dir /= *it;
    if (::stat(dir.c_str(), &st) != 0 || !grants(st, *user, S_IXOTH)) return false;
  }
  if (::stat(full.c_str(), &st) != 0) return false;
  return grants(st, *user, execute ? (S_IROTH | S_IXOTH) : S_IROTH);
}

ReachableBinary::ReachableBinary(const std::string& binary) : path_(binary) {
  if (program_user_can_read(binary, true)) return;
  // The harness reads it as root; the copy is the harness's, readable and
  // executable by all, in a directory only the harness writes.
  copy_dir_ = std::make_unique<TempDir>("suite-program");
  const fs::path copy = copy_dir_->path() / fs::path(binary).filename();
  constexpr auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
  std::error_code error;
  if (fs::copy_file(binary, copy, error)) fs::permissions(copy, readable, error);
  if (!error) fs::permissions(copy_dir_->path(), readable, error);
  if (error)
    throw std::runtime_error("cannot copy " + binary + " to where the program user can run it: " + error.message());
  path_ = copy.string();
}

ReachableBinary::~ReachableBinary() = default;

}  // namespace suite
