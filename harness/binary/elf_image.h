// An ELF program as it lies in memory, read with libelf: where it is meant
// to be loaded, the bytes of every loaded section with its permissions, the
// value of every named symbol of any type (the GOT's and the small-data
// base's included), and the call frame descriptions of .eh_frame. Ground
// truth about jump tables and function ranges reads the program through
// this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace suite {

struct ImageSection {
  std::string name;
  uint64_t address = 0;
  std::string bytes;  // as the file holds them (the target's byte order)
  bool executable = false;
  bool writable = false;

  bool holds(uint64_t a) const { return a >= address && a - address < bytes.size(); }
};

struct ElfImage {
  bool big_endian = false;
  int bits = 32;
  bool pie = false;          // ET_DYN with a program interpreter
  uint64_t image_base = 0;   // the lowest address a loadable segment asks for
  uint64_t entry = 0;        // the entry point's address (ARM: bit 0 set where it is Thumb code)
  std::vector<ImageSection> sections;       // loaded sections with bytes in the file (SHT_NOBITS left out)
  std::map<std::string, uint64_t> symbols;  // every named symbol of .symtab, any type

  const ImageSection* section_at(uint64_t address) const;
};

// Throws std::runtime_error naming the file when it is not a readable ELF.
ElfImage read_elf_image(const std::filesystem::path& path);

// The call frame descriptions (FDEs) of .eh_frame, each a range of code
// [start, end), as `readelf --debug-dump=frames` prints them (binutils'
// reading, independent of the symbol table and of libdw).
struct FrameRange {
  uint64_t start = 0, end = 0;
};
class FrameTable {
 public:
  // `readelf`: the target's (any binutils readelf reads every ELF machine).
  FrameTable(const std::string& readelf, const std::filesystem::path& path);
  bool present() const { return !ranges_.empty(); }
  // The description whose range holds `address`, or nothing.
  std::optional<FrameRange> covering(uint64_t address) const;

 private:
  std::map<uint64_t, uint64_t> ranges_;  // start -> end
};

}  // namespace suite
