/*
 * Reads integers, byte runs and strings from a buffer, moving one position forward through it. The
 * reads check the length through need before they touch the buffer, and move the position only
 * afterwards. Strings are collected as 16-bit units up to their terminator and then converted to
 * UTF-8, while the two name readers peek at the first two bytes to choose between an ordinal and a
 * string. Failures found by the reader go through fail, which adds the buffer's label and the
 * current offset.
 */
#include "res/byte_reader.h"

namespace res {

std::string NameOrId::to_string() const {
  return is_id ? "#" + std::to_string(id) : "\"" + name + "\"";
}

// The offset is the position at the time of the call: the start of a field that is cut short, but
// just past a field that was read and then rejected.
void ByteReader::fail(const std::string& message) const {
  throw ResourceError(what_ + " at offset " + std::to_string(pos_) + ": " + message);
}

void ByteReader::need(std::size_t n, const char* field) const {
  // Comparing with what is left avoids computing pos_ + n, which could overflow for a huge n.
  if (n > remaining()) {
    fail(std::string("truncated ") + field + " (needs " + std::to_string(n) + " bytes, " +
         std::to_string(remaining()) + " left)");
  }
}

std::uint8_t ByteReader::u8() {
  need(1, "byte");
  return bytes_[pos_++];
}

std::uint16_t ByteReader::u16() {
  need(2, "16-bit field");
  std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t ByteReader::u32() {
  need(4, "32-bit field");
  // The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted
  // by 24, would reach the sign bit.
  std::uint32_t v = static_cast<std::uint32_t>(bytes_[pos_]) |
                    (static_cast<std::uint32_t>(bytes_[pos_ + 1]) << 8) |
                    (static_cast<std::uint32_t>(bytes_[pos_ + 2]) << 16) |
                    (static_cast<std::uint32_t>(bytes_[pos_ + 3]) << 24);
  pos_ += 4;
  return v;
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t n, const char* field) {
  need(n, field);
  // The result is a view into the caller's buffer, so it is valid only as long as that buffer is.
  auto out = bytes_.subspan(pos_, n);
  pos_ += n;
  return out;
}

void ByteReader::align4(const char* field) {
  // Position 6 gives a pad of 2; position 8 gives 4 % 4 = 0, so an aligned position does not move.
  std::size_t pad = (4 - pos_ % 4) % 4;
  // Padding at the very end of a buffer may be absent.
  if (pad > remaining()) pad = remaining();
  skip(pad, field);
}

std::string ByteReader::wstring(const char* field) {
  std::u16string units;
  for (;;) {
    // Checked before u16 so that the error names the string's field. A single leftover byte also
    // counts as unterminated.
    if (remaining() < 2) fail(std::string("unterminated string in ") + field);
    std::uint16_t c = u16();
    if (c == 0) break;
    units.push_back(static_cast<char16_t>(c));
  }
  try {
    return utf16_to_utf8(units);
  } catch (const ResourceError& e) {
    fail(std::string(field) + ": " + e.what());
  }
}

NameOrId ByteReader::name_or_id(const char* field) {
  NameOrId out;
  need(2, field);
  // This only peeks: in the string branch the position is unmoved, so wstring reads these two
  // bytes again as the first character.
  if (bytes_[pos_] == 0xFF && bytes_[pos_ + 1] == 0xFF) {
    pos_ += 2;
    out.is_id = true;
    out.id = u16();
  } else {
    out.is_id = false;
    out.name = wstring(field);
    if (out.name.empty()) fail(std::string("empty name in ") + field);
  }
  return out;
}

NameOrId ByteReader::sz_or_ord(const char* field) {
  need(2, field);
  if (bytes_[pos_] == 0 && bytes_[pos_ + 1] == 0) {
    pos_ += 2;
    // A default NameOrId is an ordinal with id 0, which callers take as none.
    return NameOrId{};
  }
  NameOrId out;
  if (bytes_[pos_] == 0xFF && bytes_[pos_ + 1] == 0xFF) {
    pos_ += 2;
    out.id = u16();
  } else {
    out.is_id = false;
    out.name = wstring(field);
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
        throw ResourceError("unpaired surrogate");
      }
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra increment below skips the second unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      throw ResourceError("unpaired surrogate");
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace res
