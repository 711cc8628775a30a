/*
 * Hashes a file in fixed-size pieces, so its size does not decide the memory used. Every failure
 * to open, read or digest throws, so a returned string covers the whole file.
 */
#include "sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace suite {

std::string sha256_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  char buffer[65536];
  // The last read usually comes up short and fails, yet gcount still holds its bytes; the next one
  // yields zero and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(in.gcount())) != 1)
      throw std::runtime_error("SHA-256 update failed");
  }
  if (in.bad()) throw std::runtime_error("error reading " + path.string());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 final failed");
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    // Two digits and the terminating null: 0x0a becomes "0a", keeping its leading zero.
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

}  // namespace suite
