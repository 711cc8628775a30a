/*
 * Computes SHA-256 digests with OpenSSL's EVP interface, feeding a file in pieces or a text at
 * once into a fresh context. A failing OpenSSL step throws std::runtime_error, so no partial
 * digest is returned.
 */
#include "sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace suite {
namespace {

using Digest = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Digest new_digest() {
  Digest ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
  return ctx;
}

// Two digits per byte, with a leading zero (10 gives "0a"), so the 32 bytes always make 64
// characters.
std::string hex_digest(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) throw std::runtime_error("SHA-256 final failed");
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

}  // namespace

std::string sha256_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  Digest ctx = new_digest();
  char buffer[65536];
  // The last, short read fails but still has bytes to hash: 70000 bytes come as 65536 and then
  // 4464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(in.gcount())) != 1)
      throw std::runtime_error("SHA-256 update failed");
  }
  // The loop ends the same way at end of file and on a read error; only bad() tells them apart.
  if (in.bad()) throw std::runtime_error("error reading " + path.string());
  return hex_digest(ctx.get());
}

std::string sha256_text(std::string_view text) {
  Digest ctx = new_digest();
  if (EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1) throw std::runtime_error("SHA-256 update failed");
  return hex_digest(ctx.get());
}

}  // namespace suite
