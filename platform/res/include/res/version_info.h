// Version information: a tree of blocks, each a length, a value length, a
// type (0 binary, 1 text), a key, its value and its child blocks, every part
// aligned to four bytes. The root's key is "VS_VERSION_INFO" and its value
// the 52-byte fixed part; its children hold the string tables and the
// translation table.
#ifndef RES_VERSION_INFO_H
#define RES_VERSION_INFO_H

#include "res/byte_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace res {

struct VersionBlock {
  std::string key;
  bool is_text = false;
  std::string text;                  // for text values
  std::vector<std::uint8_t> binary;  // for binary values
  std::vector<VersionBlock> children;

  const VersionBlock* child(const std::string& k) const;
};

struct FixedFileInfo {
  std::uint32_t file_version_ms = 0, file_version_ls = 0;
  std::uint32_t product_version_ms = 0, product_version_ls = 0;
  std::uint32_t flags_mask = 0, flags = 0, os = 0, file_type = 0, file_subtype = 0;
  std::uint32_t date_ms = 0, date_ls = 0;
};

struct VersionInfo {
  FixedFileInfo fixed;
  VersionBlock root;

  // The entries of the string table `table` ("040904B0"), in file order.
  std::vector<std::pair<std::string, std::string>> strings(const std::string& table) const;
  // The (language, code page) pairs of the translation table.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations() const;
};

VersionInfo parse_version_info(std::span<const std::uint8_t> bytes);

}  // namespace res

#endif
