#include "supervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

// Everything below runs in the forked supervisor or the program's child
// before exec: system calls and plain loops only, no allocation, no
// exceptions, no locks.
namespace suite {
namespace {

void report(int fd, SupervisorReport::Kind kind, std::int32_t value, std::int64_t extra) {
  SupervisorReport r;
  r.kind = kind;
  r.value = value;
  r.extra = extra;
  while (::write(fd, &r, sizeof r) < 0 && errno == EINTR) {
  }
}

// Closes every descriptor but those in `keep` (which it sorts).
void close_all_except(int* keep, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && keep[j - 1] > keep[j]; --j) {
      int t = keep[j];
      keep[j] = keep[j - 1];
      keep[j - 1] = t;
    }
  unsigned next = 0;
  for (int i = 0; i < n; ++i) {
    if (keep[i] < 0) continue;
    unsigned fd = static_cast<unsigned>(keep[i]);
    if (fd > next) ::syscall(SYS_close_range, next, fd - 1, 0);
    next = fd + 1;
  }
  ::syscall(SYS_close_range, next, ~0u, 0);
}

// Decimal digits of a non-negative number, appended at `out`; returns the end.
char* put_number(char* out, long n) {
  char digits[24];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) *out++ = digits[--len];
  return out;
}

char* put_text(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

// Reads a small /proc file whole; returns its length, or -1.
long read_proc(const char* path, char* buffer, long size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  long total = 0;
  for (;;) {
    ssize_t r = ::read(fd, buffer + total, static_cast<size_t>(size - 1 - total));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    total += r;
    if (total == size - 1) break;
  }
  ::close(fd);
  buffer[total] = '\0';
  return total;
}

// Whether `pid` must be killed: a live process that is not one of the
// spared helpers. A zombie only waits to be reaped.
bool must_kill(pid_t pid, const char* const* spared) {
  char path[64];
  char* end = put_text(path, "/proc/");
  end = put_number(end, pid);
  end = put_text(end, "/stat");
  *end = '\0';
  char stat[512];
  if (read_proc(path, stat, sizeof stat) <= 0) return false;  // gone already
  // "pid (comm) S ...": the name may hold spaces and parentheses.
  char* open = std::strchr(stat, '(');
  char* close = std::strrchr(stat, ')');
  if (!open || !close || close[1] == '\0' || close[2] == '\0') return true;
  if (close[2] == 'Z' || close[2] == 'X') return false;
  *close = '\0';
  for (const char* const* name = spared; name && *name; ++name)
    if (std::strcmp(open + 1, *name) == 0) return false;
  return true;
}

// Kills every process of the tree but spared helpers, round after round:
// a killed process's children come to this reaper and are killed in the
// next round. Returns how many distinct processes were killed.
int kill_the_rest(const char* const* spared) {
  char path[64];
  char* end = put_text(path, "/proc/self/task/");
  end = put_number(end, ::getpid());
  end = put_text(end, "/children");
  *end = '\0';
  constexpr int kRemembered = 4096;
  pid_t killed[kRemembered];
  int remembered = 0, count = 0;
  // Ten seconds of rounds at most: a tree that still grows then is left to
  // the harness's report rather than held here for ever.
  for (int round = 0; round < 10000; ++round) {
    while (::waitpid(-1, nullptr, WNOHANG | __WALL) > 0) {
    }
    char list[16384];
    if (read_proc(path, list, sizeof list) < 0) break;
    bool any = false;
    for (char* p = list; *p;) {
      while (*p == ' ' || *p == '\n') ++p;
      if (*p < '0' || *p > '9') break;
      long pid = 0;
      while (*p >= '0' && *p <= '9') pid = pid * 10 + (*p++ - '0');
      if (!must_kill(static_cast<pid_t>(pid), spared)) continue;
      any = true;
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      bool seen = false;
      for (int i = 0; i < remembered && !seen; ++i) seen = killed[i] == pid;
      if (!seen) {
        ++count;
        if (remembered < kRemembered) killed[remembered++] = static_cast<pid_t>(pid);
      }
    }
    if (!any) break;
    timespec pause{0, 1000000};  // let the killed become zombies
    ::nanosleep(&pause, nullptr);
  }
  return count;
}

// In the program's own process: its group, streams, directory, limit and
// signal state, then its image. A failure is sent down `error_fd` as the
// step and errno.
[[noreturn]] void exec_program(const SupervisorPlan& plan, int error_fd) {
  auto fail = [&](SupervisorReport::Step failed) {
    std::int32_t message[2] = {failed, errno};
    while (::write(error_fd, message, sizeof message) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  };
  // Its own process group, so that a terminal's signals for the harness
  // do not reach it and the whole group can be killed at once.
  ::setpgid(0, 0);
  const int targets[3] = {0, 1, 2};
  const int sources[3] = {plan.stdin_fd, plan.stdout_fd, plan.stderr_fd};
  for (int i = 0; i < 3; ++i)
    if (sources[i] >= 0 && ::dup2(sources[i], targets[i]) < 0) fail(SupervisorReport::pipe);
  if (plan.directory && ::chdir(plan.directory) != 0) fail(SupervisorReport::directory);
  if (plan.memory_limit) {
    rlimit limit{plan.memory_limit, plan.memory_limit};
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) fail(SupervisorReport::limit);
  }
  // Default handling and an empty mask, whatever the harness's are.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(plan.path, plan.argv, plan.envp);
  fail(SupervisorReport::exec);
  ::_exit(127);
}

}  // namespace

const char* step_name(SupervisorReport::Step step) {
  switch (step) {
    case SupervisorReport::subreaper: return "prctl(PR_SET_CHILD_SUBREAPER)";
    case SupervisorReport::pipe: return "pipe";
    case SupervisorReport::fork: return "fork";
    case SupervisorReport::directory: return "chdir";
    case SupervisorReport::limit: return "setrlimit(RLIMIT_DATA)";
    case SupervisorReport::exec: return "execve";
    case SupervisorReport::pidfd: return "pidfd_open";
  }
  return "?";
}

void run_supervisor(const SupervisorPlan& plan) {
  // Only its own descriptors: a copy of another run's pipe end would hold
  // that run's streams open.
  int keep[] = {0, 1, 2, plan.stdin_fd, plan.stdout_fd, plan.stderr_fd, plan.report_fd, plan.command_fd};
  close_all_except(keep, static_cast<int>(sizeof keep / sizeof keep[0]));
  // The harness's end is heard through the command pipe, so that a Ctrl-C
  // or a kill of the harness still ends in the cleanup below.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) ::sigaction(sig, &ignore, nullptr);

  auto failed = [&](SupervisorReport::Step step, int error) {
    report(plan.report_fd, SupervisorReport::start_failed, error, step);
    ::_exit(0);
  };
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) failed(SupervisorReport::subreaper, errno);
  int error_pipe[2];
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) failed(SupervisorReport::pipe, errno);
  pid_t pid = ::fork();
  if (pid < 0) failed(SupervisorReport::fork, errno);
  if (pid == 0) exec_program(plan, error_pipe[1]);
  ::close(error_pipe[1]);
  for (int fd : {plan.stdin_fd, plan.stdout_fd, plan.stderr_fd})
    if (fd >= 0) ::close(fd);

  // Nothing to read means exec succeeded and closed the pipe.
  std::int32_t failure[2];
  ssize_t got;
  while ((got = ::read(error_pipe[0], failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(error_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    failed(static_cast<SupervisorReport::Step>(failure[0]), failure[1]);
  }
  // A descriptor that becomes readable when the program ends, so that one
  // poll waits for that and for the harness's word.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    int error = errno;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    failed(SupervisorReport::pidfd, error);
  }
  report(plan.report_fd, SupervisorReport::started, pid, 0);

  bool program_done = false;
  auto reap_program = [&] {
    int status = 0;
    rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    report(plan.report_fd, SupervisorReport::exited, status, static_cast<std::int64_t>(usage.ru_maxrss) * 1024);
    program_done = true;
  };
  for (;;) {
    pollfd fds[2] = {{plan.command_fd, POLLIN, 0}, {pidfd, POLLIN, 0}};
    int ready = ::poll(fds, program_done ? 1 : 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (!program_done && fds[1].revents) reap_program();
    if (fds[0].revents) break;  // the harness closed its end, or went away
  }
  if (!program_done) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    reap_program();
  }
  report(plan.report_fd, SupervisorReport::finished, kill_the_rest(plan.spared), 0);
  ::_exit(0);
}

}  // namespace suite
