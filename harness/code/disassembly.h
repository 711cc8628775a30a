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
  // What the binary's data adds, where the caller has read it: every word
  // of its loaded data that holds the address of code as the program runs
  // (at load address 0 for a position-independent binary), by the word's
  // address, and the size of such a word in bytes (0: the data was not read).
  std::map<uint64_t, uint64_t> code_pointers;
  unsigned pointer_bytes = 0;

  // Null when no function of that name was disassembled. A C++ function
  // may also be named as the program's source names it, qualified and
  // without its parameters ("CWnd::OnWndMsg" for _ZN4CWnd8OnWndMsgEjmlPl,
  // whose parameter types differ between targets), when exactly one
  // function other than a compiler's clone of one has that name.
  const Function* find(const std::string& name) const;
  // The data object named so, or whose demangled name is that ("vtable for
  // CDimtextDlg", "CDimtextDlg::GetThisMessageMap()::_messageEntries");
  // null when there is none.
  const DataObject* find_object(const std::string& name) const;
  // The function that starts at `address`, or null.
  const Function* function_at(uint64_t address) const;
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

// A symbol's C++ name ("CWnd::OnWndMsg(unsigned int, unsigned long, long,
// long*)"), or the symbol itself when it is no C++ name.
std::string demangled(const std::string& symbol);

}  // namespace suite
