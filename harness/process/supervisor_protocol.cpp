#include "supervisor_protocol.h"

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
  put_number(out, (std::uint64_t{run.uid} << 32) | run.gid);
  put_list(out, run.spared);
  put_number(out, (run.streams[0] ? 1u : 0u) | (run.streams[1] ? 2u : 0u) | (run.streams[2] ? 4u : 0u) |
                      (run.report_start ? 8u : 0u));
  return out;
}

bool decode_run(std::string_view bytes, SupervisorRun& run) {
  Reader in(bytes);
  std::uint64_t flags = 0, ids = 0;
  if (!in.string(run.path) || !in.list(run.argv) || !in.list(run.env) || !in.string(run.directory) ||
      !in.number(run.memory_limit) || !in.number(ids) || !in.list(run.spared) || !in.number(flags) || !in.done() || flags > 15)
    return false;
  for (int i = 0; i < 3; ++i) run.streams[i] = (flags >> i) & 1;
  run.report_start = (flags >> 3) & 1;
  run.uid = static_cast<std::uint32_t>(ids >> 32);
  run.gid = static_cast<std::uint32_t>(ids);
  return true;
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
  return "?";
}

}  // namespace suite
