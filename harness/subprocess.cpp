#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace suite {
namespace {

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

[[noreturn]] void fail(const char* what, int error) {
  throw std::system_error(error, std::generic_category(), what);
}

std::array<Fd, 2> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe2", errno);
  return {Fd(fds[0]), Fd(fds[1])};
}

void set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) fail("fcntl", errno);
}

// The environment for the child: this process's, with the request's
// variables added or replaced.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos && extra.count(entry.substr(0, eq))) continue;
    env.push_back(std::move(entry));
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    if (int e = posix_spawnattr_init(&attr)) fail("posix_spawnattr_init", e);
    if (int e = posix_spawn_file_actions_init(&actions)) {
      posix_spawnattr_destroy(&attr);
      fail("posix_spawn_file_actions_init", e);
    }
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Writing to a child that has closed its standard input must give EPIPE,
// not kill the caller: SIGPIPE is ignored once, unless the caller already
// handles it.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
  });
}

}  // namespace

SpawnResult spawn_and_wait(const SpawnRequest& request) {
  SpawnResult result;
  if (request.argv.empty()) {
    result.start_error = "empty command";
    return result;
  }
  ignore_sigpipe_once();
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + request.timeout;

  std::array<Fd, 2> in, out, err;
  SpawnSetup setup;
  if (request.capture) {
    in = make_pipe();
    out = make_pipe();
    err = make_pipe();
    if (int e = posix_spawn_file_actions_adddup2(&setup.actions, in[0].get(), 0)) fail("adddup2", e);
    if (int e = posix_spawn_file_actions_adddup2(&setup.actions, out[1].get(), 1)) fail("adddup2", e);
    if (int e = posix_spawn_file_actions_adddup2(&setup.actions, err[1].get(), 2)) fail("adddup2", e);
  }
  // Its own process group, so that a timeout can kill everything it
  // started; default signal handling and an empty mask whatever ours are.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (int e = posix_spawnattr_setflags(&setup.attr, flags)) fail("posix_spawnattr_setflags", e);
  if (int e = posix_spawnattr_setpgroup(&setup.attr, 0)) fail("posix_spawnattr_setpgroup", e);
  if (int e = posix_spawnattr_setsigmask(&setup.attr, &none)) fail("posix_spawnattr_setsigmask", e);
  if (int e = posix_spawnattr_setsigdefault(&setup.attr, &defaults)) fail("posix_spawnattr_setsigdefault", e);

  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env;
  if (!request.extra_env.empty()) env = child_environment(request.extra_env);
  auto argv_ptrs = pointers(argv);
  auto env_ptrs = pointers(env);
  // Without variables of its own the child takes this environment as it is.
  char** child_env = request.extra_env.empty() ? environ : env_ptrs.data();
  pid_t pid = -1;
  int spawn_error =
      posix_spawnp(&pid, argv[0].c_str(), &setup.actions, &setup.attr, argv_ptrs.data(), child_env);
  if (spawn_error != 0) {
    result.start_error = "cannot start " + argv[0] + ": " + std::strerror(spawn_error);
    return result;
  }
  // The child holds its own ends now.
  in[0].reset();
  out[1].reset();
  err[1].reset();

  // A descriptor that becomes readable when the child ends, so one poll
  // waits for output, input space, the end of the child and the deadline.
  Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd.get() < 0) {
    int e = errno;
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    fail("pidfd_open", e);
  }

  size_t written = 0;
  if (request.capture) {
    if (request.stdin_bytes.empty()) {
      in[1].reset();
    } else {
      set_nonblocking(in[1].get());
    }
    set_nonblocking(out[0].get());
    set_nonblocking(err[0].get());
  }

  bool exited = false;
  bool timed_out = false;
  char buffer[65536];
  for (;;) {
    std::array<pollfd, 4> fds{};
    std::array<int, 4> role{};
    nfds_t n = 0;
    auto add = [&](int fd, short events, int r) {
      if (fd < 0) return;
      fds[n] = {fd, events, 0};
      role[n++] = r;
    };
    add(out[0].get(), POLLIN, 1);
    add(err[0].get(), POLLIN, 2);
    add(in[1].get(), POLLOUT, 0);
    if (!exited) add(pidfd.get(), POLLIN, 3);
    if (n == 0) break;  // exited and both streams at end of file

    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      timed_out = true;
      break;
    }
    auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    int ready = ::poll(fds.data(), n, static_cast<int>(wait_ms));
    if (ready < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      fail("poll", e);
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      switch (role[i]) {
        case 0: {  // standard input: write what is left, close when done
          ssize_t w = ::write(in[1].get(), request.stdin_bytes.data() + written,
                              request.stdin_bytes.size() - written);
          if (w > 0) written += static_cast<size_t>(w);
          if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == request.stdin_bytes.size())
            in[1].reset();  // done, or the child closed its end (EPIPE)
          break;
        }
        case 1:
        case 2: {
          Fd& fd = role[i] == 1 ? out[0] : err[0];
          std::string& sink = role[i] == 1 ? result.stdout_bytes : result.stderr_bytes;
          ssize_t r = ::read(fd.get(), buffer, sizeof buffer);
          if (r > 0) {
            sink.append(buffer, static_cast<size_t>(r));
          } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            fd.reset();
          }
          break;
        }
        case 3:
          exited = true;
          break;
      }
    }
    // Once the program has ended, a descendant may still hold its output
    // pipes open; stop waiting for them when stdin is all that is left.
    if (exited && out[0].get() < 0 && err[0].get() < 0) break;
  }

  if (timed_out) ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid", errno);
  }
  result.elapsed = std::chrono::steady_clock::now() - start;
  if (timed_out) {
    result.ending = SpawnResult::Ending::timed_out;
  } else if (WIFEXITED(status)) {
    result.ending = SpawnResult::Ending::exited;
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.ending = SpawnResult::Ending::signaled;
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string tool_output(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  SpawnRequest request;
  request.argv = argv;
  request.timeout = timeout;
  SpawnResult run = spawn_and_wait(request);
  if (run.ending == SpawnResult::Ending::exited && run.exit_status == 0) return std::move(run.stdout_bytes);
  std::string command;
  for (const auto& word : argv) command += (command.empty() ? "" : " ") + word;
  throw std::runtime_error(command + " failed (" + describe_ending(run) + "): " + run.stderr_bytes.substr(0, 400));
}

std::string describe_ending(const SpawnResult& r) {
  switch (r.ending) {
    case SpawnResult::Ending::exited:
      return "exit status " + std::to_string(r.exit_status);
    case SpawnResult::Ending::signaled:
      return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
    case SpawnResult::Ending::timed_out:
      return "timed out";
    case SpawnResult::Ending::failed_to_start:
      return r.start_error;
  }
  return "unknown";
}

}  // namespace suite
