#include "atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace suite {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& file, const std::string& why) {
  throw std::runtime_error("cannot write " + file.string() + ": " + why);
}

// A new file beside `file` that no one else writes: its name is this
// process's and a count of this process's temporaries; a leftover of a
// process that had the same id is stepped over.
int open_temporary(const fs::path& file, fs::path& temporary) {
  static std::atomic<unsigned long> count{0};
  for (int attempt = 0;; ++attempt) {
    temporary = file;
    temporary += "." + std::to_string(::getpid()) + "." + std::to_string(count++) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == 100) fail(file, std::strerror(errno));
  }
}

}  // namespace

void write_atomically(const fs::path& file, std::string_view bytes, std::optional<fs::perms> permissions) {
  fs::path temporary;
  const int fd = open_temporary(file, temporary);
  auto give_up = [&](const std::string& why) {
    ::unlink(temporary.c_str());
    fail(file, why);
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      give_up(std::strerror(error));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) give_up(std::strerror(errno));
  if (permissions) {
    std::error_code error;
    fs::permissions(temporary, *permissions, fs::perm_options::replace, error);
    if (error) give_up(error.message());
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) give_up(std::strerror(errno));
}

}  // namespace suite
