// Checks a ground-truth file, as read_truth reads it, against what
// independent readers say of the binary it sits beside:
//   functions    every function symbol of the unstripped build is listed
//                at its address with its size; where .eh_frame describes a
//                function, its description starts and ends where the
//                function does; each function of the code sections starts
//                where the disassembly (objdump) starts a function there;
//   jump tables  each one's jump is an indirect jump of the disassembly,
//                its entries read from the binary's own bytes give its
//                targets, and each target is an instruction boundary inside
//                the function; every indirect jump of the project's
//                functions (origin "source") has its table;
//   calls        each one is a call instruction of the disassembly of the
//                binary itself (stripped or not), to the target it names,
//                and no call of a project's function is left out;
//   origins      every function of the project's own code is "source":
//                each that the debug build's DWARF declares in a file of
//                the project, each that the project's objects and
//                libraries define as a global function, and the parts and
//                copies the compiler made of them;
//   types, lines the debug build's DWARF as llvm-dwarfdump prints it: each
//                function's result and parameters, each global, each
//                record's size and fields (offset, type, size), and the
//                rows of its line table in the sample's functions.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "binary_view.h"
#include "isa_table.h"
#include "truth_file.h"

namespace suite {

struct TruthCheckInput {
  std::filesystem::path binary;   // the staged file
  std::filesystem::path symbols;  // its unstripped build
  std::filesystem::path debug;    // the debug build ("": none)
  // The project's own code the binary links: its objects and the project's
  // libraries, as its stage plan lists them (empty: not known).
  std::vector<std::filesystem::path> project_code;
  std::string source;             // the sample's source as declared
  std::string objdump;
  std::string readelf = "readelf";
  std::string dwarfdump = "llvm-dwarfdump";
  const Isa* isa = nullptr;
};

// One line per wrong or missing fact, naming it; empty when all agree.
std::vector<std::string> check_truth(const Truth& truth, const TruthCheckInput& in);
// The same, reading the binary and its unstripped build through their views
// (one view where the binary is its own unstripped build).
std::vector<std::string> check_truth(const Truth& truth, const TruthCheckInput& in, const BinaryView& binary,
                                     const BinaryView& symbols);

// Runs the tools whose text check_truth reads of `in`'s files, through the
// read cache, without checking anything: staging does it for every binary
// it writes a truth file for, so that a test run's truth check reads what
// the build read, not the tools again.
void read_ahead_for_truth_check(const TruthCheckInput& in);
// The same, reading the binary through its view.
void read_ahead_for_truth_check(const TruthCheckInput& in, const BinaryView& binary);

}  // namespace suite
