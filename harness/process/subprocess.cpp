#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "path_search.h"
#include "program_rights.h"
#include "supervisor_pool.h"
#include "supervisor_protocol.h"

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

// For a pipe just made: it has no other status flag to keep.
void set_nonblocking(const Fd& fd) {
  if (::fcntl(fd.get(), F_SETFL, O_NONBLOCK) < 0) fail("fcntl", errno);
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

// The streams between the harness and the program, and the supervisor's
// report channel, by name.
enum class Channel { input, output, error, report };
constexpr size_t kChannels = 4;

// The harness's ends of the program's three streams (non-blocking) and
// the program's ends, by Channel; the report channel is the supervisor's.
struct Pipes {
  std::array<Fd, 3> ours;
  std::array<Fd, 3> theirs;
  Fd& operator[](Channel c) { return ours[static_cast<size_t>(c)]; }
};

// A program that runs as the program user must be able to open its own
// streams again by name (/dev/stdout, as the dialog program writes its
// trace): the pipes are given to that user.
Pipes open_pipes(bool capture, bool has_input, const std::optional<ProgramUser>& owner) {
  Pipes p;
  if (capture) {
    for (Channel c : {Channel::input, Channel::output, Channel::error}) {
      auto [read_end, write_end] = make_pipe();
      bool to_program = c == Channel::input;
      p[c] = std::move(to_program ? write_end : read_end);
      p.theirs[static_cast<size_t>(c)] = std::move(to_program ? read_end : write_end);
      set_nonblocking(p[c]);
      if (owner && ::fchown(p[c].get(), owner->uid, owner->gid) != 0) fail("fchown of a program's pipe", errno);
    }
    if (!has_input) p[Channel::input].reset();  // the program reads end of file at once
  }
  return p;
}

bool sandboxed_run(const SpawnRequest& request) {
  return request.rights == SpawnRequest::Rights::program && sandboxed();
}

// The run as the supervisor is sent it.
SupervisorRun make_run(const SpawnRequest& request) {
  SupervisorRun run;
  // argv[0] as given when it holds a '/', else the program found on the
  // PATH (else as given, to fail with "No such file or directory").
  run.path = find_in_path(request.argv[0]).value_or(request.argv[0]).string();
  run.argv = request.argv;
  run.env = child_environment(request.extra_env);
  // No directory given means this process's, which a supervisor started
  // earlier need not share any more.
  if (!request.working_directory.empty()) {
    run.directory = request.working_directory.string();
  } else {
    std::error_code error;
    run.directory = std::filesystem::current_path(error).string();
  }
  run.memory_limit = request.memory_limit;
  if (request.rights != SpawnRequest::Rights::harness)
    if (const auto user = program_user()) {
      run.uid = user->uid;
      run.gid = user->gid;
    }
  run.spared = request.spared_helpers;
  // Sandboxed, a supervisor in a worker's sandbox runs it, already as the
  // program user (the one bubblewrap maps onto itself): it keeps its own.
  if (sandboxed_run(request)) run.uid = run.gid = 0;
  run.report_start = static_cast<bool>(request.on_start);
  return run;
}

// The program's standard streams as sent to the supervisor: its ends of
// the pipes, or (not captured) this process's own, those that are open.
std::vector<int> program_streams(Pipes& pipes, bool capture, SupervisorRun& run) {
  std::vector<int> fds;
  for (int i = 0; i < 3; ++i) {
    const int fd = capture ? pipes.theirs[i].get() : i;
    run.streams[i] = capture || ::fcntl(fd, F_GETFD) >= 0;
    if (run.streams[i]) fds.push_back(fd);
  }
  return fds;
}

// What the harness knows of a run as the supervisor's reports come in.
struct RunState {
  pid_t program = -1;
  bool start_failed = false;
  bool program_ended = false;  // by itself, before the harness ended the run
  bool ended_by_harness = false;
  bool finished = false;            // the supervisor's last report of the run is in
  bool supervisor_ending = false;   // ... and it ends after it
  std::string partial;              // bytes of a report not yet whole
};

void take_report(const SupervisorReport& r, const SpawnRequest& request, RunState& state, SpawnResult& result) {
  switch (r.kind) {
    case SupervisorReport::started:
      state.program = r.value;
      if (request.on_start) request.on_start(r.value);
      break;
    case SupervisorReport::start_failed:
      result.ending = SpawnResult::Ending::failed_to_start;
      result.start_error = "cannot start " + request.argv[0] + ": " +
                           (r.extra == SupervisorReport::exec ? "" : std::string(step_name(static_cast<SupervisorReport::Step>(r.extra))) + ": ") +
                           std::strerror(r.value);
      state.start_failed = state.finished = true;
      break;
    case SupervisorReport::exited:
      result.peak_memory = static_cast<std::uint64_t>(r.extra);
      if (state.ended_by_harness) break;  // killed for a timeout or a limit: that is the ending
      state.program_ended = true;
      if (WIFEXITED(r.value)) {
        result.ending = SpawnResult::Ending::exited;
        result.exit_status = WEXITSTATUS(r.value);
      } else if (WIFSIGNALED(r.value)) {
        result.ending = SpawnResult::Ending::signaled;
        result.signal = WTERMSIG(r.value);
      }
      break;
    case SupervisorReport::finished:
      if (!state.ended_by_harness) result.left_running = r.value;
      state.finished = true;
      state.supervisor_ending = r.extra != 0;
      break;
  }
}

// The supervisor went away in the middle of a run: it is reaped, and the
// run fails saying so. The next run starts a new supervisor.
[[noreturn]] void supervisor_lost(SupervisorLease& supervisor, const SpawnRequest& request, const RunState& state) {
  const pid_t pid = supervisor.pid();
  const std::string how = supervisor.lost();
  std::string text = "the supervisor (process " + std::to_string(pid) + ") of " + request.argv[0] +
                     " ended during its run (" + how + ")";
  if (!state.program_ended)
    text += "; the program" + (state.program > 0 ? " (process " + std::to_string(state.program) + ")" : std::string()) +
            " and what it started may still run";
  throw std::runtime_error(text + "; the next run has a new supervisor");
}

// Reads whatever reports have come; false at end of file.
bool read_reports(int channel, const SpawnRequest& request, RunState& state, SpawnResult& result) {
  char buffer[sizeof(SupervisorReport) * 16];
  for (;;) {
    ssize_t r = ::recv(channel, buffer, sizeof buffer, MSG_DONTWAIT);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return true;
      if (errno == ECONNRESET) return false;
      fail("read from the supervisor", errno);
    }
    if (r == 0) return false;
    state.partial.append(buffer, static_cast<size_t>(r));
    while (state.partial.size() >= sizeof(SupervisorReport)) {
      SupervisorReport report;
      std::memcpy(&report, state.partial.data(), sizeof report);
      state.partial.erase(0, sizeof report);
      take_report(report, request, state, result);
    }
  }
}

// Moves bytes between the harness and the program until the run is over:
// the program has ended and its streams are at end of file (or the grace
// for them has passed), or the deadline or an output bound was reached, or
// it never started.
void pump(SupervisorLease& supervisor, Pipes& pipes, const SpawnRequest& request, RunState& state, SpawnResult& result,
          std::chrono::steady_clock::time_point start) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = start + request.timeout;
  Clock::time_point grace_end = Clock::time_point::max();
  size_t written = 0;
  char buffer[65536];
  auto sink = [&](Channel c) -> std::string& { return c == Channel::output ? result.stdout_bytes : result.stderr_bytes; };
  auto limit = [&](Channel c) { return c == Channel::output ? request.stdout_limit : request.stderr_limit; };
  const int report = supervisor.channel();
  for (;;) {
    if (state.start_failed) return;
    auto now = Clock::now();
    if (state.program_ended) {
      if (grace_end == Clock::time_point::max()) {
        result.elapsed = now - start;
        grace_end = now + request.drain_grace;
        pipes[Channel::input].reset();
      }
      if ((pipes[Channel::output].get() < 0 && pipes[Channel::error].get() < 0) || now >= grace_end) return;
    } else if (now >= deadline) {
      result.ending = SpawnResult::Ending::timed_out;
      state.ended_by_harness = true;
      result.elapsed = now - start;
      return;
    }
    std::array<pollfd, kChannels> fds{};
    std::array<Channel, kChannels> channel_of{};
    nfds_t n = 0;
    for (Channel c : {Channel::input, Channel::output, Channel::error, Channel::report}) {
      // After its last report the supervisor says nothing until the next run.
      const int fd = c == Channel::report ? (state.finished ? -1 : report) : pipes[c].get();
      if (fd < 0) continue;
      fds[n] = {fd, static_cast<short>(c == Channel::input ? POLLOUT : POLLIN), 0};
      channel_of[n++] = c;
    }
    auto until = state.program_ended ? grace_end : deadline;
    auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    int ready = ::poll(fds.data(), n, static_cast<int>(wait_ms));
    if (ready < 0) {
      if (errno == EINTR) continue;
      fail("poll", errno);
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      const Channel c = channel_of[i];
      switch (c) {
        case Channel::input: {  // write what is left, close when done
          Fd& in = pipes[c];
          ssize_t w = ::write(in.get(), request.stdin_bytes.data() + written, request.stdin_bytes.size() - written);
          if (w > 0) written += static_cast<size_t>(w);
          if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == request.stdin_bytes.size())
            in.reset();  // done, or the program closed its end (EPIPE)
          break;
        }
        case Channel::output:
        case Channel::error: {
          Fd& fd = pipes[c];
          ssize_t r = ::read(fd.get(), buffer, sizeof buffer);
          if (r > 0) {
            std::string& bytes = sink(c);
            bytes.append(buffer, static_cast<size_t>(r));
            if (size_t bound = limit(c); bound > 0 && bytes.size() > bound) {
              bytes.resize(bound);
              result.ending = SpawnResult::Ending::output_limit;
              result.limited_stream = c == Channel::output ? "standard output" : "standard error";
              result.output_limit = bound;
              state.ended_by_harness = !state.program_ended;
              result.elapsed = Clock::now() - start;
              return;
            }
          } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            fd.reset();
          }
          break;
        }
        case Channel::report:
          if (!read_reports(report, request, state, result) && !state.finished)
            supervisor_lost(supervisor, request, state);
          break;
      }
    }
  }
}

// Ends the run: unless the supervisor has already finished it (the
// program left nothing running), it is asked to kill what is left of the
// program's tree, and its last reports are read.
void finish(SupervisorLease& supervisor, const SpawnRequest& request, RunState& state, SpawnResult& result) {
  const int report = supervisor.channel();
  if (!state.finished && !read_reports(report, request, state, result) && !state.finished)
    supervisor_lost(supervisor, request, state);
  if (state.finished) return;
  supervisor.end_run();
  while (!state.finished) {
    pollfd fd{report, POLLIN, 0};
    if (::poll(&fd, 1, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll", errno);
    }
    if (!read_reports(report, request, state, result) && !state.finished) supervisor_lost(supervisor, request, state);
  }
}

}  // namespace

SpawnResult spawn_and_wait(const SpawnRequest& request) {
  SpawnResult result;
  if (request.argv.empty()) {
    result.start_error = "empty command";
    return result;
  }
  ignore_sigpipe_once();
  SupervisorRun run = make_run(request);
  Pipes pipes = open_pipes(request.capture, !request.stdin_bytes.empty(),
                           request.rights == SpawnRequest::Rights::harness ? std::nullopt : program_user());
  const std::vector<int> streams = program_streams(pipes, request.capture, run);
  const auto start_time = std::chrono::steady_clock::now();
  SupervisorLease supervisor(encode_run(run), streams, sandboxed_run(request));
  for (auto& fd : pipes.theirs) fd.reset();  // the supervisor holds them now
  RunState state;
  pump(supervisor, pipes, request, state, result, start_time);
  // The streams are closed before the rest of the tree is killed, so that
  // nothing written after the end of the run is taken.
  for (auto& fd : pipes.ours) fd.reset();
  finish(supervisor, request, state, result);
  if (!state.supervisor_ending) supervisor.give_back();
  if (result.elapsed == std::chrono::nanoseconds(0)) result.elapsed = std::chrono::steady_clock::now() - start_time;
  // A timeout counts too: at its data limit qemu-sparc32plus spins on a
  // fault it cannot handle rather than ending.
  const bool failed = result.ending == SpawnResult::Ending::signaled || result.ending == SpawnResult::Ending::timed_out ||
                      (result.ending == SpawnResult::Ending::exited && result.exit_status != 0);
  if (request.memory_limit > 0 && failed && result.peak_memory >= request.memory_limit / 2) {
    result.ending = SpawnResult::Ending::out_of_memory;
    result.memory_limit = request.memory_limit;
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
    case SpawnResult::Ending::output_limit:
      return "more than " + std::to_string(r.output_limit) + " bytes on " + r.limited_stream + "; killed";
    case SpawnResult::Ending::out_of_memory: {
      auto mib = [](std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; };
      std::string how = r.signal ? "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")"
                        : r.exit_status >= 0 ? "exit status " + std::to_string(r.exit_status)
                                             : std::string("no end before its timeout");
      return "ran out of memory: its resident memory reached " + mib(r.peak_memory) + " under a data limit of " +
             mib(r.memory_limit) + ", then " + how;
    }
  }
  return "unknown";
}

}  // namespace suite
