// What the harness and a supervisor (see supervisor.h) say to each other
// over the stream socket between them. The harness sends one run at a time
// (the program, its words, its environment and directory, its data limit,
// the user it runs as,
// the helpers to spare, and its standard streams as descriptors), and the
// word to end the run; the supervisor answers each run with fixed-size
// reports: started (when asked for) or start_failed, exited, finished.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// One run, as the supervisor needs it to start the program.
struct SupervisorRun {
  std::string path;                 // the program, PATH search already done
  std::vector<std::string> argv;
  std::vector<std::string> env;     // NAME=VALUE, the program's whole environment
  std::string directory;            // the program's working directory; empty: the supervisor's
  std::uint64_t memory_limit = 0;   // its RLIMIT_DATA in bytes; 0: the supervisor's
  // The user and group the program runs as, with no supplementary groups,
  // dropped to just before its exec; 0: the supervisor's own.
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::vector<std::string> spared;  // names (as in /proc/PID/comm) of helper processes that are
                                    // not the program's: neither killed nor counted
  // Which of standard input, output and error come with the message as
  // descriptors, in that order; one that does not is closed for the program.
  bool streams[3] = {true, true, true};
  // Whether the harness wants the started report (it wakes for it);
  // without it, a program that starts is first heard of when it ends.
  bool report_start = true;
};

// Every message starts with this header; a run's encoded form follows it.
struct SupervisorMessage {
  enum Kind : std::uint32_t { run = 1, end_run = 2 };
  std::uint32_t kind = run;
  std::uint32_t length = 0;  // bytes after the header
};

std::string encode_run(const SupervisorRun& run);
// False when `bytes` is not a whole run as encode_run writes it.
bool decode_run(std::string_view bytes, SupervisorRun& run);

// Sends one message over the stream socket `socket`: the header, then
// `body`, with `fds` (at most 3) attached to its first part; a large run
// goes in several parts. Returns 0 or the errno.
int send_message(int socket, SupervisorMessage::Kind kind, std::string_view body, std::span<const int> fds);

// One message as it arrived, with the descriptors that came with it.
struct ReceivedMessage {
  SupervisorMessage header;
  std::string body;
  std::vector<int> fds;  // close-on-exec; owned by whoever holds the message
};

// Waits for the next message, closing the descriptors of the one `m`
// held before; false when the sender has closed its end (or sent
// something that is not a message).
bool receive_message(int socket, ReceivedMessage& m);

// The program's standard streams as a run asks for them: the message's
// descriptors in order for those it sends, -1 for those it closes. False
// when the descriptors do not match what the run says.
bool take_streams(const SupervisorRun& run, const std::vector<int>& fds, int streams[3]);

// One fixed-size record from the supervisor.
struct SupervisorReport {
  enum Kind : std::int32_t { started, start_failed, exited, finished };
  // Which step of starting the program failed.
  enum Step : std::int32_t {
    subreaper, streams, clone, directory, limit, exec, request, credentials,
    inside,        // a sandboxed case's fresh mounts (fresh_inside.h)
    capabilities,  // giving up the sandbox's capabilities
  };
  std::int32_t kind = started;
  std::int32_t value = 0;  // started: the program's pid; start_failed: errno;
                           // exited: its wait status; finished: processes killed besides it
  std::int64_t extra = 0;  // start_failed: the Step; exited: its peak resident memory in bytes;
                           // finished: 1 when the supervisor ends after this report (it could
                           // not kill everything), else 0
};

const char* step_name(SupervisorReport::Step step);

}  // namespace suite
