/*
 * Turns the bytes of a version resource into a tree of blocks and answers lookups on it. A
 * recursive reader handles one block and its children, each confined to its parent's bytes. The
 * root's key and fixed part are then checked before the fixed fields are copied out, while string
 * tables and translations are looked up in the tree by key on request.
 */
#include "res/version_info.h"

namespace res {

namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
// The root has depth 0, so nine levels are accepted and a tenth throws, which bounds the recursion
// whatever the input.
constexpr int kMaxDepth = 8;

VersionBlock read_block(std::span<const std::uint8_t> bytes, int depth) {
  ByteReader in(bytes, "version block");
  if (depth > kMaxDepth) in.fail("blocks nested too deeply");
  const std::uint16_t length = in.u16();
  const std::uint16_t value_length = in.u16();
  const std::uint16_t type = in.u16();
  // The three header fields take 6 bytes, so a smaller length is impossible; the upper bound must
  // hold before the span is cut to this length below.
  if (length < 6 || length > bytes.size()) {
    in.fail("block length " + std::to_string(length) + " outside its parent's " +
            std::to_string(bytes.size()) + " bytes");
  }
  if (type > 1) in.fail("block type " + std::to_string(type) + " is neither binary nor text");
  // From here on, read only within this block's own length.
  ByteReader body(bytes.first(length), "version block");
  // This reader starts at the block again, so the header counts towards alignment: the key
  // "Translation" ends at 6 + 24 = 30 and its value starts at 32.
  body.skip(6, "block header");
  VersionBlock b;
  b.key = body.wstring("block key");
  body.align4("key padding");
  b.is_text = type == 1;
  if (b.is_text) {
    // The value length counts 16-bit units for text but bytes for binary: "demo" with its
    // terminator has length 5 and takes 10 bytes.
    auto units = body.bytes(static_cast<std::size_t>(value_length) * 2, "text value");
    std::u16string s;
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
      char16_t c = static_cast<char16_t>(units[i] | (units[i + 1] << 8));
      // Text ends at the first zero unit; the terminator and whatever follows it are not kept.
      if (c == 0) break;
      s.push_back(c);
    }
    try {
      b.text = utf16_to_utf8(s);
    } catch (const ResourceError& e) {
      body.fail(std::string("text value: ") + e.what());
    }
  } else {
    auto v = body.bytes(value_length, "binary value");
    b.binary.assign(v.begin(), v.end());
  }
  for (;;) {
    body.align4("value padding");
    if (body.at_end()) break;
    const std::size_t start = body.offset();
    // The child is offered all that is left of this block, since its own length is not known until
    // it reads its header.
    auto rest = bytes.first(length).subspan(start);
    VersionBlock child = read_block(rest, depth + 1);
    // The child's length was validated against `rest` inside read_block.
    const std::uint16_t child_length = static_cast<std::uint16_t>(rest[0] | (rest[1] << 8));
    // A child's length is at least 6, so each pass moves forward and the loop ends.
    body.skip(child_length, "child block");
    b.children.push_back(std::move(child));
  }
  return b;
}

// Does no bounds check: the caller must ensure that at + 3 is inside the vector. The casts come
// before the shifts so that a high top byte is not shifted into the sign of an int.
std::uint32_t le32(const std::vector<std::uint8_t>& v, std::size_t at) {
  return static_cast<std::uint32_t>(v[at]) | (static_cast<std::uint32_t>(v[at + 1]) << 8) |
         (static_cast<std::uint32_t>(v[at + 2]) << 16) | (static_cast<std::uint32_t>(v[at + 3]) << 24);
}

}  // namespace

// Returns the first child whose key matches exactly, or null. The pointer refers into this block's
// children and lives no longer than they do.
const VersionBlock* VersionBlock::child(const std::string& k) const {
  for (const auto& c : children) {
    if (c.key == k) return &c;
  }
  return nullptr;
}

VersionInfo parse_version_info(std::span<const std::uint8_t> bytes) {
  VersionInfo info;
  info.root = read_block(bytes, 0);
  if (info.root.key != "VS_VERSION_INFO") {
    throw ResourceError("version information: root key is \"" + info.root.key +
                        "\", expected \"VS_VERSION_INFO\"");
  }
  const auto& v = info.root.binary;
  // Must come before the le32 calls, the last of which reads bytes 48 to 51. A text root leaves
  // the binary value empty, so the message then reports 0 bytes.
  if (info.root.is_text || v.size() != 52) {
    throw ResourceError("version information: fixed part must be 52 binary bytes, found " +
                        std::to_string(v.size()));
  }
  if (le32(v, 0) != kFixedSignature) {
    throw ResourceError("version information: fixed part has a bad signature");
  }
  FixedFileInfo& f = info.fixed;
  f.file_version_ms = le32(v, 8);
  f.file_version_ls = le32(v, 12);
  f.product_version_ms = le32(v, 16);
  f.product_version_ls = le32(v, 20);
  f.flags_mask = le32(v, 24);
  f.flags = le32(v, 28);
  f.os = le32(v, 32);
  f.file_type = le32(v, 36);
  f.file_subtype = le32(v, 40);
  f.date_ms = le32(v, 44);
  f.date_ls = le32(v, 48);
  return info;
}

// A missing table gives an empty list, just as a table without strings does. Pairs keep the order
// of the blocks, and repeated keys are kept.
std::vector<std::pair<std::string, std::string>> VersionInfo::strings(const std::string& table) const {
  std::vector<std::pair<std::string, std::string>> out;
  const VersionBlock* sfi = root.child("StringFileInfo");
  const VersionBlock* t = sfi ? sfi->child(table) : nullptr;
  if (!t) return out;
  for (const auto& c : t->children) out.emplace_back(c.key, c.text);
  return out;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> VersionInfo::translations() const {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
  const VersionBlock* vfi = root.child("VarFileInfo");
  const VersionBlock* tr = vfi ? vfi->child("Translation") : nullptr;
  if (!tr) return out;
  // Adding 3 to the index, not subtracting it from the size, keeps an empty value from wrapping
  // around. Bytes left over after the last full group of four are ignored.
  for (std::size_t i = 0; i + 3 < tr->binary.size(); i += 4) {
    out.emplace_back(static_cast<std::uint16_t>(tr->binary[i] | (tr->binary[i + 1] << 8)),
                     static_cast<std::uint16_t>(tr->binary[i + 2] | (tr->binary[i + 3] << 8)));
  }
  return out;
}

}  // namespace res
