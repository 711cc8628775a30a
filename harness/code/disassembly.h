// A binary's code as the target's own disassembler prints it
// (`objdump -d --no-show-raw-insn`), taken apart into functions and
// instructions so that the shape checks can read it without caring how
// each instruction set spells its operands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

struct Instruction {
  uint64_t address = 0;
  std::string mnemonic;  // "jmp", "b.ne", "ld", ".word" (data inside code)
  std::string operands;  // as printed, without the trailing comment
  std::string comment;   // objdump's annotation after '#', '!', '@' or '//' ("# 4040 <a>")
  std::optional<uint64_t> target;  // the address a branch or annotation names ("1172 <c2>")
  std::string target_name;         // the symbol of that address, offset included ("c1+0x18")

  // Mnemonic and operands with single spaces: what the instruction-set
  // tables match against.
  std::string text() const;
  // The operands split at the commas that are not inside brackets or
  // parentheses ("(%rdx,%rdi,4)" and "[ %g1 + %i0 ]" stay whole).
  std::vector<std::string> operand_list() const;
};

struct Function {
  std::string name;
  uint64_t address = 0;
  std::vector<Instruction> instructions;  // in address order; local labels (".L2") do not end a function
};

struct DataObject {
  std::string name;
  uint64_t address = 0;
  uint64_t size = 0;
};

struct Disassembly {
  std::map<std::string, Function> functions;
  // What the binary's symbol table adds, where the caller has read it (see
  // add_symbols): every function symbol's address, aliases included (a
  // static C library names one function printf and _IO_printf), and the
  // data objects.
  std::map<std::string, uint64_t> function_addresses;
  std::vector<DataObject> data_objects;

  // Null when no function of that name was disassembled.
  const Function* find(const std::string& name) const;
  // Whether two names are one function: equal, or aliases at one address.
  bool same_function(const std::string& a, const std::string& b) const;
  // The data object that holds `address`, or null.
  const DataObject* object_at(uint64_t address) const;
};

// Parses objdump's text for any instruction set.
Disassembly parse_objdump(std::string_view text);

// What `<objdump> -d --no-show-raw-insn <options> <binary>` prints; throws
// when it cannot be run or fails. `options` may give an address range.
std::string disassembly_text(const std::string& objdump, const std::filesystem::path& binary,
                             const std::vector<std::string>& options = {});

// Runs `<objdump> -d --no-show-raw-insn` on the binary and parses it; throws
// like disassembly_text.
Disassembly read_disassembly(const std::string& objdump, const std::filesystem::path& binary);

// A called or jumped-to name as the program calls it: "printf@plt",
// "puts@@GLIBC_2.0" and PowerPC's "00008000.got2.plt_pic32.puts" all give
// the library function's own name.
std::string plain_symbol(std::string_view name);

}  // namespace suite
