// Bounds-checked little-endian reading of a resource's bytes.
//
// Every read checks the remaining length first and throws ResourceError with
// the offset and what was expected, so a malformed resource can never make
// the reader look past the end of its buffer.
#ifndef RES_BYTE_READER_H
#define RES_BYTE_READER_H

#include "res/resource_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace res {

// A resource name or type: either a 16-bit ordinal or a string.
struct NameOrId {
  bool is_id = true;
  std::uint16_t id = 0;
  std::string name;  // UTF-8, only when !is_id

  auto operator<=>(const NameOrId&) const = default;
  bool operator==(const NameOrId&) const = default;
  std::string to_string() const;
};

class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, std::string what)
      : bytes_(bytes), what_(std::move(what)) {}

  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }

  std::uint8_t u8();
  std::uint16_t u16();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32();
  std::span<const std::uint8_t> bytes(std::size_t n, const char* field);
  void skip(std::size_t n, const char* field) { bytes(n, field); }
  // Skips to the next multiple of four counted from the start of the buffer.
  void align4(const char* field);
  // A NUL-terminated UTF-16LE string, returned as UTF-8.
  std::string wstring(const char* field);
  // 0xFFFF followed by an ordinal, or a NUL-terminated UTF-16LE string.
  NameOrId name_or_id(const char* field);
  // As name_or_id, but a single 0x0000 means "none" (is_id with id 0).
  NameOrId sz_or_ord(const char* field);

  [[noreturn]] void fail(const std::string& message) const;

 private:
  void need(std::size_t n, const char* field) const;

  std::span<const std::uint8_t> bytes_;
  std::string what_;
  std::size_t pos_ = 0;
};

// Converts UTF-16 code units to UTF-8; unpaired surrogates are an error.
std::string utf16_to_utf8(const std::u16string& units);

}  // namespace res

#endif
