#include "stage.h"

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "atomic_file.h"
#include "binary_reader.h"
#include "dwarf_info.h"
#include "elf_file.h"
#include "manifest.h"
#include "read_cache.h"
#include "sha256.h"
#include "stage_plan.h"
#include "subprocess.h"

namespace suite {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Asked once per compiler, whichever plan staging asks first.
std::string compiler_version(const std::string& compiler) {
  static std::mutex lock;
  static std::map<std::string, std::string> known;
  std::lock_guard hold(lock);
  if (auto it = known.find(compiler); it != known.end()) return it->second;
  std::string version = tool_output({compiler, "--version"});
  return known[compiler] = version.substr(0, version.find('\n'));
}

// Copies only when the bytes differ, whole (write_atomically), so a reader
// never sees half a binary and unchanged binaries keep their time stamps.
void copy_if_changed(const fs::path& from, const fs::path& to) {
  if (fs::exists(to) && fs::file_size(to) == fs::file_size(from) && sha256_file(to) == sha256_file(from)) return;
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in) throw std::runtime_error("cannot read " + from.string());
  write_atomically(to, bytes, fs::status(from).permissions());
}

json symbols_of(const std::vector<fs::path>& objects, const BinaryFacts& binary, const std::string& deliverable,
               const std::string& objdump) {
  // The names the program's own objects define, then their final form in
  // the linked binary. (Some compilers' objects keep their private labels,
  // .L... or on MIPS $..., as symbols; no C name starts so, and the link
  // drops them.)
  std::set<std::string> names;
  for (const auto& object : objects) {
    for (const auto& s : read_binary(object, objdump).defined)
      if (!s.name.starts_with(".L") && !s.name.starts_with("$")) names.insert(s.name);  // see above
  }
  json out = json::array();
  for (const auto& name : names) {
    const BinarySymbol* s = find_symbol(binary, name);
    if (!s) throw std::runtime_error(deliverable + ": " + name + " is defined by the source but missing from the binary");
    json symbol = {{"name", s->name}, {"linkage", s->linkage}, {"kind", s->kind}};
    if (s->size) symbol["size"] = *s->size;  // a PE symbol table records none
    symbol["section"] = s->section;
    symbol["address"] = s->address;
    out.push_back(std::move(symbol));
  }
  return out;
}

// The manifest's entry for one staged binary: how it was built, what its
// file is, and the symbols its own objects define.
json binary_entry(const StagePlan& plan, const PlannedBinary& d, const fs::path& staged_path) {
  const std::string& name = d.deliverable;
  const std::string& objdump = plan.objdump;
  BinaryFacts facts = read_binary(staged_path, objdump);
  fs::path source_path = plan.root / d.source;
  json entry;
  entry[manifest_key::deliverable] = name;
  entry[manifest_key::source] = d.source;
  if (fs::is_regular_file(source_path)) entry[manifest_key::source_sha256] = sha256_file(source_path);
  entry[manifest_key::compiler] = d.compiler;
  entry[manifest_key::compiler_kind] = plan.variant_declaration.value("compiler", "gcc");
  entry[manifest_key::compiler_version] = compiler_version(d.compiler);
  entry[manifest_key::linker] = d.linker;
  entry[manifest_key::compile_flags] = Manifest::recorded_flags(d.compile_flags, plan.root, plan.build_dir);
  entry[manifest_key::link_flags] = Manifest::recorded_flags(d.link_flags, plan.root, plan.build_dir);
  if (facts.format != "elf") entry[manifest_key::format] = facts.format;
  entry[manifest_key::machine] = facts.machine;
  entry[manifest_key::bits] = facts.bits;
  entry[manifest_key::byte_order] = facts.big_endian ? "big" : "little";
  // A stripped variant is the primary binary passed through the strip
  // command; its symbols are listed as the unstripped binary had them.
  const bool stripped_copy = !d.symbols_from.empty();
  if (facts.format == "elf") {
    entry[manifest_key::pie] = facts.pie;
    entry[manifest_key::static_] = facts.is_static;
    entry[manifest_key::stripped] = facts.stripped;
    if (stripped_copy) {
      entry[manifest_key::stripped_with] = d.strip;
      entry[manifest_key::unstripped_sha256] = sha256_file(d.symbols_from);
    }
    if (const DwarfUnit* unit = read_dwarf(staged_path).unit_for(d.source)) entry[manifest_key::dwarf_version] = unit->version;
    else entry[manifest_key::dwarf_version] = nullptr;  // no debug information for the program's source
    entry[manifest_key::needed] = facts.needed;
    entry[manifest_key::imports] = facts.imports;
  } else {
    // PE: the subsystem, whether the image may be loaded at any base, the
    // DLLs with the names taken from each, and the sections.
    entry[manifest_key::subsystem] = facts.subsystem;
    entry[manifest_key::dynamic_base] = facts.pie;
    entry[manifest_key::stripped] = facts.stripped;
    entry[manifest_key::imports] = facts.imports_by_library;
    entry[manifest_key::sections] = facts.sections;
  }
  entry[manifest_key::sha256] = sha256_file(staged_path);
  if (!d.primary.empty())
    entry[manifest_key::same_as_primary] =
        fs::file_size(d.primary) == fs::file_size(staged_path) && sha256_file(d.primary) == entry[manifest_key::sha256];
  entry[manifest_key::size] = fs::file_size(staged_path);  // bytes
  entry[manifest_key::symbols] =
      symbols_of(d.objects, stripped_copy ? read_binary(d.symbols_from, objdump) : facts, name, objdump);
  return entry;
}

}  // namespace

int stage_target(const StagePlan& plan) {
  fs::create_directories(plan.stage_dir);

  // A variant's plan names it and carries its declaration; the primary
  // build's names none.
  json manifest;
  manifest[manifest_key::target] = plan.target;
  if (!plan.variant.empty()) {
    manifest[manifest_key::variant] = plan.variant;
    manifest[manifest_key::variant_declaration] = plan.variant_declaration;
  }
  manifest[manifest_key::triple] = plan.triple;
  manifest[manifest_key::newline] = plan.newline;  // how the target's C library ends a line of text output
  manifest[manifest_key::binaries] = json::array();
  int staged = 0;
  for (const auto& d : plan.binaries) {
    const fs::path staged_path = plan.staged(d);
    copy_if_changed(d.binary, staged_path);
    manifest[manifest_key::binaries].push_back(binary_entry(plan, d, staged_path));
    ++staged;
  }
  Manifest::write(plan.stage_dir, manifest);
  return staged;
}

}  // namespace suite
