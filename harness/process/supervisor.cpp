#include "supervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "fresh_inside.h"
#include "program_launch.h"
#include "supervisor_protocol.h"

namespace suite {
namespace {

// Whether this supervisor serves a worker's sandbox from inside it: every
// run then gets a fresh inside (fresh_inside.h).
bool fresh_insides = false;

SupervisorReport make_report(SupervisorReport::Kind kind, std::int32_t value, std::int64_t extra) {
  SupervisorReport r;
  r.kind = kind;
  r.value = value;
  r.extra = extra;
  return r;
}

// Sends reports together, in one message where there are several, so that
// the harness wakes once for them.
void send_reports(int channel, std::initializer_list<SupervisorReport> reports) {
  // Nothing to do when the harness has gone: the run is cleaned up anyway.
  while (::send(channel, reports.begin(), reports.size() * sizeof(SupervisorReport), MSG_NOSIGNAL) < 0 &&
         errno == EINTR) {
  }
}

void report(int channel, SupervisorReport::Kind kind, std::int32_t value, std::int64_t extra) {
  send_reports(channel, {make_report(kind, value, extra)});
}

// One message from the harness, with the descriptors that came with it.
struct Received {
  SupervisorMessage header;
  std::string body;
  std::vector<int> fds;
};

// Reads exactly `size` bytes; false at end of file or on an error.
bool read_fully(int fd, char* out, size_t size) {
  while (size > 0) {
    ssize_t r = ::read(fd, out, size);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out += r;
    size -= static_cast<size_t>(r);
  }
  return true;
}

// Waits for the next message; false when the harness has closed its end
// (or sent something that is not a message).
bool receive(int channel, Received& m) {
  for (int fd : m.fds) ::close(fd);
  m.fds.clear();
  alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
  iovec iov{&m.header, sizeof m.header};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t got;
  while ((got = ::recvmsg(channel, &msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < n; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      m.fds.push_back(fd);
    }
  }
  if (msg.msg_flags & MSG_CTRUNC) return false;
  auto* header = reinterpret_cast<char*>(&m.header);
  if (!read_fully(channel, header + got, sizeof m.header - static_cast<size_t>(got))) return false;
  m.body.resize(m.header.length);
  return read_fully(channel, m.body.data(), m.body.size());
}

// Reads a small /proc file whole; false if it is gone.
bool read_proc(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[4096];
  for (;;) {
    ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    text.append(buffer, static_cast<size_t>(r));
  }
  ::close(fd);
  return true;
}

// Whether `pid` must be killed: a live process that is not one of the
// spared helpers. A zombie only waits to be reaped.
bool must_kill(pid_t pid, const std::vector<std::string>& spared) {
  std::string stat;
  if (!read_proc("/proc/" + std::to_string(pid) + "/stat", stat) || stat.empty()) return false;  // gone already
  // "pid (comm) S ...": the name may hold spaces and parentheses.
  size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) return true;
  if (stat[close + 2] == 'Z' || stat[close + 2] == 'X') return false;
  return std::find(spared.begin(), spared.end(), stat.substr(open + 1, close - open - 1)) == spared.end();
}

// The children of this process that must be killed, as they are now.
std::vector<pid_t> children_to_kill(const std::vector<std::string>& spared) {
  static const std::string path = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
  std::vector<pid_t> found;
  std::string list;
  if (!read_proc(path, list)) return found;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) {
      auto pid = static_cast<pid_t>(std::stol(list.substr(at, end - at)));
      if (must_kill(pid, spared)) found.push_back(pid);
    }
    at = end + 1;
  }
  return found;
}

// Reaps every child that has ended (spared helpers that ended by
// themselves, orphans that were killed).
void reap_ended() {
  while (::waitpid(-1, nullptr, WNOHANG | __WALL) > 0) {
  }
}

// Kills every process of the tree but spared helpers, round after round:
// a killed process's children come to this reaper and are killed in the
// next round. Returns how many distinct processes were killed, and whether
// the tree is gone.
struct Killed {
  int count = 0;
  bool all = true;
};

Killed kill_the_rest(const std::vector<std::string>& spared) {
  std::vector<pid_t> killed;
  // Ten seconds of rounds at most: a tree that still grows then is left
  // behind, and this supervisor with it (see serve_runs).
  for (int round = 0; round < 10000; ++round) {
    reap_ended();
    auto alive = children_to_kill(spared);
    if (alive.empty()) return {static_cast<int>(killed.size()), true};
    for (pid_t pid : alive) {
      ::kill(pid, SIGKILL);
      if (std::find(killed.begin(), killed.end(), pid) == killed.end()) killed.push_back(pid);
    }
    timespec pause{0, 1000000};  // let the killed become zombies
    ::nanosleep(&pause, nullptr);
  }
  return {static_cast<int>(killed.size()), false};
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts the program: directly (with vfork's economy: the child shares
// this small process's memory until its exec), or in a worker's sandbox in
// a fresh inside of its own, whose init stands for it here. Returns the pid
// of what was started (and a pidfd, readable once it ends), or -1 having
// reported why not.
pid_t start_program(int channel, SupervisorRun& run, const int streams[3], int& pidfd, std::optional<Inside>& inside) {
  auto argv = pointers(run.argv);
  auto envp = pointers(run.env);
  Launch launch{run.path.c_str(), argv.data(), envp.data(), run.directory.empty() ? nullptr : run.directory.c_str(),
                run.memory_limit, run.uid, run.gid, {streams[0], streams[1], streams[2]}, fresh_insides,
                SupervisorReport::exec, 0};
  pid_t pid = -1;
  if (fresh_insides) {
    std::vector<std::string> words = run.argv;
    words.push_back(run.path);
    inside.emplace();
    if (start_inside(launch, run.directory, files_to_bind(words), *inside)) {
      pid = inside->init;
      pidfd = inside->pidfd;
    }
  } else {
    pid = launch_program(launch, &pidfd);
  }
  if (pid < 0) {
    inside.reset();
    report(channel, SupervisorReport::start_failed, launch.error, launch.failed_step);
  }
  return pid;
}

// One run, from the program's start to the last report. False when the
// harness has gone (or broke the protocol), and the supervisor must end.
bool serve_run(int channel, Received& m) {
  SupervisorRun run;
  int streams[3] = {-1, -1, -1};
  size_t given = 0;
  bool valid = decode_run(m.body, run);
  for (int i = 0; i < 3 && valid; ++i)
    if (run.streams[i]) {
      if (given < m.fds.size()) streams[i] = m.fds[given++];
      else valid = false;
    }
  if (!valid || given != m.fds.size()) {
    report(channel, SupervisorReport::start_failed, EPROTO, SupervisorReport::request);
    return true;
  }
  reap_ended();
  int pidfd;
  std::optional<Inside> inside;
  pid_t pid = start_program(channel, run, streams, pidfd, inside);
  for (int fd : m.fds) ::close(fd);  // the program holds its streams; only it may
  m.fds.clear();
  if (pid < 0) return true;
  if (run.report_start) report(channel, SupervisorReport::started, pid, 0);

  bool program_done = false;
  auto reap_program = [&] {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    program_done = true;
    SupervisorReport exited = make_report(SupervisorReport::exited, status, static_cast<std::int64_t>(usage.ru_maxrss) * 1024);
    // A case's init killed before it told the program's end: its peak
    // holds the program's, which it reaped as it died.
    if (inside)
      if (auto told = program_end(*inside)) exited = make_report(SupervisorReport::exited, told->value, std::max(told->extra, exited.extra));
    return exited;
  };
  bool harness_gone = false;
  for (;;) {
    // In a fresh inside the init tells the program's end; what the program
    // left dies with its PID namespace as the init exits, which it does
    // without this process waiting (its zombie is reaped at the next run).
    pollfd fds[2] = {{channel, POLLIN, 0}, {inside ? inside->reports : pidfd, POLLIN, 0}};
    int ready = ::poll(fds, program_done ? 1 : 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      harness_gone = true;
      break;
    }
    if (!program_done && fds[1].revents && inside) {
      if (auto told = program_end(*inside)) {
        ::close(pidfd);
        send_reports(channel, {*told, make_report(SupervisorReport::finished, 0, 0)});
      } else {  // the init died first, killed from outside
        send_reports(channel, {reap_program(), make_report(SupervisorReport::finished, 0, 0)});
      }
      return true;
    }
    if (!program_done && fds[1].revents) {
      const SupervisorReport exited = reap_program();
      // Nothing left of the tree (every orphan came here before the
      // program's end was signalled): the run is over, whatever the harness
      // still reads, and its word to end the run will come for nothing.
      reap_ended();
      if (children_to_kill(run.spared).empty()) {
        send_reports(channel, {exited, make_report(SupervisorReport::finished, 0, 0)});
        return true;
      }
      send_reports(channel, {exited});
    }
    if (fds[0].revents) {
      Received word;
      harness_gone = !receive(channel, word) || word.header.kind != SupervisorMessage::end_run;
      for (int fd : word.fds) ::close(fd);
      break;
    }
  }
  std::optional<SupervisorReport> exited;  // killed here: reported with the rest
  if (!program_done) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    exited = reap_program();
  }
  // In a fresh inside all the program left went with its init; the only
  // other children are earlier cases' inits, ending by themselves.
  const Killed killed = inside ? Killed{} : kill_the_rest(run.spared);
  const SupervisorReport finished = make_report(SupervisorReport::finished, killed.count, killed.all ? 0 : 1);
  if (exited) send_reports(channel, {*exited, finished});
  else send_reports(channel, {finished});
  return !harness_gone && killed.all;
}

}  // namespace

int serve_runs(int channel, bool fresh) {
  fresh_insides = fresh;
  // Only the channel: the program must not hold it (nor anything else of
  // the harness's), or the harness would not see this process end.
  ::fcntl(channel, F_SETFD, FD_CLOEXEC);
  if (channel > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(channel - 1), 0u);
  ::syscall(SYS_close_range, static_cast<unsigned>(channel + 1), ~0u, 0u);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : kSupervisorIgnoredSignals) ::sigaction(sig, &ignore, nullptr);
  const int subreaper_error = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0 ? 0 : errno;

  Received m;
  while (receive(channel, m)) {
    if (m.header.kind == SupervisorMessage::end_run) continue;  // for a run that had finished by itself
    if (m.header.kind != SupervisorMessage::run) return 1;
    if (subreaper_error) {
      report(channel, SupervisorReport::start_failed, subreaper_error, SupervisorReport::subreaper);
      continue;
    }
    if (!serve_run(channel, m)) break;
  }
  return 0;
}

}  // namespace suite
