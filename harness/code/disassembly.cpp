#include "disassembly.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <set>
#include <re2/re2.h>
#include <sstream>

#include "read_cache.h"
#include "subprocess.h"

namespace suite {
namespace {

std::string collapse_spaces(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// objdump's annotation starts after blank space with '#', '!', '@' or '//'
// and a space ("\t# 4040 <a>", "\t! 1fb58", "\t@ (464 <main+0x5c>)",
// "  // b.any"); an ARM or AArch64 immediate ("#72", "#0x5") has no space
// after its '#'.
size_t comment_start(const std::string& rest) {
  if (rest.find_first_of("#!@/") == std::string::npos) return std::string::npos;
  static const RE2 marker(R"([ \t](#|!|@|//) )");
  re2::StringPiece input(rest), found;
  if (marker.Match(input, 0, input.size(), RE2::UNANCHORED, &found, 1))
    return static_cast<size_t>(found.data() - input.data());
  return std::string::npos;
}

}  // namespace

std::string Instruction::text() const {
  return operands.empty() ? mnemonic : mnemonic + " " + operands;
}

std::vector<std::string> Instruction::operand_list() const {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (char c : operands) {
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(collapse_spaces(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!collapse_spaces(current).empty()) out.push_back(collapse_spaces(current));
  return out;
}

namespace {

// "CWnd::OnWndMsg" of "CWnd::OnWndMsg(unsigned int, ...)"; "" for a clone
// ("... [clone .cold]") or a name that is no C++ function's.
std::string qualified_name(const std::string& symbol) {
  std::string name = demangled(symbol);
  if (name == symbol || name.find(" [clone ") != std::string::npos) return "";
  // The parameters open at the last '(' whose parentheses close the name.
  int depth = 0;
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == ')') ++depth;
    if (name[i] == '(' && --depth == 0) return name.substr(0, i);
  }
  return "";
}

}  // namespace

const Function* Disassembly::find(const std::string& name) const {
  auto it = functions.find(name);
  if (it != functions.end()) return &it->second;
  const Function* found = nullptr;
  for (const auto& [symbol, fn] : functions) {
    if (qualified_name(symbol) != name) continue;
    if (found) return nullptr;  // an overloaded name names no one function
    found = &fn;
  }
  return found;
}

const DataObject* Disassembly::find_object(const std::string& name) const {
  for (const auto& o : data_objects)
    if (o.name == name) return &o;
  for (const auto& o : data_objects)
    if (demangled(o.name) == name) return &o;
  return nullptr;
}

const Function* Disassembly::function_at(uint64_t address) const {
  for (const auto& [symbol, fn] : functions)
    if (fn.address == address) return &fn;
  return nullptr;
}

bool Disassembly::same_function(const std::string& a, const std::string& b) const {
  if (a == b) return true;
  auto x = function_addresses.find(a), y = function_addresses.find(b);
  return x != function_addresses.end() && y != function_addresses.end() && x->second == y->second;
}

const DataObject* Disassembly::object_at(uint64_t address) const {
  for (const auto& o : data_objects)
    if (address >= o.address && address < o.address + std::max<uint64_t>(o.size, 1)) return &o;
  return nullptr;
}

namespace {

uint64_t hex_number(re2::StringPiece digits) {
  uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return value;
}

std::string_view without_trailing_space(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// SuperH calls (and tail-jumps) through a register that a load from the
// code's literal pool set shortly before: "mov.l 400518 <main+0x44>,r1
// ! 4004a8 <proc1>", then "jsr @r1". The instruction set has no call with
// a 32-bit address, so the pool's word, which objdump prints after the
// load, is the call's target (unnamed where the binary has no symbols);
// position-independent code loads an offset instead ("! fffffd02"), which
// bsrf and braf add to their own address plus 4 (a word read by mov.w is
// a signed half-word). The search goes back to the last instruction that
// writes the register (the last operand names the destination) and gives
// up at anything but such a load, or after a few instructions.
void take_pool_target(const Function& fn, Instruction& insn) {
  static const RE2 through(R"(@(r\d+))");
  static const RE2 relative(R"((r\d+))");
  static const RE2 pool_word(R"(! ([0-9a-f]+)(?: <([^<>]+)>)?)");
  std::string reg;
  if (insn.target) return;
  const bool absolute = (insn.mnemonic == "jsr" || insn.mnemonic == "jmp") && RE2::FullMatch(insn.operands, through, &reg);
  if (!absolute && !((insn.mnemonic == "bsrf" || insn.mnemonic == "braf") && RE2::FullMatch(insn.operands, relative, &reg)))
    return;
  constexpr int kNear = 8;
  int seen = 0;
  for (auto it = fn.instructions.rbegin(); it != fn.instructions.rend() && seen < kNear; ++it, ++seen) {
    const auto ops = it->operand_list();
    if (ops.empty() || ops.back() != reg) continue;
    std::string value, name;
    const bool word = it->mnemonic == "mov.l", half = it->mnemonic == "mov.w";
    if ((word || (half && !absolute)) && ops.size() == 2 && it->target &&
        RE2::FullMatch(it->comment, pool_word, &value, &name)) {
      uint64_t v = std::stoull(value, nullptr, 16);
      if (absolute) {
        insn.target = v;
        insn.target_name = name;
      } else {
        const uint64_t sign = half ? 0x8000 : 0x80000000;
        const int64_t offset = static_cast<int64_t>((v ^ sign) - sign);
        insn.target = (insn.address + 4 + static_cast<uint64_t>(offset)) & 0xffffffffu;
      }
    }
    return;
  }
}

// SuperH keeps the constants that its loads read pc-relative in a pool
// inside the function ("mov.l 400518 <main+0x44>,r1" reads the word at
// 400518, "mov.w" a half-word), which objdump, with no mapping symbols to
// tell code from data, prints as instructions: calls and stores that are
// never run. The places those loads read are marked data (".pool").
void mark_literal_pools(Function& fn) {
  static const RE2 pool_load(R"(([0-9a-f]+) <[^<>]+>,r\d+)");
  std::map<uint64_t, uint64_t> pools;  // start -> end
  for (const auto& insn : fn.instructions) {
    if (insn.mnemonic != "mov.l" && insn.mnemonic != "mov.w") continue;
    std::string address;
    if (!RE2::FullMatch(insn.operands, pool_load, &address)) continue;
    const uint64_t at = std::stoull(address, nullptr, 16);
    uint64_t& end = pools[at];
    end = std::max(end, at + (insn.mnemonic == "mov.l" ? 4 : 2));
  }
  if (pools.empty()) return;
  for (auto& insn : fn.instructions) {
    auto it = pools.upper_bound(insn.address);
    if (it == pools.begin() || insn.address >= std::prev(it)->second) continue;
    insn.mnemonic = ".pool";
    insn.operands.clear();
    insn.comment.clear();
    insn.target.reset();
    insn.target_name.clear();
  }
}

// An instruction from what follows its mnemonic on its line: operands,
// objdump's comment, and the place it names.
Instruction instruction_of(uint64_t address, re2::StringPiece mnemonic, re2::StringPiece rest_of_line) {
  static const RE2 target(R"(\b([0-9a-f]+) <([^<>]+)>)");
  Instruction insn;
  insn.address = address;
  insn.mnemonic = std::string(mnemonic);
  std::string rest(rest_of_line);
  size_t c = comment_start(rest);
  if (c != std::string::npos) {
    insn.comment = collapse_spaces(std::string_view(rest).substr(c));
    rest.resize(c);
  }
  insn.operands = collapse_spaces(rest);
  // PA-RISC's objdump prints a word that encodes no instruction as "#"
  // and its value in hex ("#      6c"): data placed in the code, such as
  // a table after its jump, read as the other families' ".word".
  if (insn.mnemonic == "#" && !insn.operands.empty() &&
      insn.operands.find_first_not_of("0123456789abcdef") == std::string::npos) {
    insn.mnemonic = ".word";
    insn.operands = "0x" + insn.operands;
  }
  re2::StringPiece to, name;
  if ((insn.operands.find('<') != std::string::npos && RE2::PartialMatch(insn.operands, target, &to, &name)) ||
      (insn.comment.find('<') != std::string::npos && RE2::PartialMatch(insn.comment, target, &to, &name))) {
    insn.target = hex_number(to);
    insn.target_name = std::string(name);
  }
  return insn;
}

// A target found from a pc-relative offset has no name in objdump's text:
// the function that starts there gives it (a PLT stub's too).
void name_relative_targets(Disassembly& code) {
  std::map<uint64_t, const std::string*> starts;
  for (const auto& [name, fn] : code.functions) starts.emplace(fn.address, &fn.name);
  for (auto& [name, fn] : code.functions)
    for (auto& insn : fn.instructions)
      if (insn.target && insn.target_name.empty() && (insn.mnemonic == "bsrf" || insn.mnemonic == "braf"))
        if (auto s = starts.find(*insn.target); s != starts.end()) insn.target_name = *s->second;
}

// 64-bit PowerPC's names of a function's code that are not its symbol's:
// `dotted` are the code's names of ELFv1 functions, each its symbol's with
// a dot before it; and on ELFv2 a function that uses the TOC sets it up
// from its own address (addis r2,r12 / addi r2,r2) at its global entry, or
// the linker makes that an absolute address in a program loaded at a fixed
// one (lis r2 / addi r2,r2), and the program's own calls branch past it, to
// its local entry: such a branch to "f+0x8" is a branch to f.
void name_by_symbols(Disassembly& code, const std::set<std::string>& dotted) {
  static const RE2 toc_high(R"(r2,r12,-?\d+)"), toc_fixed(R"(r2,-?\d+)"), toc_low(R"(r2,r2,-?\d+)");
  std::set<std::string> local_entries;
  for (const auto& [n, fn] : code.functions) {
    const auto& insns = fn.instructions;
    if (insns.size() >= 2 &&
        ((insns[0].mnemonic == "addis" && RE2::FullMatch(insns[0].operands, toc_high)) ||
         (insns[0].mnemonic == "lis" && RE2::FullMatch(insns[0].operands, toc_fixed))) &&
        insns[1].mnemonic == "addi" && RE2::FullMatch(insns[1].operands, toc_low) && insns[1].address == fn.address + 4)
      local_entries.insert(n + "+0x8");
  }
  if (dotted.empty() && local_entries.empty()) return;
  for (auto& [n, fn] : code.functions)
    for (auto& insn : fn.instructions) {
      const size_t plus = insn.target_name.find('+');
      if (dotted.count(insn.target_name.substr(0, plus))) insn.target_name.erase(0, 1);
      if (local_entries.count(insn.target_name)) insn.target_name.resize(insn.target_name.find('+'));
    }
}

}  // namespace

Disassembly parse_objdump(std::string_view text) {
  // "00001139 <c1>:" opens a function; " 1159:\tcall   1172 <c2>" is an
  // instruction, as objdump prints it with --no-show-raw-insn. A static
  // binary's disassembly has a few hundred thousand lines, and every check
  // and the ground truth read it: RE2, each expression tried only on lines
  // that can match it, and the rest of an instruction's line taken as it is.
  static const RE2 header(R"(([0-9a-f]+) <([^>]+)>:\s*)");
  static const RE2 instruction(R"(\s*([0-9a-f]+):\t(\S+))");
  static const RE2 section_line(R"(Disassembly of section (\S+):\s*)");
  Disassembly out;
  Function* current = nullptr;
  re2::StringPiece address, name, mnemonic, section_name;
  std::string section;
  // On 64-bit PowerPC ELFv1 a function's symbol names its descriptor in
  // .opd, and objdump names the code it points to by the symbol with a dot
  // before it (".main"): such a function goes by the symbol's own name,
  // and so do the branches to it. A section's own label (".plt") keeps its
  // name.
  std::set<std::string> dotted;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("Disassembly of section ") && RE2::FullMatch(line, section_line, &section_name)) {
      section = std::string(section_name);
      continue;
    }
    if (without_trailing_space(line).ends_with(">:") && RE2::FullMatch(line, header, &address, &name)) {
      // A local label the assembler kept (i686 keeps ".L2" of a switch)
      // is a place inside the function, not a function of its own.
      if (name.starts_with(".L") && current) continue;
      std::string function_name(name);
      if (function_name.size() > 1 && function_name[0] == '.' && !function_name.starts_with(".L") &&
          function_name != section) {
        dotted.insert(function_name);
        function_name.erase(0, 1);
      }
      current = &out.functions[function_name];
      current->name = function_name;
      current->address = hex_number(address);
      continue;
    }
    re2::StringPiece rest_of_line(line);
    if (!current || line.find(":\t") == std::string_view::npos ||
        !RE2::Consume(&rest_of_line, instruction, &address, &mnemonic))
      continue;
    Instruction insn = instruction_of(hex_number(address), mnemonic, rest_of_line);
    take_pool_target(*current, insn);
    current->instructions.push_back(std::move(insn));
  }
  for (auto& [name, fn] : out.functions) mark_literal_pools(fn);
  name_relative_targets(out);
  name_by_symbols(out, dotted);
  return out;
}

std::string disassembly_text(const std::string& objdump, const std::filesystem::path& binary,
                             const std::vector<std::string>& options) {
  std::vector<std::string> argv = {objdump, "-d", "--no-show-raw-insn"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(binary.string());
  return file_tool_output(argv, binary);
}

Disassembly read_disassembly(const std::string& objdump, const std::filesystem::path& binary) {
  return parse_objdump(disassembly_text(objdump, binary));
}

std::string plain_symbol(std::string_view name) {
  std::string s(name);
  if (auto at = s.find('@'); at != std::string::npos) s.resize(at);
  static const RE2 stub_prefix(R"(^[0-9a-f]+\.(got2\.plt_pic32|plt_call)\.)");
  RE2::Replace(&s, stub_prefix, "");
  return s;
}

std::string demangled(const std::string& symbol) {
  if (!symbol.starts_with("_Z")) return symbol;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : symbol;
}

}  // namespace suite
