// Writing a file whole or not at all: the bytes go to a temporary file of
// their own beside it, which is then renamed over it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace suite {

// Writes `bytes` as `file` through a new temporary file in the same
// directory ("<file>.<pid>.<n>.tmp", created exclusively, so that no other
// writer, in this process or another, shares it) and a rename over `file`.
// What it guarantees:
// - a reader of `file` sees the old content or the new, whole, never a part;
// - of writers racing on one file, the last rename wins, each whole;
// - on a failure it throws std::runtime_error ("cannot write <file>: why"),
//   `file` is left as it was and the temporary is removed.
// It does not sync to the disk: a crash of the machine may lose the new
// content. The file gets the mode a new file gets (0666 less the umask), or
// `permissions` when given. The directory must exist.
void write_atomically(const std::filesystem::path& file, std::string_view bytes,
                      std::optional<std::filesystem::perms> permissions = std::nullopt);

}  // namespace suite
