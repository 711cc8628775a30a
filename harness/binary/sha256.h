// SHA-256 of a file, as lowercase hex, through OpenSSL.
#pragma once

#include <filesystem>
#include <string>

namespace suite {

std::string sha256_file(const std::filesystem::path& path);

}  // namespace suite
