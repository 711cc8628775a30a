// SHA256SUMS: one line per file of a directory, "<hex>  <path>" as
// sha256sum writes and `sha256sum -c` reads it, sorted by path (bytewise),
// the file itself left out.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace suite {

inline constexpr char kChecksumsFile[] = "SHA256SUMS";

// Every regular file under `dir` by its path relative to it ('/'-separated).
std::map<std::string, std::filesystem::path> files_under(const std::filesystem::path& dir);

// The SHA256SUMS text of every file under `dir` but SHA256SUMS itself.
std::string checksums_text(const std::filesystem::path& dir);

// One line of SHA256SUMS as {path, hash}, or nullopt when it is not
// "<64 lowercase hex digits>  <path>".
std::optional<std::pair<std::string, std::string>> checksum_line(const std::string& line);

// path -> hash, read from a SHA256SUMS file; throws naming the file and
// line when a line is not of that form.
std::map<std::string, std::string> read_checksums(const std::filesystem::path& file);

}  // namespace suite
