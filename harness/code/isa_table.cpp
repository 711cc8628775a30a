#include "isa_table.h"

#include "isa/families.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace suite {
namespace {

// How to make each family's table, by the family's name (code/isa/<file>.cpp).
using Maker = Isa (*)();
const std::map<std::string, Maker>& makers() {
  static const std::map<std::string, Maker> all = {
      {"i386", make_i386}, {"x86_64", make_x86_64}, {"x86_64-windows", make_x86_64_windows},  // x86.cpp
      {"sparc", make_sparc}, {"sparc64", make_sparc64},  // sparc.cpp
      {"powerpc", make_powerpc}, {"powerpc64", make_powerpc64}, {"powerpc64le", make_powerpc64le},  // powerpc.cpp
      {"mips", make_mips}, {"mipsel", make_mipsel}, {"mips64", make_mips64}, {"mips64el", make_mips64el},  // mips.cpp
      {"arm", make_arm}, {"aarch64", make_aarch64},  // arm.cpp
      {"riscv64", make_riscv64},  // riscv.cpp
      {"m68k", make_m68k},  // m68k.cpp
      {"hppa", make_hppa},  // hppa.cpp
      {"s390x", make_s390x},  // s390x.cpp
      {"sh4", make_sh4},  // sh4.cpp
      {"alpha", make_alpha},  // alpha.cpp
  };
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
      {.cpu = re("sparc"), .family = "sparc"},
      {.cpu = re("i[3-6]86"), .family = "i386"},
      {.cpu = re("x86_64"), .family = "x86_64"},
      {.cpu = re("powerpc"), .family = "powerpc"},
      {.cpu = re("mips"), .family = "mips"},
      {.cpu = re("mipsel"), .family = "mipsel"},
      {.cpu = re("arm"), .family = "arm"},
      {.cpu = re("aarch64"), .family = "aarch64"},
      {.cpu = re("riscv64"), .family = "riscv64"},
      {.cpu = re("m68k"), .family = "m68k"},
      {.cpu = re("hppa(1\\.[01])?"), .family = "hppa"},
      {.cpu = re("s390x"), .family = "s390x"},
      {.cpu = re("sh4"), .family = "sh4"},
      {.cpu = re("alpha"), .family = "alpha"},
      {.cpu = re("powerpc64"), .family = "powerpc64"},
      {.cpu = re("powerpc64le"), .family = "powerpc64le"},
      {.cpu = re("mips64"), .family = "mips64"},
      {.cpu = re("mips64el"), .family = "mips64el"}};
  return all;
}

}  // namespace

std::regex never() {
  static const std::regex nothing = re(R"([^\s\S])");
  return nothing;
}

std::string isa_family(const TargetInfo& target) {
  // A declared family wins over the triple and is returned unchecked; isa_of_family rejects an
  // unknown one.
  if (!target.isa.empty()) return target.isa;
  const std::string cpu = target.triple.substr(0, target.triple.find('-'));
  // substr throws when its start lies past the end. For a triple without a dash, such as "x86_64",
  // the start would be 7 in a string of 6, so it is clamped and the system is empty.
  const std::string system = target.triple.substr(std::min(cpu.size() + 1, target.triple.size()));
  for (const auto& t : triple_families()) {
    if (!std::regex_match(cpu, t.cpu)) continue;
    // A Windows target runs the same instructions under its own calling convention.
    if (std::string(t.family) == "x86_64" && (system.find("mingw") != std::string::npos ||
                                               system.find("windows") != std::string::npos))
      return "x86_64-windows";
    return t.family;
  }
  // Empty means undecided; isa_for turns it into an error that says how to declare a family.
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
                             "preset, or add the family's table (harness/code/isa/, and its row in "
                             "harness/code/isa_table.cpp's makers())");
  return isa_of_family(family);
}

}  // namespace suite
