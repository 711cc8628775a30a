/*
 * Turns a run into bytes and back, and carries messages over a stream socket. The bytes from
 * encode_run are a message's body; receive_message reads the fixed-size header first, since its
 * length tells how much body follows, and collects the descriptors that came along. decode_run has
 * to read the fields in the very order encode_run wrote them, and take_streams then matches the
 * descriptors to the run's stream flags.
 */
#include "supervisor_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace suite {
namespace {

// A run is a sequence of fields: numbers as 8 bytes in the machine's
// order (both ends run on the same machine), strings and lists with their
// count first.
void put_number(std::string& out, std::uint64_t n) { out.append(reinterpret_cast<const char*>(&n), sizeof n); }

void put_string(std::string& out, std::string_view s) {
  put_number(out, s.size());
  out.append(s);
}

void put_list(std::string& out, const std::vector<std::string>& list) {
  put_number(out, list.size());
  for (const auto& s : list) put_string(out, s);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool number(std::uint64_t& n) {
    if (rest_.size() < sizeof n) return false;
    std::memcpy(&n, rest_.data(), sizeof n);
    rest_.remove_prefix(sizeof n);
    return true;
  }
  // The size is checked against what is left before anything is copied, so a wrong count fails
  // here and remove_prefix stays in range.
  bool string(std::string& s) {
    std::uint64_t size;
    if (!number(size) || size > rest_.size()) return false;
    s.assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return true;
  }
  bool list(std::vector<std::string>& list) {
    std::uint64_t count;
    // Every string takes at least its count's bytes: a larger count is no list.
    if (!number(count) || count > rest_.size() / sizeof count) return false;
    // With 80 bytes left a count of at most 10 gets here, so the input's own length bounds the
    // resize.
    list.resize(count);
    for (auto& s : list)
      if (!string(s)) return false;
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string encode_run(const SupervisorRun& run) {
  std::string out;
  put_string(out, run.path);
  put_list(out, run.argv);
  put_list(out, run.env);
  put_string(out, run.directory);
  put_number(out, run.memory_limit);
  // uid takes the high half: uid 1000 and gid 100 travel as 1000 * 2^32 + 100, which decode_run
  // splits by a shift and a truncating cast.
  put_number(out, (std::uint64_t{run.uid} << 32) | run.gid);
  put_list(out, run.spared);
  // Bits 0 to 2 are the streams, bit 3 the started report: input and error without output, with
  // the report, make 1 + 4 + 8 = 13.
  put_number(out, (run.streams[0] ? 1u : 0u) | (run.streams[1] ? 2u : 0u) | (run.streams[2] ? 4u : 0u) |
                      (run.report_start ? 8u : 0u));
  return out;
}

bool decode_run(std::string_view bytes, SupervisorRun& run) {
  Reader in(bytes);
  std::uint64_t flags = 0, ids = 0;
  // Fields read before a failure stay in `run`, so its contents mean nothing after false. Bytes
  // left over, or a flag bit encode_run never sets, refuse the whole run.
  if (!in.string(run.path) || !in.list(run.argv) || !in.list(run.env) || !in.string(run.directory) ||
      !in.number(run.memory_limit) || !in.number(ids) || !in.list(run.spared) || !in.number(flags) || !in.done() || flags > 15)
    return false;
  for (int i = 0; i < 3; ++i) run.streams[i] = (flags >> i) & 1;
  run.report_start = (flags >> 3) & 1;
  run.uid = static_cast<std::uint32_t>(ids >> 32);
  run.gid = static_cast<std::uint32_t>(ids);
  return true;
}

int send_message(int socket, SupervisorMessage::Kind kind, std::string_view body, std::span<const int> fds) {
  SupervisorMessage header;
  header.kind = kind;
  header.length = static_cast<std::uint32_t>(body.size());
  iovec iov[2] = {{&header, sizeof header}, {const_cast<char*>(body.data()), body.size()}};
  alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = 2;
  if (fds.size() > 3) return EINVAL;
  if (!fds.empty()) {
    msg.msg_control = control;
    msg.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN leaves out the trailing padding that CMSG_SPACE includes; the receiver works out
    // the number of descriptors from this length.
    c->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds.data(), fds.size() * sizeof(int));
  }
  // The descriptors go with the first part only.
  for (;;) {
    // MSG_NOSIGNAL makes a closed peer an EPIPE return instead of a SIGPIPE that could end the
    // process.
    ssize_t sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    msg.msg_control = nullptr;
    msg.msg_controllen = 0;
    // Passes over the pieces sent whole, then trims the one cut short: 20 bytes sent of the 8-byte
    // header and a 100-byte body leave 88 bytes, from body offset 12. An empty body is passed over
    // too, as 0 >= 0.
    while (msg.msg_iovlen > 0 && static_cast<size_t>(sent) >= msg.msg_iov->iov_len) {
      sent -= static_cast<ssize_t>(msg.msg_iov->iov_len);
      ++msg.msg_iov;
      --msg.msg_iovlen;
    }
    if (msg.msg_iovlen == 0) return 0;
    msg.msg_iov->iov_base = static_cast<char*>(msg.msg_iov->iov_base) + sent;
    msg.msg_iov->iov_len -= static_cast<size_t>(sent);
  }
}

namespace {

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

}  // namespace

bool receive_message(int socket, ReceivedMessage& m) {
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
  while ((got = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return false;
  // The descriptors go into m.fds before the checks below can fail, so on false the message's
  // holder still has them to close.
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
  // A stream socket may deliver only part of the header. The descriptors came with its first
  // bytes, so plain reads can fetch the rest.
  if (!read_fully(socket, header + got, sizeof m.header - static_cast<size_t>(got))) return false;
  m.body.resize(m.header.length);
  return read_fully(socket, m.body.data(), m.body.size());
}

// With output not sent, fds {7, 8} give streams {7, -1, 8}; one descriptor fewer or more gives
// false.
bool take_streams(const SupervisorRun& run, const std::vector<int>& fds, int streams[3]) {
  size_t given = 0;
  for (int i = 0; i < 3; ++i) {
    streams[i] = -1;
    if (!run.streams[i]) continue;
    if (given == fds.size()) return false;
    streams[i] = fds[given++];
  }
  return given == fds.size();
}

const char* step_name(SupervisorReport::Step step) {
  switch (step) {
    case SupervisorReport::subreaper: return "prctl(PR_SET_CHILD_SUBREAPER)";
    case SupervisorReport::streams: return "dup2";
    case SupervisorReport::clone: return "clone";
    case SupervisorReport::directory: return "chdir";
    case SupervisorReport::limit: return "setrlimit(RLIMIT_DATA)";
    case SupervisorReport::exec: return "execve";
    case SupervisorReport::request: return "the harness's request";
    case SupervisorReport::credentials: return "setresuid (the program user)";
    case SupervisorReport::inside: return "the case's fresh mounts in the sandbox";
    case SupervisorReport::capabilities: return "giving up the sandbox's capabilities";
  }
  // Reached by a number outside the enum, which a cast from a report's `extra` can produce.
  return "?";
}

}  // namespace suite
