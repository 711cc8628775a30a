// The compiled resource file: a sequence of entries, each a header (data
// size, header size, type, name, data version, memory flags, language,
// version, characteristics) followed by its data, both padded to four bytes.
// The file starts with an empty entry of type 0 and name 0 that marks the
// format.
#ifndef RES_RES_FILE_H
#define RES_RES_FILE_H

#include "res/byte_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace res {

struct ResEntry {
  NameOrId type;
  NameOrId name;
  std::uint32_t data_version = 0;
  std::uint16_t memory_flags = 0;
  std::uint16_t language = 0;
  std::uint32_t version = 0;
  std::uint32_t characteristics = 0;
  std::span<const std::uint8_t> data;  // points into the parsed buffer
};

// Parses a whole resource file. Throws ResourceError on any malformation.
// The entries' data spans point into `bytes`, which must outlive them.
std::vector<ResEntry> parse_res_file(std::span<const std::uint8_t> bytes);

// Finds the first entry of the given type and name; with a language, only an
// entry of that language matches.
const ResEntry* find_resource(const std::vector<ResEntry>& entries, const NameOrId& type,
                              const NameOrId& name,
                              std::optional<std::uint16_t> language = std::nullopt);

inline NameOrId res_id(std::uint16_t id) { return NameOrId{true, id, {}}; }

// The numbered resource types whose data the reader interprets.
inline constexpr std::uint16_t kIconType = 3;        // one icon image
inline constexpr std::uint16_t kDialogType = 5;      // a dialog template
inline constexpr std::uint16_t kIconGroupType = 14;  // an icon group
inline constexpr std::uint16_t kVersionType = 16;    // version information

}  // namespace res

#endif
