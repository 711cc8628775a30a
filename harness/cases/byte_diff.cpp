/*
 * Renders bytes as printable text and uses that to report where two byte strings part. The
 * position is worked out on the raw bytes, and only the excerpts are escaped.
 */
#include "byte_diff.h"

#include <algorithm>
#include <cstdio>

namespace suite {

std::string escape_bytes(std::string_view bytes) {
  std::string out;
  // Unsigned, so that byte 0xff formats as \xff; a negative char would be widened to ffffffff and
  // cut short by the buffer.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        }
    }
  }
  return out;
}

std::string describe_difference(std::string_view expected, std::string_view actual) {
  if (expected == actual) return {};
  // When one string is a prefix of the other, this stops at the shorter one's end, so the offset
  // is its length.
  auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  size_t at = static_cast<size_t>(mismatch.first - expected.begin());
  size_t line = 1 + static_cast<size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
  size_t line_start = expected.substr(0, at).rfind('\n');
  size_t column = at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;

  // Both excerpts start at the same offset and span up to 48 bytes: a difference at byte 30 shows
  // bytes 6 to 53.
  constexpr size_t kContext = 24;
  size_t from = at > kContext ? at - kContext : 0;
  auto excerpt = [&](std::string_view s) {
    std::string text = from > 0 ? "..." : "";
    text += "\"" + escape_bytes(s.substr(std::min(from, s.size()), 2 * kContext)) + "\"";
    if (from + 2 * kContext < s.size()) text += "...";
    return text;
  };
  std::string out = "first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
                    ", column " + std::to_string(column) + "); expected " + std::to_string(expected.size()) +
                    " bytes, got " + std::to_string(actual.size()) + "\n";
  out += "    expected: " + excerpt(expected) + "\n";
  out += "    actual:   " + excerpt(actual);
  return out;
}

}  // namespace suite
