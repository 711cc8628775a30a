#include "isa_table.h"

#include "isa/families.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace suite {
namespace {

// How to make each family's table, by the family's name.
using Maker = Isa (*)();
const std::map<std::string, Maker>& makers() {
  static const std::map<std::string, Maker> all = {
      {"sparc", make_sparc},       {"sparc64", make_sparc64},         {"i386", make_i386},
      {"x86_64", make_x86_64},     {"x86_64-windows", make_x86_64_windows}, {"powerpc", make_powerpc},
      {"powerpc64", make_powerpc64}, {"powerpc64le", make_powerpc64le}, {"mips", make_mips},
      {"mipsel", make_mipsel},     {"mips64", make_mips64},           {"mips64el", make_mips64el},
      {"arm", make_arm},           {"aarch64", make_aarch64},         {"riscv64", make_riscv64},
      {"m68k", make_m68k},         {"hppa", make_hppa},               {"s390x", make_s390x},
      {"sh4", make_sh4},           {"alpha", make_alpha}};
  return all;
}

// A family's table, made the first time it is asked for and kept: a check
// reads one family, and compiling every family's patterns (about fifty
// regular expressions each) at the start of every process cost more than
// the check itself. nullptr for a family without a table.
const Isa* table_of(const std::string& family) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const Isa>> made;
  const std::lock_guard lock(mutex);
  if (auto it = made.find(family); it != made.end()) return it->second.get();
  auto maker = makers().find(family);
  if (maker == makers().end()) return nullptr;
  auto isa = std::make_unique<const Isa>(maker->second());
  if (isa->name != family)
    throw std::logic_error("the table made for the family " + family + " names itself " + isa->name);
  return made.emplace(family, std::move(isa)).first->second.get();
}

// The family that a triple's CPU names, where it names one without doubt:
// a CPU field such as sparc64, whose code may be of more than one
// family, needs the target to declare its family.
struct TripleFamily {
  std::regex cpu;
  const char* family;
};

const std::vector<TripleFamily>& triple_families() {
  static const std::vector<TripleFamily> all = {
      {re("sparc"), "sparc"},    {re("i[3-6]86"), "i386"},       {re("x86_64"), "x86_64"},
      {re("powerpc"), "powerpc"}, {re("mips"), "mips"},  {re("mipsel"), "mipsel"},        {re("arm"), "arm"},
      {re("aarch64"), "aarch64"}, {re("riscv64"), "riscv64"}, {re("m68k"), "m68k"},
      {re("hppa(1\\.[01])?"), "hppa"},
      {re("s390x"), "s390x"},
      {re("sh4"), "sh4"},
      {re("alpha"), "alpha"},
      {re("powerpc64"), "powerpc64"}, {re("powerpc64le"), "powerpc64le"},
      {re("mips64"), "mips64"}, {re("mips64el"), "mips64el"}};
  return all;
}

}  // namespace

std::regex never() {
  static const std::regex nothing = re(R"([^\s\S])");
  return nothing;
}

std::string isa_family(const TargetInfo& target) {
  if (!target.isa.empty()) return target.isa;
  const std::string cpu = target.triple.substr(0, target.triple.find('-'));
  const std::string system = target.triple.substr(std::min(cpu.size() + 1, target.triple.size()));
  for (const auto& t : triple_families()) {
    if (!std::regex_match(cpu, t.cpu)) continue;
    // A Windows target runs the same instructions under its own calling convention.
    if (std::string(t.family) == "x86_64" && (system.find("mingw") != std::string::npos ||
                                               system.find("windows") != std::string::npos))
      return "x86_64-windows";
    return t.family;
  }
  return "";
}

std::vector<std::string> isa_families() {
  std::vector<std::string> names;
  for (const auto& [name, maker] : makers()) names.push_back(name);
  return names;
}

const Isa& isa_of_family(const std::string& family) {
  const Isa* isa = table_of(family);
  if (!isa) {
    std::string known;
    for (const auto& name : isa_families()) known += (known.empty() ? "" : ", ") + name;
    throw std::runtime_error("no instruction-set table for the family '" + family + "' (known: " + known + ")");
  }
  return *isa;
}

const Isa& isa_for(const TargetInfo& target) {
  const std::string family = isa_family(target);
  if (family.empty())
    throw std::runtime_error("target " + target.target + ": its triple " + target.triple +
                             " names no instruction-set family the harness knows; declare one as SUITE_ISA in its "
                             "preset, or add the family's table to harness/code/isa_table.cpp");
  return isa_of_family(family);
}

}  // namespace suite
