/*
 * Assembles a small version resource from nested blocks and checks that the parser returns its
 * fixed fields, strings and translation. Blocks are built from the inside out, because a parent's
 * length includes its finished children. The same resource is then given a wrong signature, and
 * cut at each possible length, and must be refused.
 */
#include "res/version_info.h"

#include "res/test_bytes.h"

#include <gtest/gtest.h>

using res::test::Bytes;

namespace {

// A block: header, key, padding, value, padding, children.
Bytes block(const std::string& key, int type, const Bytes& value, std::uint16_t value_length,
            const std::vector<Bytes>& children = {}) {
  Bytes body;
  body.wstr(key);
  // The key starts after the 6-byte header; pad as if from the block start.
  Bytes tmp;
  // Three zero units stand in for the header so that padding is counted from the block's start;
  // they are dropped below, once the total size is known.
  tmp.u16(0).u16(0).u16(0).append(body).pad4().append(value);
  // Padding goes before each child and not after the last, so a block's length leaves out its
  // trailing padding: "CompanyName" with an empty text is 6 + 24 + 2 + 2 = 34 bytes.
  for (const auto& c : children) tmp.pad4().append(c);
  Bytes out;
  out.u16(static_cast<unsigned>(tmp.size())).u16(value_length).u16(static_cast<unsigned>(type));
  std::vector<std::uint8_t> rest(tmp.vec().begin() + 6, tmp.vec().end());
  for (auto b : rest) out.u8(b);
  return out;
}

// Includes the terminator, which callers count in the value length: 1 for an empty text, 5 for
// "demo".
Bytes text(const std::string& s) {
  Bytes b;
  b.wstr(s);
  return b;
}

// Thirteen 32-bit fields make up the 52 bytes of the fixed part; only the signature varies between
// tests.
Bytes version_info(std::uint32_t signature) {
  Bytes fixed;
  fixed.u32(signature).u32(0x10000).u32(0x00010000).u32(0x00000001).u32(0x00010000).u32(0x00000001);
  fixed.u32(0x3F).u32(0).u32(4).u32(1).u32(0).u32(0).u32(0);
  Bytes table = block("040904B0", 1, {}, 0,
                      {block("CompanyName", 1, text(""), 1), block("FileDescription", 1, text("demo"), 5)});
  Bytes strings = block("StringFileInfo", 1, {}, 0, {table});
  Bytes translation;
  translation.u16(0x0409).u16(0x04B0);
  Bytes vars = block("VarFileInfo", 1, {}, 0, {block("Translation", 0, translation, 4)});
  return block("VS_VERSION_INFO", 0, fixed, 52, {strings, vars});
}

}  // namespace

TEST(VersionInfo, ReadsTheFixedPartStringsAndTranslations) {
  const auto info = res::parse_version_info(version_info(0xFEEF04BD).span());
  EXPECT_EQ(info.fixed.file_version_ms, 0x00010000u);
  EXPECT_EQ(info.fixed.file_version_ls, 0x00000001u);
  EXPECT_EQ(info.fixed.flags_mask, 0x3Fu);
  EXPECT_EQ(info.fixed.os, 4u);
  EXPECT_EQ(info.fixed.file_type, 1u);
  const auto strings = info.strings("040904B0");
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0], (std::pair<std::string, std::string>{"CompanyName", ""}));
  EXPECT_EQ(strings[1], (std::pair<std::string, std::string>{"FileDescription", "demo"}));
  ASSERT_EQ(info.translations().size(), 1u);
  EXPECT_EQ(info.translations()[0], (std::pair<std::uint16_t, std::uint16_t>{0x0409, 0x04B0}));
}

TEST(VersionInfo, RefusesBadSignatureAndEveryTruncation) {
  EXPECT_THROW(res::parse_version_info(version_info(0x12345678).span()), res::ResourceError);
  Bytes full = version_info(0xFEEF04BD);
  // The root's length covers the whole resource, so even a cut of one byte leaves it longer than
  // the bytes given.
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::vector<std::uint8_t> cut(full.vec().begin(), full.vec().begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(res::parse_version_info(cut), res::ResourceError) << "cut at " << n;
  }
}
