/*
 * Reads PE and COFF files through the text that objdump prints, matching it line by line with
 * regular expressions. read_pe collects facts and symbols by way of parse_pe_listing, which needs
 * only the text and no file. read_pe_image takes just the layout from the listing, then reads the
 * section bytes from the file itself. In both loops the meaning of a line depends on what came
 * before it, so the order of the tests matters.
 */
#include "pe_file.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "read_cache.h"
#include "subprocess.h"

namespace suite {
namespace {

// COFF storage classes and the function type (a derived type of "function"
// in the upper nibble of the type field).
constexpr int kClassExternal = 2, kClassStatic = 3, kClassWeakExternal = 105;
constexpr unsigned kDerivedTypeMask = 0x30, kFunctionType = 0x20;
constexpr unsigned long kDynamicBase = 0x40;  // DllCharacteristics: may be loaded at any base

// objdump's name for the file format's machine ("pei-x86-64") as the PE
// header names it.
std::string machine_of(const std::string& format) {
  if (format.ends_with("x86-64")) return "AMD64";
  if (format.ends_with("i386")) return "I386";
  if (format.ends_with("aarch64") || format.ends_with("arm64")) return "ARM64";
  return format;
}

}  // namespace

// Gathers everything in one pass, keeping symbols raw, and turns them into BinarySymbols only once
// all sections are known. `library` is the state of the import list: while it is empty, lines
// shaped like imports are ignored.
BinaryFacts parse_pe_listing(const std::string& listing) {
  static const std::regex format_line(R"(^\S.*:\s+file format (pei?-\S+)\s*$)");
  static const std::regex magic_line(R"(^Magic\s+([0-9a-fA-F]+)\s*(\((PE32\+?)\))?\s*$)");
  static const std::regex subsystem_line(R"(^Subsystem\s+[0-9a-fA-F]+\s+\((.*)\)\s*$)");
  static const std::regex dll_characteristics_line(R"(^DllCharacteristics\s+([0-9a-fA-F]+)\s*$)");
  static const std::regex dll_line(R"(^\s+DLL Name: (\S+)\s*$)");
  static const std::regex import_line(R"(^\t[0-9a-fA-F]+\t\s*\d+\s+(\S+)\s*$)");
  static const std::regex section_line(R"(^\s*(\d+) (\S+)\s+([0-9a-fA-F]+)\s+([0-9a-fA-F]+)\s+[0-9a-fA-F]+\s+[0-9a-fA-F]+\s+2\*\*\d+\s*$)");
  static const std::regex symbol_line(
      R"(^\[\s*\d+\]\(sec\s+(-?\d+)\)\(fl 0x[0-9a-fA-F]+\)\(ty\s+([0-9a-fA-F]+)\)\(scl\s+(\d+)\) \(nx (\d+)\) 0x([0-9a-fA-F]+) (.+)$)");

  BinaryFacts facts;
  struct RawSymbol {
    int section;
    unsigned type;
    int storage_class;
    int aux_records;
    unsigned long value;
    std::string name;
  };
  std::vector<RawSymbol> raw;
  std::vector<unsigned long> section_addresses;
  std::string library;  // the DLL whose imports are being listed
  bool has_symbol_table = false;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, format_line)) {
      // objdump writes pei- for a linked image and pe- for an object file: pei-x86-64 gives "pe"
      // and pe-x86-64 gives "coff".
      facts.format = m[1].str().starts_with("pei-") ? "pe" : "coff";
      facts.machine = machine_of(m[1]);
    } else if (std::regex_match(line, m, magic_line)) {
      // Only the name in brackets decides the width; if objdump prints the number alone, bits is
      // left for the fallback after the loop.
      if (m[3].matched) facts.bits = m[3] == "PE32+" ? 64 : 32;
    } else if (std::regex_match(line, m, subsystem_line)) {
      facts.subsystem = m[1];
    } else if (std::regex_match(line, m, dll_characteristics_line)) {
      facts.pie = (std::stoul(m[1].str(), nullptr, 16) & kDynamicBase) != 0;
    } else if (std::regex_match(line, m, dll_line)) {
      library = m[1];
      facts.needed.push_back(library);
      // The bare lookup creates an empty list, so a DLL with no import lines still appears.
      facts.imports_by_library[library];
    } else if (!library.empty() && std::regex_match(line, m, import_line)) {
      facts.imports_by_library[library].push_back(m[1]);
      facts.imports.push_back(m[1]);
    } else if (std::regex_match(line, m, section_line)) {
      library.clear();
      facts.sections.push_back(m[2]);
      // Pushed together with the name above, so that one index serves both vectors. Group 4 is the
      // section's virtual address; group 3 is its size.
      section_addresses.push_back(std::stoul(m[4].str(), nullptr, 16));
    } else if (line.starts_with("SYMBOL TABLE:")) {
      library.clear();
      has_symbol_table = true;
    } else if (std::regex_match(line, m, symbol_line)) {
      raw.push_back({std::stoi(m[1]), static_cast<unsigned>(std::stoul(m[2].str(), nullptr, 16)), std::stoi(m[3]),
                     std::stoi(m[4]), std::stoul(m[5].str(), nullptr, 16), m[6]});
    } else if (line.empty()) {
      // A blank line ends a DLL's imports, so later table rows of similar shape are not credited
      // to it.
      library.clear();
    }
  }
  if (facts.format.empty()) throw std::runtime_error("not a PE or COFF file (objdump names no pe format)");
  if (facts.bits == 0) facts.bits = facts.machine == "I386" ? 32 : 64;  // an object file has no optional header

  for (const auto& s : raw) {
    // Defined in a section of the file (not undefined, absolute or debug),
    // external, static or weak; labels and file names have classes of their
    // own, and a static non-function with an auxiliary record names a
    // section (or a piece of one), not a symbol of the program's own.
    if (s.section <= 0 || static_cast<size_t>(s.section) > facts.sections.size()) continue;
    if (s.storage_class != kClassExternal && s.storage_class != kClassStatic && s.storage_class != kClassWeakExternal)
      continue;
    const std::string& section = facts.sections[s.section - 1];
    bool function = (s.type & kDerivedTypeMask) == kFunctionType;
    if (!function && s.storage_class == kClassStatic && s.aux_records > 0) continue;
    BinarySymbol sym;
    sym.name = s.name;
    sym.linkage = s.storage_class == kClassExternal ? "external" : s.storage_class == kClassWeakExternal ? "weak" : "internal";
    sym.kind = function ? "function" : "object";
    sym.section = section;
    // A symbol's value is an offset into its section: value 0x20 in a section at 0x140001000 gives
    // 0x140001020.
    sym.address = section_addresses[s.section - 1] + s.value;
    facts.defined.push_back(std::move(sym));
  }
  // The heading alone proves nothing, since objdump prints it even when there are no symbols; at
  // least one parsed entry is needed too.
  facts.stripped = !has_symbol_table || raw.empty();
  std::sort(facts.imports.begin(), facts.imports.end());
  // unique drops only neighbouring repeats, hence the sort before it. A name imported from two
  // DLLs is listed once here but stays under both in imports_by_library.
  facts.imports.erase(std::unique(facts.imports.begin(), facts.imports.end()), facts.imports.end());
  std::sort(facts.defined.begin(), facts.defined.end(),
            [](const BinarySymbol& a, const BinarySymbol& b) { return a.name < b.name; });
  return facts;
}

// Puts the path in front of whatever goes wrong, because parse_pe_listing sees only text and
// cannot name the file.
BinaryFacts read_pe(const std::filesystem::path& path, const std::string& objdump) {
  try {
    return parse_pe_listing(file_tool_output({objdump, "-p", "-h", "-t", path.string()}, path));
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

}  // namespace suite

namespace suite {

// Handles each section in two steps: its table line gives name, size, address and file offset, and
// the flags line after it decides whether the section is kept and its bytes are read. Throws when
// the file cannot be opened or is shorter than a section claims.
PeImage read_pe_image(const std::filesystem::path& path, const std::string& objdump) {
  // "  0 .text  00001818  0000000140001000  0000000140001000  00000600  2**4"
  // and on the next line its flags; " 000000014000500c:\t<begin> <end> <unwind>"
  // in the function table; "ImageBase\t\t0000000140000000".
  static const std::regex section_line(
      R"(^\s*\d+ (\S+)\s+([0-9a-fA-F]+)\s+([0-9a-fA-F]+)\s+[0-9a-fA-F]+\s+([0-9a-fA-F]+)\s+2\*\*\d+\s*$)");
  static const std::regex function_line(R"(^\s*[0-9a-fA-F]+:\s+([0-9a-fA-F]+) ([0-9a-fA-F]+) [0-9a-fA-F]+\s*$)");
  static const std::regex base_line(R"(^ImageBase\s+([0-9a-fA-F]+)\s*$)");
  static const std::regex characteristics_line(R"(^DllCharacteristics\s+([0-9a-fA-F]+)\s*$)");
  const std::string listing = file_tool_output({objdump, "-h", "-p", path.string()}, path);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  PeImage image;
  bool in_table = false;
  std::istringstream in(listing);
  // Points at the last element of image.sections between a section's two lines. The flags line
  // clears it before another section can be added, so the vector never reallocates under it.
  PeSection* pending = nullptr;
  uint64_t pending_offset = 0, pending_size = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // Comes before every pattern, because the line after a section line is taken as its flags
    // whatever it looks like.
    if (pending) {
      // The flags line of the section just read.
      if (line.find("LOAD") != std::string::npos && line.find("CONTENTS") != std::string::npos) {
        pending->code = line.find("CODE") != std::string::npos;
        pending->bytes.resize(pending_size);
        file.seekg(static_cast<std::streamoff>(pending_offset));
        // For the .text line quoted above, this reads 0x1818 bytes starting at file offset 0x600.
        file.read(pending->bytes.data(), static_cast<std::streamsize>(pending_size));
        if (!file) throw std::runtime_error(path.string() + ": section " + pending->name + " lies past the file's end");
      } else {
        // A section without contents to load, such as .bss, has no bytes in the file and is
        // dropped again.
        image.sections.pop_back();
      }
      pending = nullptr;
      continue;
    }
    if (std::regex_match(line, m, base_line)) {
      image.image_base = std::stoull(m[1].str(), nullptr, 16);
    } else if (std::regex_match(line, m, characteristics_line)) {
      image.dynamic_base = std::stoul(m[1].str(), nullptr, 16) & 0x40;  // IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE
    } else if (line.starts_with("The Function Table")) {
      in_table = true;
    } else if (in_table && std::regex_match(line, m, function_line)) {
      image.function_table.push_back({std::stoull(m[1].str(), nullptr, 16), std::stoull(m[2].str(), nullptr, 16)});
    } else if (in_table && !line.starts_with("vma:") && line.find_first_not_of(" \t") != std::string::npos) {
      in_table = false;
    } else if (std::regex_match(line, m, section_line)) {
      // The address is group 3 and the size group 2. The bytes and the code flag are placeholders
      // until the flags line is read.
      image.sections.push_back({m[1].str(), std::stoull(m[3].str(), nullptr, 16), "", false});
      pending = &image.sections.back();
      pending_size = std::stoull(m[2].str(), nullptr, 16);
      pending_offset = std::stoull(m[4].str(), nullptr, 16);
    }
  }
  return image;
}

}  // namespace suite
