/*
 * Joins words and reads whole files for the rest of the harness.
 */
#include "text.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace suite {

std::string join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    // Tests the index, not whether `out` is empty, so an empty first word still gets its
    // separator.
    if (i) out += separator;
    out += words[i];
  }
  return out;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace suite
