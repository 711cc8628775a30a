// What a binary's DWARF debug information says, read with libdw (which
// handles every target's class and byte order): the version of each
// compilation unit and the functions it defines, so that the manifest can
// record the version and a check can find the sample's own functions.
#pragma once

#include <filesystem>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include <utility>

namespace suite {

struct DwarfUnit {
  std::string name;  // DW_AT_name: the source file as the compiler saw it
  int version = 0;   // 2 to 5
  std::set<std::string> functions;  // subprograms it defines (not mere declarations)
};

struct DwarfFacts {
  std::vector<DwarfUnit> units;  // empty: no DWARF at all

  // The unit compiled from `source` (its name ends with that path), or null.
  const DwarfUnit* unit_for(const std::string& source) const;
};

// Throws std::runtime_error naming the file when it cannot be read as ELF.
DwarfFacts read_dwarf(const std::filesystem::path& path);

// What the debug information says of one source file's own definitions
// (those whose declaration lies in that file), with types spelled as C
// writes them ("const char *", "struct fibpair", "int [10]").
struct DebugVariable {
  std::string name, type;
};
struct DebugFunction {
  std::string name, result;  // result "void" for none
  std::vector<DebugVariable> parameters;
  bool variadic = false;
  uint64_t low = 0, high = 0;  // its code, [low, high)
};
struct DebugField {
  std::string name, type;
  uint64_t offset = 0, size = 0;  // bytes
};
struct DebugRecord {
  std::string name;  // "struct fibpair"; a typedef of it adds no record of its own
  uint64_t size = 0;
  std::vector<DebugField> fields;
  std::vector<std::string> typedefs;  // names the source gives it ("fibpair")
};
struct DebugLine {
  uint64_t start = 0, end = 0;  // [start, end) of code from one line of the source
  int line = 0;
};
struct SourceDebug {
  bool found = false;  // the file has a compilation unit of that source
  std::vector<DebugFunction> functions;  // in name order
  std::vector<DebugVariable> globals;
  std::vector<DebugRecord> records;
  std::vector<DebugLine> lines;  // of the source's own functions, in address order
};

// A function the debug information gives code for (a subprogram with an
// address or address ranges: an inline function's abstract instance and a
// mere declaration have none), named as the symbol table names it (its
// linkage name, else its name: a C function's), with the file that
// declares it as the line table names it. A concrete instance takes both
// from the declaration it completes or the abstract instance it is of.
struct DebugCodeFunction {
  std::string symbol, decl_file;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;  // its code, [low, high) each (a cold part has its own)
};

// Every such function of every unit; none without DWARF. Throws like
// read_dwarf.
std::vector<DebugCodeFunction> read_code_functions(const std::filesystem::path& path);

// Reads the unit compiled from `source` (as DwarfFacts::unit_for finds it);
// `found` is false when there is none. Throws like read_dwarf.
SourceDebug read_source_debug(const std::filesystem::path& path, const std::string& source);

}  // namespace suite
