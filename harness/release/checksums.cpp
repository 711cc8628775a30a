/*
 * Writes and reads a directory's checksum list. The ordered map from files_under sets the order of
 * the lines, and read_checksums takes each line apart with checksum_line.
 */
#include "checksums.h"

#include <sstream>
#include <stdexcept>

#include "sha256.h"
#include "text.h"

namespace suite {

std::map<std::string, std::filesystem::path> files_under(const std::filesystem::path& dir) {
  std::map<std::string, std::filesystem::path> files;
  // is_regular_file follows links, so a link to a regular file is listed as well.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.emplace(e.path().lexically_relative(dir).generic_string(), e.path());
  return files;
}

std::string checksums_text(const std::filesystem::path& dir) {
  std::string text;
  for (const auto& [name, path] : files_under(dir))
    if (name != kChecksumsFile) text += sha256_file(path) + "  " + name + "\n";
  return text;
}

std::optional<std::pair<std::string, std::string>> checksum_line(const std::string& line) {
  // 67 is 64 digits, two spaces and a path of at least one character.
  if (line.size() < 67 || line.compare(64, 2, "  ") != 0 || line.find_first_not_of("0123456789abcdef") < 64)
    return std::nullopt;
  return std::pair{line.substr(66), line.substr(0, 64)};
}

std::map<std::string, std::string> read_checksums(const std::filesystem::path& file) {
  std::map<std::string, std::string> sums;
  std::istringstream in(read_file(file));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto entry = checksum_line(line);
    if (!entry) throw std::runtime_error(file.string() + ":" + std::to_string(number) + " is not '<sha256>  <path>'");
    // A path listed twice keeps its last hash; an empty line has already thrown above.
    sums[entry->first] = entry->second;
  }
  return sums;
}

}  // namespace suite
