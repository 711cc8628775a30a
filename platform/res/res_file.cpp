/*
 * Splits a compiled resource file into its entries and looks entries up by type, name and
 * language. One reader runs through the whole file, and read_entry leaves it at the aligned start
 * of the next entry. The leading marker entry is checked and then dropped from the result.
 * Resource data is not copied, so the entries depend on the caller's buffer.
 */
#include "res/res_file.h"

namespace res {

namespace {

// The smallest header has ordinals for type and name: 8 bytes of sizes, 4 + 4 for the ordinals and
// 16 of fixed fields.
constexpr std::size_t kMinHeader = 32;

ResEntry read_entry(ByteReader& in, std::size_t index) {
  const std::uint32_t data_size = in.u32();
  const std::uint32_t header_size = in.u32();
  // This also keeps header_size - 8 below from wrapping around.
  if (header_size < kMinHeader) {
    in.fail("entry " + std::to_string(index) + ": header size " + std::to_string(header_size) +
            " is below the minimum of 32");
  }
  if (header_size % 4 != 0) {
    in.fail("entry " + std::to_string(index) + ": header size " + std::to_string(header_size) +
            " is not a multiple of 4");
  }
  if (header_size - 8 > in.remaining()) {
    in.fail("entry " + std::to_string(index) + ": header of " + std::to_string(header_size) +
            " bytes runs past the end of the file");
  }
  // Read the header within its declared size only.
  auto header_bytes = in.bytes(header_size - 8, "entry header");
  // With a reader of its own, a name that lacks its terminator fails at the header's end and
  // cannot run on into the data.
  ByteReader h(header_bytes, "resource entry " + std::to_string(index) + " header");
  ResEntry e;
  e.type = h.name_or_id("resource type");
  e.name = h.name_or_id("resource name");
  // Alignment is relative to the entry start, which is itself 4-aligned; the
  // header's own fields started 8 bytes in, so aligning within the header
  // buffer gives the same result.
  h.align4("header padding");
  e.data_version = h.u32();
  e.memory_flags = h.u16();
  e.language = h.u16();
  e.version = h.u32();
  e.characteristics = h.u32();
  if (!h.at_end()) {
    // The 8 adds back the two size fields, which were read before this buffer began.
    h.fail("header declares " + std::to_string(header_size) + " bytes but its fields end at " +
           std::to_string(h.offset() + 8));
  }
  // bytes would refuse this too; checking here lets the error name the entry.
  if (data_size > in.remaining()) {
    in.fail("entry " + std::to_string(index) + " (" + e.type.to_string() + " " +
            e.name.to_string() + "): data of " + std::to_string(data_size) +
            " bytes runs past the end of the file");
  }
  e.data = in.bytes(data_size, "resource data");
  in.align4("data padding");
  return e;
}

}  // namespace

std::vector<ResEntry> parse_res_file(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes, "resource file");
  // Tested first, so that an empty file gets this message and not one about a truncated field.
  if (bytes.size() < kMinHeader) in.fail("too short to be a resource file");
  std::vector<ResEntry> entries;
  ResEntry first = read_entry(in, 0);
  if (!first.data.empty() || first.type != res_id(0) || first.name != res_id(0)) {
    throw ResourceError("resource file: does not start with the empty marker entry");
  }
  // Each call consumes at least 32 bytes or throws, so the loop ends. Numbering starts at 1
  // because the marker is entry 0, so an index in an error is one above the position in the
  // result.
  for (std::size_t i = 1; !in.at_end(); ++i) {
    entries.push_back(read_entry(in, i));
  }
  return entries;
}

const ResEntry* find_resource(const std::vector<ResEntry>& entries, const NameOrId& type,
                              const NameOrId& name, std::optional<std::uint16_t> language) {
  for (const auto& e : entries) {
    // Names must match exactly, including case, and an ordinal never equals a string. The pointer
    // refers into the vector and is lost when the vector reallocates.
    if (e.type == type && e.name == name && (!language || *language == e.language)) return &e;
  }
  return nullptr;
}

}  // namespace res
