#include "fresh_inside.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "program_launch.h"

namespace suite {
namespace {

struct InitArguments {
  int report;    // the write end of the init's reports
  int requests;  // the init's end of the socket its run comes on
};

void say(int fd, SupervisorReport::Kind kind, std::int32_t value, std::int64_t extra) {
  SupervisorReport r;
  r.kind = kind;
  r.value = value;
  r.extra = extra;
  while (::write(fd, &r, sizeof r) < 0 && errno == EINTR) {
  }
}

bool under_tmp(const std::string& path) { return path.rfind("/tmp/", 0) == 0; }

// In the fresh /tmp, the directories down to `path` and `path` itself (a
// directory, or an empty file to bind a file on); elsewhere it is there.
void make_mount_point(const std::string& path, bool directory) {
  if (!under_tmp(path)) return;
  for (size_t at = path.find('/', 5); at != std::string::npos; at = path.find('/', at + 1))
    ::mkdir(path.substr(0, at).c_str(), 0755);
  if (directory) ::mkdir(path.c_str(), 0755);
  else if (int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644); fd >= 0) ::close(fd);
}

// Binds what `fd` holds at `path`, writable or not. The flags of the
// mount it came from that a user namespace may not clear (noexec and the
// access times) are kept; nosuid and nodev are always added.
bool bind(int fd, const std::string& path, bool writable) {
  const std::string source = "/proc/self/fd/" + std::to_string(fd);
  if (::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return false;
  unsigned long flags = MS_REMOUNT | MS_BIND | MS_NOSUID | MS_NODEV | (writable ? 0 : MS_RDONLY);
  if (st.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (st.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (st.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (st.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  return ::mount(nullptr, path.c_str(), nullptr, flags, nullptr) == 0;
}

// Closes every descriptor above the standard streams but `kept`.
void close_all_but(int a, int b) {
  if (a > b) std::swap(a, b);
  unsigned from = 3;
  for (int kept : {a, b}) {
    if (kept < 3) continue;
    if (static_cast<unsigned>(kept) > from) ::syscall(SYS_close_range, from, static_cast<unsigned>(kept - 1), 0u);
    from = static_cast<unsigned>(kept) + 1;
  }
  ::syscall(SYS_close_range, from, ~0u, 0u);
}

// `path` as the worker sees it, opened O_PATH: what lies under /tmp from
// the machine's /tmp (`outer_tmp`), which the fresh one covers.
int open_in_worker_view(int outer_tmp, const std::string& path, int flags) {
  if (!under_tmp(path)) return ::open(path.c_str(), O_PATH | O_CLOEXEC | flags);
  const char* below = path.c_str() + 5;
  return ::openat(outer_tmp, *below ? below : ".", O_PATH | O_CLOEXEC | flags);
}

// The case's own mounts: nothing mounted here reaches the worker's
// namespace nor the next case; a fresh /tmp and /dev/shm; and a /proc of its
// own PID namespace. `outer_tmp` is left open on the machine's /tmp, which
// the fresh one covers. False (errno says why) when one cannot be made.
bool make_fresh_mounts(int& outer_tmp) {
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // What the run binds lies in the machine's /tmp, where the harness makes
  // it; the fresh /tmp covers that, so it is reached from here.
  outer_tmp = ::open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (outer_tmp < 0) return false;
  for (const char* fresh : {"/tmp", "/dev/shm"})
    if (::mount("tmpfs", fresh, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) return false;
  // The program sees its own PID namespace's processes and no others.
  return ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
}

// What under /tmp a run names, to bind read-only into the fresh /tmp, each
// opened in the worker's view.
struct ReadOnlyNames {
  std::vector<std::string> files, dirs;
  std::vector<int> file_fds, dir_fds;
};

// The names are its program, its words and the values of its environment
// (a copy of a binary, an emulator's root or wine's prefix in a checkout
// under /tmp): regular files, and directories that neither hold the case's
// directory nor lie in it.
ReadOnlyNames read_only_names(const SupervisorRun& run, int outer_tmp) {
  std::vector<std::string> names = run.argv;
  names.push_back(run.path);
  for (const auto& setting : run.env)
    if (auto eq = setting.find('='); eq != std::string::npos) names.push_back(setting.substr(eq + 1));
  auto within = [](const std::string& inner, const std::string& outer) {
    return inner == outer || (inner.rfind(outer, 0) == 0 && inner[outer.size()] == '/');
  };
  ReadOnlyNames out;
  for (const auto& name : names) {
    if (!under_tmp(name) || std::find(out.files.begin(), out.files.end(), name) != out.files.end() ||
        std::find(out.dirs.begin(), out.dirs.end(), name) != out.dirs.end())
      continue;
    const int fd = open_in_worker_view(outer_tmp, name, 0);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      out.files.push_back(name);
      out.file_fds.push_back(fd);
    } else if (fd >= 0 && S_ISDIR(st.st_mode) &&
               (run.directory.empty() || (!within(run.directory, name) && !within(name, run.directory)))) {
      out.dirs.push_back(name);
      out.dir_fds.push_back(fd);
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  return out;
}

// Binds the read-only names and the case's directory (writable; `directory`
// -1: none) into the fresh /tmp, then closes them. Directories first, each
// before those below it, so that what lies below one (a directory, a file,
// the case's directory) is bound over it, not covered by it. False (errno
// says why) when a bind fails.
bool bind_run_view(const ReadOnlyNames& names, const std::string& directory_path, int directory) {
  std::vector<size_t> by_depth(names.dir_fds.size());
  for (size_t i = 0; i < by_depth.size(); ++i) by_depth[i] = i;
  std::sort(by_depth.begin(), by_depth.end(),
            [&](size_t x, size_t y) { return names.dirs[x].size() < names.dirs[y].size(); });
  for (size_t i : by_depth) {
    make_mount_point(names.dirs[i], true);
    if (!bind(names.dir_fds[i], names.dirs[i], false)) return false;
  }
  if (directory >= 0) {
    make_mount_point(directory_path, true);
    if (!bind(directory, directory_path, true)) return false;
  }
  for (size_t i = 0; i < names.file_fds.size(); ++i) {
    make_mount_point(names.files[i], false);
    if (!bind(names.file_fds[i], names.files[i], false)) return false;
  }
  if (directory >= 0) ::close(directory);
  for (int fd : names.file_fds) ::close(fd);
  for (int fd : names.dir_fds) ::close(fd);
  return true;
}

// Waits for the program's end, reaping the orphans that come here on the
// way; its wait status and what it used.
std::pair<int, rusage> wait_for_program(pid_t program) {
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t ended = ::wait4(-1, &status, __WALL, &usage);
    if (ended == program) break;
    if (ended < 0 && errno != EINTR) ::_exit(127);
  }
  return {status, usage};
}

// The case's init: PID 1 of its namespace, in a mount namespace of its own.
// It makes the fresh mounts first, then waits for its run.
int init_main(void* argument) {
  const InitArguments a = *static_cast<InitArguments*>(argument);
  auto fail = [&](SupervisorReport::Step step) {
    say(a.report, SupervisorReport::start_failed, errno, step);
    ::_exit(127);
  };
  // Not the harness's channel (the harness must see it close when the
  // supervisor ends), nor the supervisor's ends of this init's own.
  close_all_but(a.report, a.requests);
  int outer_tmp = -1;
  if (!make_fresh_mounts(outer_tmp)) fail(SupervisorReport::inside);
  // Not to be traced or read through /proc by the program, whose user it shares.
  ::prctl(PR_SET_DUMPABLE, 0);

  ReceivedMessage m;
  if (!receive_message(a.requests, m)) ::_exit(0);  // no run: the supervisor has gone
  ::close(a.requests);
  SupervisorRun run;
  int streams[3];
  if (m.header.kind != SupervisorMessage::run || !decode_run(m.body, run) || !take_streams(run, m.fds, streams)) {
    errno = EPROTO;
    fail(SupervisorReport::request);
  }
  // The root stays read-only, as the system is, when a run is given it.
  int directory = -1;
  if (!run.directory.empty() && run.directory != "/" &&
      (directory = open_in_worker_view(outer_tmp, run.directory, O_DIRECTORY)) < 0)
    fail(SupervisorReport::directory);
  if (!bind_run_view(read_only_names(run, outer_tmp), run.directory, directory)) fail(SupervisorReport::inside);
  ::close(outer_tmp);
  LaunchWords words;
  Launch launch = launch_of(run, streams, true, words);
  const pid_t program = launch_program(launch, nullptr);
  if (program < 0) {
    say(a.report, SupervisorReport::start_failed, launch.error, launch.failed_step);
    ::_exit(127);
  }
  // The program holds its streams; only it may, so that their ends are its.
  for (int fd : m.fds) ::close(fd);
  m.fds.clear();
  say(a.report, SupervisorReport::started, program, 0);
  // Orphans of the program come here; the program's end ends the case.
  const auto [status, usage] = wait_for_program(program);
  say(a.report, SupervisorReport::exited, status, static_cast<std::int64_t>(usage.ru_maxrss) * 1024);
  ::_exit(0);
}

}  // namespace

bool prepare_inside(Inside& inside) {
  int reports[2], requests[2];
  if (::pipe2(reports, O_CLOEXEC) != 0) return false;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0) {
    const int error = errno;
    ::close(reports[0]);
    ::close(reports[1]);
    errno = error;
    return false;
  }
  InitArguments arguments{reports[1], requests[1]};
  // The init is a copy of this process (not sharing its memory): it lives
  // as long as the program, on a stack of its own.
  alignas(64) static char stack[256 << 10];
  inside.pidfd = -1;
  inside.init = ::clone(init_main, stack + sizeof stack, CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWIPC | CLONE_PIDFD | SIGCHLD,
                        &arguments, &inside.pidfd);
  const int clone_error = errno;
  ::close(reports[1]);
  ::close(requests[1]);
  inside.reports = reports[0];
  inside.requests = requests[0];
  if (inside.init < 0) {
    ::close(inside.reports);
    ::close(inside.requests);
    inside = Inside{};
    errno = clone_error;
    return false;
  }
  return true;
}

bool start_inside(Inside& inside, std::string_view run, std::span<const int> fds, SupervisorReport::Step& step,
                  int& error) {
  // An init that could not make its mounts has told so and gone; its
  // reports say it whether or not the run reaches it.
  send_message(inside.requests, SupervisorMessage::run, run, fds);
  ::close(inside.requests);
  inside.requests = -1;
  SupervisorReport first;
  ssize_t got;
  while ((got = ::read(inside.reports, &first, sizeof first)) < 0 && errno == EINTR) {
  }
  if (got == sizeof first && first.kind == SupervisorReport::started) return true;
  // It could not start the program, or died before it said (killed).
  step = got == sizeof first ? static_cast<SupervisorReport::Step>(first.extra) : SupervisorReport::inside;
  error = got == sizeof first ? first.value : EPIPE;
  while (::waitpid(inside.init, nullptr, __WALL) < 0 && errno == EINTR) {
  }
  ::close(inside.pidfd);
  ::close(inside.reports);
  inside = Inside{};
  return false;
}

std::optional<SupervisorReport> program_end(Inside& inside) {
  SupervisorReport told;
  ssize_t got;
  while ((got = ::read(inside.reports, &told, sizeof told)) < 0 && errno == EINTR) {
  }
  ::close(inside.reports);
  inside.reports = -1;
  if (got == sizeof told && told.kind == SupervisorReport::exited) return told;
  return std::nullopt;
}

}  // namespace suite
