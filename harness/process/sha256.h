// SHA-256 of a file or a text, as lowercase hex, through OpenSSL.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace suite {

std::string sha256_file(const std::filesystem::path& path);
std::string sha256_text(std::string_view text);

}  // namespace suite
