#include "program_launch.h"

#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace suite {
namespace {

// Gives up every capability, the bounding set's and the ambient ones too,
// so that no exec can bring one back. Raw system calls, as below. Each drop
// makes the process new credentials, so only those in the bounding set are
// dropped (bubblewrap leaves it the two the supervisor was given).
bool drop_every_capability() {
  for (int cap = 0; cap <= 63; ++cap) {
    const long held = ::syscall(SYS_prctl, PR_CAPBSET_READ, cap, 0, 0, 0);
    if (held < 0 && errno == EINVAL) break;  // past the last capability the kernel knows
    if (held != 0 && ::syscall(SYS_prctl, PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  }
  if (::syscall(SYS_prctl, PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, none) != 0) return false;
  return ::syscall(SYS_prctl, PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

// In the program's process. Only system calls: it runs on the caller's
// memory with the caller suspended.
int exec_program(void* argument) {
  Launch& l = *static_cast<Launch*>(argument);
  auto fail = [&](SupervisorReport::Step step) {
    l.failed_step = step;
    l.error = errno;
    ::_exit(127);
  };
  // Its own process group, so that a terminal's signals for the harness
  // do not reach it and the whole group can be killed at once.
  ::setpgid(0, 0);
  for (int target = 0; target < 3; ++target) {
    if (l.streams[target] < 0) ::close(target);
    else if (::dup2(l.streams[target], target) < 0) fail(SupervisorReport::streams);
  }
  if (l.directory && ::chdir(l.directory) != 0) fail(SupervisorReport::directory);
  if (l.memory_limit) {
    rlimit limit{l.memory_limit, l.memory_limit};
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) fail(SupervisorReport::limit);
  }
  // The program's own user last, once nothing else needs root: its
  // directory is entered even where that user could not reach it. Raw
  // system calls: the C library's would try to apply them to every thread
  // of the process whose memory this one shares.
  if (l.uid != 0 && (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, l.gid, l.gid, l.gid) != 0 ||
                     ::syscall(SYS_setresuid, l.uid, l.uid, l.uid) != 0))
    fail(SupervisorReport::credentials);
  if (l.drop_capabilities && !drop_every_capability()) fail(SupervisorReport::capabilities);
  // The caller was started with every other disposition at its default
  // and no signal blocked, and changes only these.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int sig : kSupervisorIgnoredSignals) ::sigaction(sig, &defaults, nullptr);
  ::execve(l.path, l.argv, l.envp);
  fail(SupervisorReport::exec);
  return 127;
}

}  // namespace

Launch launch_of(SupervisorRun& run, const int streams[3], bool drop_capabilities, LaunchWords& words) {
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
  };
  words.argv = pointers(run.argv);
  words.envp = pointers(run.env);
  return Launch{run.path.c_str(), words.argv.data(), words.envp.data(),
                run.directory.empty() ? nullptr : run.directory.c_str(), run.memory_limit, run.uid, run.gid,
                {streams[0], streams[1], streams[2]}, drop_capabilities, SupervisorReport::exec, 0};
}

pid_t launch_program(Launch& launch, int* pidfd) {
  alignas(64) static char stack[64 << 10];
  launch.error = 0;
  int flags = CLONE_VM | CLONE_VFORK | SIGCHLD | (pidfd ? CLONE_PIDFD : 0);
  pid_t pid = ::clone(exec_program, stack + sizeof stack, flags, &launch, pidfd);
  if (pid < 0 && errno == EINVAL && pidfd) {
    // A user-mode emulator that knows no CLONE_PIDFD (qemu-user, running the
    // release's checker for another machine): the descriptor is asked for
    // once the program is started; a zombie still has one.
    pid = ::clone(exec_program, stack + sizeof stack, flags & ~CLONE_PIDFD, &launch);
    if (pid >= 0 && (*pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) < 0) {
      launch.failed_step = SupervisorReport::clone;
      launch.error = errno;
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
  }
  if (pid < 0) {
    launch.failed_step = SupervisorReport::clone;
    launch.error = errno;
    return -1;
  }
  if (launch.error != 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (pidfd) ::close(*pidfd);
    return -1;
  }
  return pid;
}

}  // namespace suite
