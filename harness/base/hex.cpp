/*
 * Converts with std::to_chars, which adds neither prefix nor terminating NUL.
 */
#include "hex.h"

#include <charconv>

namespace suite {

std::string hex(uint64_t value) {
  // Sixteen digits hold any 64-bit value.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return "0x" + std::string(digits, end);
}

}  // namespace suite
