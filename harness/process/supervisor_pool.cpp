#include "supervisor_pool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "program_rights.h"
#include "supervisor_program.h"
#include "supervisor_protocol.h"

namespace suite {

// One supervisor process and the harness's end of its socket.
class Supervisor {
 public:
  Supervisor(pid_t pid, int channel) : pid_(pid), channel_(channel) {}
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;
  // Its end of file makes the supervisor clean up and exit; it is reaped.
  ~Supervisor() {
    hang_up();
    wait();
  }

  // Starts one, its standard streams on /dev/null and its channel as
  // descriptor 3: directly, or (`sandboxed`) in a worker's sandbox of its own.
  static std::unique_ptr<Supervisor> start(bool sandboxed) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      throw std::system_error(errno, std::generic_category(), "socketpair for the harness's supervisor");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    // A root without /dev/null (a bare one, where the release's checker runs)
    // gives it an unnamed empty file instead.
    int quiet = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (quiet < 0) quiet = ::open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    for (int fd : {0, 1, 2})
      if (quiet < 0) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
      else posix_spawn_file_actions_adddup2(&actions, quiet, fd);
    // Every disposition at its default and nothing blocked, whatever the
    // harness's threads have set: the supervisor relies on it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> words = supervisor_words();
    words.push_back("3");
    if (sandboxed) words = sandbox_supervisor_command(supervisor_words(), "3");
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const char* program = argv.front();
    char* envp[] = {nullptr};
    pid_t pid;
    int error = ::posix_spawn(&pid, program, &actions, &attributes, argv.data(), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (quiet >= 0) ::close(quiet);
    if (error != 0) {
      ::close(ends[0]);
      throw std::runtime_error(std::string("cannot start the harness's supervisor ") + program + ": " +
                               std::strerror(error) + " (it is built with the harness: cmake --build build/host)");
    }
    return std::make_unique<Supervisor>(pid, ends[0]);
  }

  int channel() const { return channel_; }
  pid_t pid() const { return pid_; }

  // Sends one message, with `fds` if any; returns 0 or the errno.
  int send(SupervisorMessage::Kind kind, std::string_view body, std::span<const int> fds) {
    return send_message(channel_, kind, body, fds);
  }

  void hang_up() {
    if (channel_ >= 0) ::close(channel_);
    channel_ = -1;
  }

  // Waits for it to end; returns its wait status (or -1 if reaped before).
  int wait() {
    int status = -1;
    if (pid_ > 0)
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
  int channel_;
};

namespace {

// The supervisors that wait for a run, the plain ones and those in a
// worker's sandbox apart. At exit each is hung up on first, so that all end
// at once, and then reaped.
class Pool {
 public:
  ~Pool() {
    for (auto& idle : idle_) {
      for (auto& s : idle) s->hang_up();
      idle.clear();
    }
  }
  std::unique_ptr<Supervisor> take(bool sandboxed) {
    std::lock_guard lock(mutex_);
    auto& idle = idle_[sandboxed];
    if (idle.empty()) return nullptr;
    auto s = std::move(idle.back());
    idle.pop_back();
    return s;
  }
  void put(std::unique_ptr<Supervisor> s, bool sandboxed) {
    std::lock_guard lock(mutex_);
    idle_[sandboxed].push_back(std::move(s));
  }
  // Starts sandboxed ones until `count` wait.
  void fill_sandboxed(unsigned count) {
    std::lock_guard lock(mutex_);
    auto& idle = idle_[true];
    while (idle.size() < count) idle.push_back(Supervisor::start(true));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Supervisor>> idle_[2];
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void start_sandboxes(unsigned count) { pool().fill_sandboxed(count); }

SupervisorLease::SupervisorLease(std::string_view run, std::span<const int> streams, bool sandboxed)
    : sandboxed_(sandboxed) {
  // A waiting supervisor may have gone since its last run (killed from
  // outside); it is reaped and the next one tried, down to a new one.
  for (;;) {
    auto s = pool().take(sandboxed);
    const bool fresh = !s;
    if (fresh) s = Supervisor::start(sandboxed);
    int error = s->send(SupervisorMessage::run, run, streams);
    if (error == 0) {
      supervisor_ = std::move(s);
      return;
    }
    if (fresh) throw std::system_error(error, std::generic_category(), "sending a run to the harness's supervisor");
  }
}

SupervisorLease::~SupervisorLease() = default;

int SupervisorLease::channel() const { return supervisor_->channel(); }

pid_t SupervisorLease::pid() const { return supervisor_->pid(); }

void SupervisorLease::end_run() {
  // If it has gone, the harness reads the end of file next and says so.
  supervisor_->send(SupervisorMessage::end_run, {}, {});
}

std::string SupervisorLease::lost() {
  supervisor_->hang_up();
  int status = supervisor_->wait();
  if (WIFSIGNALED(status))
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "an unknown end";
}

void SupervisorLease::give_back() { pool().put(std::move(supervisor_), sandboxed_); }

}  // namespace suite
