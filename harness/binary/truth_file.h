// The ground-truth file staged beside every binary
// (<stage dir>/<deliverable>.truth.json): what the binary's code holds, for
// scoring a disassembler or decompiler against it. This module is the
// file's one owner: the struct that holds all of it, its name, its reader
// and its writer, and the spelling of each origin. truth/truth_make.h
// gathers its facts from the binaries; docs/ground-truth-and-scoring.md
// gives the format. In short:
//   {"format": 1, "binary", "addresses": {convention, image_base, pie},
//    "functions": [{name, start, size, section, origin[, aliases][, size_from]}],
//    "jump_tables": [{function, jump, table, entry_size, form, count, targets
//                     [, base][, base_symbol][, scale]}],
//    "calls": [{function, address, callee[, target][, tail]}],
//    "types": {from, functions, globals, records} or null,
//    "lines": {from, file, note, functions, not_carried, rows} or null
//    [, "missing": {fact: why}]}
// The types and lines are structs too, not free JSON: their shape is as
// fixed as the rest, and the check reads them key by key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace suite {

struct TruthFunction {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::string section;
  std::string origin;                // one of truth_origins()
  std::vector<std::string> aliases;  // the other names at its start
  std::string size_from;             // PE: where its size comes from ("pdata", "next symbol"); "": the symbol
  bool operator==(const TruthFunction&) const = default;
};

struct TruthJumpTable {
  std::string function;  // the function whose indirect jump uses it
  std::uint64_t jump = 0;  // the indirect jump's address
  std::uint64_t table = 0;
  std::uint64_t entry_size = 0;
  std::string form;  // how an entry becomes its target: absolute, table-relative, code-relative, base-relative, branches
  std::optional<std::uint64_t> base;  // code-relative and base-relative: what an entry is added to
  std::string base_symbol;            // base-relative: the symbol that names the base ("": none)
  std::uint64_t scale = 1;            // each entry is multiplied by this (the file leaves 1 out)
  std::vector<std::uint64_t> targets;  // one per entry, in table order; the file's "count" is their number
  bool operator==(const TruthJumpTable&) const = default;
};

struct TruthCall {
  std::string function;  // the calling function
  std::uint64_t address = 0;
  std::string callee;                   // the function called, or "indirect"
  std::optional<std::uint64_t> target;  // a direct call's target
  bool tail = false;                    // an indirect jump in tail position through a code pointer
  bool operator==(const TruthCall&) const = default;
};

// The debug build's types of the sample's own source, as C writes them.
struct TruthTypes {
  struct Variable {
    std::string name, type;
    bool operator==(const Variable&) const = default;
  };
  struct Function {
    std::string name, result;
    std::vector<Variable> parameters;
    bool variadic = false;
    bool operator==(const Function&) const = default;
  };
  struct Field {
    std::string name, type;
    std::uint64_t offset = 0, size = 0;
    bool operator==(const Field&) const = default;
  };
  struct Record {
    std::string name;  // "struct fibpair"
    std::uint64_t size = 0;
    std::vector<std::string> typedefs;
    std::vector<Field> fields;
    bool operator==(const Record&) const = default;
  };
  std::string from;  // the debug build ("debug/duoseries")
  std::vector<Function> functions;
  std::vector<Variable> globals;
  std::vector<Record> records;
  bool operator==(const TruthTypes&) const = default;
};

// The debug build's line table, for the sample's functions whose code here
// is the debug build's.
struct TruthLines {
  struct NotCarried {
    std::string function, why;
    bool operator==(const NotCarried&) const = default;
  };
  struct Row {
    std::uint64_t start = 0, end = 0;  // [start, end)
    int line = 0;
    bool operator==(const Row&) const = default;
  };
  std::string from;  // the debug build
  std::string file;  // the sample's source
  std::string note;  // what the rows are, for a reader of the file
  std::vector<std::string> functions;  // those whose rows are carried
  std::vector<NotCarried> not_carried;
  std::vector<Row> rows;
  bool operator==(const TruthLines&) const = default;
};

// What the file cannot give, and why ("": it gives it).
struct TruthMissing {
  std::vector<std::string> jump_tables;  // each table searched for and not found
  std::string types, lines;
  std::string function_sizes;  // PE: a COFF symbol table has none
  bool operator==(const TruthMissing&) const = default;
};

struct Truth {
  std::filesystem::path path;  // where it was read from ("": made, not read)
  std::string binary;          // the binary's file name (argcase2, argcase2.exe)
  std::string convention;      // how its addresses are given
  std::uint64_t image_base = 0;
  bool pie = false;
  std::vector<TruthFunction> functions;
  std::vector<TruthJumpTable> jump_tables;
  std::vector<TruthCall> calls;
  std::optional<TruthTypes> types;  // none: missing.types says why
  std::optional<TruthLines> lines;  // none: missing.lines says why
  TruthMissing missing;

  // The function a jump table belongs to: the one whose code holds its
  // jump, else the first of its name (a name may be given to several local
  // functions of a static C library); nullptr when neither is listed.
  const TruthFunction* owner(const TruthJumpTable& table) const;

  bool operator==(const Truth&) const = default;
};

// Where a function's code comes from (truth/origin.h gives the rule): the
// project's own sources, the C++ runtime, the start files, the compiler's
// helpers, the C library. The one spelling of each, and the list of all of
// them, for the gathering, this reader and the scorer alike.
namespace origin {
inline constexpr char source[] = "source";
inline constexpr char cxxruntime[] = "cxxruntime";
inline constexpr char startfiles[] = "startfiles";
inline constexpr char compiler[] = "compiler";
inline constexpr char libc[] = "libc";
}  // namespace origin
const std::vector<std::string>& truth_origins();
// The list as a message gives it: "source, cxxruntime, startfiles, compiler, libc".
std::string truth_origins_text();

// stage_dir/<deliverable>.truth.json: the truth file of the binary staged in
// `stage_dir` as `deliverable`. It is named after the deliverable, not the
// binary's file name, so a target's program suffix is left out:
// argcase1.truth.json beside argcase1.exe.
std::filesystem::path truth_path(const std::filesystem::path& stage_dir, const std::string& deliverable);

// The deliverable whose truth file is named `file_name` ("argcase1" for
// "argcase1.truth.json"), or "" for any other name.
std::string truth_file_deliverable(const std::string& file_name);

// Reads and checks a truth file, every key of it. Throws, naming the file
// and what is wrong with it (missing, not JSON, a key missing or of the
// wrong type, an unknown origin, a jump table whose target count is not its
// entry count or whose function is not listed).
Truth read_truth(const std::filesystem::path& path);

// Writes `truth` to `path` (its `path` member is not written), only when the
// file's content changes, through a temporary file renamed over it. One
// space of indentation, keys in name order.
void write_truth(const std::filesystem::path& path, const Truth& truth);

}  // namespace suite
