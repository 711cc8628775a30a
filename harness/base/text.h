// Text helpers every part uses: words joined into one line, and a file's
// bytes read whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// The words with `separator` between each two ("" for none).
std::string join(const std::vector<std::string>& words, std::string_view separator);

// Every byte of `file`; throws std::runtime_error ("cannot read <file>")
// when it cannot be opened.
std::string read_file(const std::filesystem::path& file);

}  // namespace suite
