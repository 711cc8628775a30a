#include "fresh_inside.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace suite {
namespace {

struct InitArguments {
  Launch* launch;
  const std::string* directory;
  const std::vector<std::string>* read_only;
  int report;  // the write end of the init's reports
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

// The case's init: PID 1 of its namespace, in a mount namespace of its own.
int init_main(void* argument) {
  const InitArguments& a = *static_cast<InitArguments*>(argument);
  auto fail = [&](SupervisorReport::Step step) {
    say(a.report, SupervisorReport::start_failed, errno, step);
    ::_exit(127);
  };
  // Nothing mounted here may reach the worker's namespace, nor the next case.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail(SupervisorReport::inside);
  // What is bound is opened in the worker's view first: the fresh /tmp
  // covers the machine's, where the harness made it.
  // The root stays read-only, as the system is, when a run is given it.
  int directory = -1;
  if (!a.directory->empty() && *a.directory != "/" &&
      (directory = ::open(a.directory->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0)
    fail(SupervisorReport::directory);
  std::vector<int> files;
  for (const auto& path : *a.read_only) {
    files.push_back(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (files.back() < 0) fail(SupervisorReport::inside);
  }
  for (const char* fresh : {"/tmp", "/dev/shm"})
    if (::mount("tmpfs", fresh, "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) fail(SupervisorReport::inside);
  if (directory >= 0) {
    make_mount_point(*a.directory, true);
    if (!bind(directory, *a.directory, true)) fail(SupervisorReport::inside);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    make_mount_point((*a.read_only)[i], false);
    if (!bind(files[i], (*a.read_only)[i], false)) fail(SupervisorReport::inside);
  }
  // The program sees its own PID namespace's processes and no others.
  if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) fail(SupervisorReport::inside);
  if (directory >= 0) ::close(directory);
  for (int fd : files) ::close(fd);
  // Not to be traced or read through /proc by the program, whose user it shares.
  ::prctl(PR_SET_DUMPABLE, 0);
  const pid_t program = launch_program(*a.launch, nullptr);
  if (program < 0) {
    say(a.report, SupervisorReport::start_failed, a.launch->error, a.launch->failed_step);
    ::_exit(127);
  }
  say(a.report, SupervisorReport::started, program, 0);
  // Orphans of the program come here; the program's end ends the case.
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t ended = ::wait4(-1, &status, __WALL, &usage);
    if (ended == program) break;
    if (ended < 0 && errno != EINTR) ::_exit(127);
  }
  say(a.report, SupervisorReport::exited, status, static_cast<std::int64_t>(usage.ru_maxrss) * 1024);
  ::_exit(0);
}

}  // namespace

bool start_inside(Launch& launch, const std::string& directory, const std::vector<std::string>& read_only,
                  Inside& inside) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    launch.failed_step = SupervisorReport::clone;
    launch.error = errno;
    return false;
  }
  InitArguments arguments{&launch, &directory, &read_only, ends[1]};
  // The init is a copy of this process (not sharing its memory): it lives
  // as long as the program, on a stack of its own.
  alignas(64) static char stack[256 << 10];
  inside.pidfd = -1;
  inside.init = ::clone(init_main, stack + sizeof stack, CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWIPC | CLONE_PIDFD | SIGCHLD,
                        &arguments, &inside.pidfd);
  const int clone_error = errno;
  ::close(ends[1]);
  inside.reports = ends[0];
  if (inside.init < 0) {
    ::close(inside.reports);
    launch.failed_step = SupervisorReport::clone;
    launch.error = clone_error;
    return false;
  }
  SupervisorReport first;
  ssize_t got;
  while ((got = ::read(inside.reports, &first, sizeof first)) < 0 && errno == EINTR) {
  }
  if (got == sizeof first && first.kind == SupervisorReport::started) return true;
  // It could not start the program, or died before it said (killed).
  launch.failed_step = got == sizeof first ? static_cast<SupervisorReport::Step>(first.extra) : SupervisorReport::inside;
  launch.error = got == sizeof first ? first.value : EPIPE;
  while (::waitpid(inside.init, nullptr, __WALL) < 0 && errno == EINTR) {
  }
  ::close(inside.pidfd);
  ::close(inside.reports);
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

std::vector<std::string> files_to_bind(const std::vector<std::string>& words) {
  std::vector<std::string> files;
  for (const auto& word : words) {
    struct stat st {};
    if (under_tmp(word) && ::stat(word.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        std::find(files.begin(), files.end(), word) == files.end())
      files.push_back(word);
  }
  return files;
}

}  // namespace suite
