#include "disassembly.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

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
  static const std::regex marker(R"([ \t](#|!|@|//) )");
  std::smatch m;
  if (std::regex_search(rest, m, marker)) return static_cast<size_t>(m.position(0));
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

Disassembly parse_objdump(std::string_view text) {
  // "00001139 <c1>:" opens a function; " 1159:\tcall   1172 <c2>" is an
  // instruction, as objdump prints it with --no-show-raw-insn.
  static const std::regex header(R"(^([0-9a-f]+) <([^>]+)>:\s*$)");
  static const std::regex instruction(R"(^\s*([0-9a-f]+):\t(\S+)(.*)$)");
  static const std::regex target(R"(\b([0-9a-f]+) <([^<>]+)>)");
  Disassembly out;
  Function* current = nullptr;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, header)) {
      std::string name = m[2];
      // A local label the assembler kept (i686 keeps ".L2" of a switch)
      // is a place inside the function, not a function of its own.
      if (name.starts_with(".L") && current) continue;
      current = &out.functions[name];
      current->name = name;
      current->address = std::stoull(m[1].str(), nullptr, 16);
      continue;
    }
    if (!current || !std::regex_match(line, m, instruction)) continue;
    Instruction insn;
    insn.address = std::stoull(m[1].str(), nullptr, 16);
    insn.mnemonic = m[2];
    std::string rest = m[3];
    size_t c = comment_start(rest);
    if (c != std::string::npos) {
      insn.comment = collapse_spaces(rest.substr(c));
      rest.resize(c);
    }
    insn.operands = collapse_spaces(rest);
    std::smatch t;
    if (std::regex_search(insn.operands, t, target) || std::regex_search(insn.comment, t, target)) {
      insn.target = std::stoull(t[1].str(), nullptr, 16);
      insn.target_name = t[2];
    }
    current->instructions.push_back(std::move(insn));
  }
  return out;
}

std::string disassembly_text(const std::string& objdump, const std::filesystem::path& binary,
                             const std::vector<std::string>& options) {
  std::vector<std::string> argv = {objdump, "-d", "--no-show-raw-insn"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(binary.string());
  return tool_output(argv);
}

Disassembly read_disassembly(const std::string& objdump, const std::filesystem::path& binary) {
  return parse_objdump(disassembly_text(objdump, binary));
}

std::string plain_symbol(std::string_view name) {
  std::string s(name);
  if (auto at = s.find('@'); at != std::string::npos) s.resize(at);
  static const std::regex stub_prefix(R"(^[0-9a-f]+\.(got2\.plt_pic32|plt_call)\.)");
  return std::regex_replace(s, stub_prefix, "");
}

std::string demangled(const std::string& symbol) {
  if (!symbol.starts_with("_Z")) return symbol;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : symbol;
}

}  // namespace suite
