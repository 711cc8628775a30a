// Test helper: little-endian byte strings assembled field by field.
#ifndef RES_TEST_BYTES_H
#define RES_TEST_BYTES_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace res::test {

// Appending methods return the object itself, so a record can be written as one chain in field
// order.
class Bytes {
 public:
  Bytes& u8(unsigned v) { b_.push_back(static_cast<std::uint8_t>(v)); return *this; }
  // Low byte first: 0x0409 is stored as 09 04. Bits above the sixteenth are dropped.
  Bytes& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& wstr(const std::string& s) {  // ASCII only
    for (char c : s) u16(static_cast<unsigned char>(c));
    return u16(0);
  }
  // Counts from the start of this buffer, so a piece padded on its own stays aligned only if it is
  // appended at a multiple of four.
  Bytes& pad4() { while (b_.size() % 4) u8(0); return *this; }
  Bytes& append(const Bytes& o) { b_.insert(b_.end(), o.b_.begin(), o.b_.end()); return *this; }
  std::size_t size() const { return b_.size(); }
  std::vector<std::uint8_t>& vec() { return b_; }
  // A view, not a copy: it is valid only while this object lives and is not appended to.
  std::span<const std::uint8_t> span() const { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

// A resource file entry with ordinal type and name.
inline Bytes res_entry(unsigned type, unsigned name, unsigned language, const Bytes& data) {
  Bytes e;
  // The size field holds the unpadded data length; the header is 8 + 8 + 16 = 32 bytes.
  e.u32(static_cast<std::uint32_t>(data.size())).u32(32).u16(0xFFFF).u16(type).u16(0xFFFF).u16(name);
  e.u32(0).u16(0x1030).u16(language).u32(0).u32(0);
  e.append(data).pad4();
  return e;
}

inline Bytes res_marker() { return res_entry(0, 0, 0, Bytes{}); }

}  // namespace res::test

#endif
