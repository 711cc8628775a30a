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
#include <utility>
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

// The inside the next sandboxed run will have, made as soon as the one
// before ended, so that only its directory is left to bind when it comes.
std::optional<Inside> next_inside;

void prepare_next_inside() {
  if (next_inside) return;
  next_inside.emplace();
  if (!prepare_inside(*next_inside)) next_inside.reset();
}

// Starts the program: directly (with vfork's economy: the child shares
// this small process's memory until its exec), or in a worker's sandbox in
// the fresh inside prepared for it, whose init stands for it here. Returns
// the pid of what was started (and a pidfd, readable once it ends), or -1
// having reported why not.
pid_t start_program(int channel, SupervisorRun& run, const ReceivedMessage& m, const int streams[3], int& pidfd,
                    std::optional<Inside>& inside) {
  SupervisorReport::Step step = SupervisorReport::clone;
  int error = 0;
  pid_t pid = -1;
  if (fresh_insides) {
    prepare_next_inside();
    error = errno;
    if (next_inside) {
      inside = std::exchange(next_inside, std::nullopt);
      if (start_inside(*inside, m.body, m.fds, step, error)) {
        pid = inside->init;
        pidfd = inside->pidfd;
      }
    }
  } else {
    LaunchWords words;
    Launch launch = launch_of(run, streams, false, words);
    pid = launch_program(launch, &pidfd);
    step = launch.failed_step;
    error = launch.error;
  }
  if (pid < 0) {
    inside.reset();
    report(channel, SupervisorReport::start_failed, error, step);
  }
  return pid;
}

// One run, from the program's start to the last report. False when the
// harness has gone (or broke the protocol), and the supervisor must end.
bool serve_run(int channel, ReceivedMessage& m) {
  SupervisorRun run;
  int streams[3];
  if (!decode_run(m.body, run) || !take_streams(run, m.fds, streams)) {
    report(channel, SupervisorReport::start_failed, EPROTO, SupervisorReport::request);
    return true;
  }
  reap_ended();
  int pidfd;
  std::optional<Inside> inside;
  pid_t pid = start_program(channel, run, m, streams, pidfd, inside);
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
      ReceivedMessage word;
      harness_gone = !receive_message(channel, word) || word.header.kind != SupervisorMessage::end_run;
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
  int subreaper_error = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0 ? 0 : errno;
  // A user-mode emulator that knows no such option (qemu-user, running the
  // release's checker for another machine) refuses it as unknown: runs go
  // on there, and what a program leaves behind goes to init, not here.
  if (subreaper_error == EINVAL) subreaper_error = 0;

  ReceivedMessage m;
  if (fresh_insides) prepare_next_inside();
  while (receive_message(channel, m)) {
    if (m.header.kind == SupervisorMessage::end_run) continue;  // for a run that had finished by itself
    if (m.header.kind != SupervisorMessage::run) return 1;
    if (subreaper_error) {
      report(channel, SupervisorReport::start_failed, subreaper_error, SupervisorReport::subreaper);
      continue;
    }
    if (!serve_run(channel, m)) break;
    // The next case's inside is made while the harness judges this one.
    if (fresh_insides) prepare_next_inside();
  }
  return 0;
}

}  // namespace suite
