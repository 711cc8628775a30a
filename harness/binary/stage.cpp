#include "stage.h"

#include <fstream>
#include <map>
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
#include "subprocess.h"

namespace suite {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string compiler_version(const std::string& compiler) {
  static std::map<std::string, std::string> known;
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

json symbols_of(const json& objects, const BinaryFacts& binary, const std::string& deliverable,
               const std::string& objdump) {
  // The names the program's own objects define, then their final form in
  // the linked binary. (Some compilers' objects keep their private labels,
  // .L... or on MIPS $..., as symbols; no C name starts so, and the link
  // drops them.)
  std::set<std::string> names;
  for (const auto& object : objects) {
    for (const auto& s : read_binary(object.get<std::string>(), objdump).defined)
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
json binary_entry(const json& d, const fs::path& root, const fs::path& build_dir, const fs::path& staged_path,
                  const json& declaration, const std::string& objdump) {
  const std::string name = d.at("deliverable");
  BinaryFacts facts = read_binary(staged_path, objdump);
  std::string source = d.at("source");
  fs::path source_path = root / source;
  json entry;
  entry["deliverable"] = name;
  entry["source"] = source;
  if (fs::is_regular_file(source_path)) entry["source_sha256"] = sha256_file(source_path);
  entry["compiler"] = d.at("compiler");
  entry["compiler_kind"] = declaration.value("compiler", "gcc");
  entry["compiler_version"] = compiler_version(d.at("compiler"));
  entry["linker"] = d.value("linker", d.at("compiler").get<std::string>());
  entry["compile_flags"] = Manifest::recorded_flags(d.at("compile_flags"), root, build_dir);
  entry["link_flags"] = Manifest::recorded_flags(d.at("link_flags"), root, build_dir);
  if (facts.format != "elf") entry["format"] = facts.format;
  entry["machine"] = facts.machine;
  entry["bits"] = facts.bits;
  entry["byte_order"] = facts.big_endian ? "big" : "little";
  // A stripped variant is the primary binary passed through the strip
  // command; its symbols are listed as the unstripped binary had them.
  std::string symbols_from = d.value("symbols_from", "");
  if (facts.format == "elf") {
    entry["pie"] = facts.pie;
    entry["static"] = facts.is_static;
    entry["stripped"] = facts.stripped;
    if (!symbols_from.empty()) {
      entry["stripped_with"] = d.at("strip");
      entry["unstripped_sha256"] = sha256_file(symbols_from);
    }
    if (const DwarfUnit* unit = read_dwarf(staged_path).unit_for(source)) entry["dwarf_version"] = unit->version;
    else entry["dwarf_version"] = nullptr;  // no debug information for the program's source
    entry["needed"] = facts.needed;
    entry["imports"] = facts.imports;
  } else {
    // PE: the subsystem, whether the image may be loaded at any base, the
    // DLLs with the names taken from each, and the sections.
    entry["subsystem"] = facts.subsystem;
    entry["dynamic_base"] = facts.pie;
    entry["stripped"] = facts.stripped;
    entry["imports"] = facts.imports_by_library;
    entry["sections"] = facts.sections;
  }
  entry["sha256"] = sha256_file(staged_path);
  entry["size"] = fs::file_size(staged_path);  // bytes
  entry["symbols"] = symbols_of(d.at("objects"), symbols_from.empty() ? facts : read_binary(symbols_from, objdump),
                                name, objdump);
  return entry;
}

}  // namespace

int stage_target(const fs::path& plan_path) {
  std::ifstream in(plan_path);
  if (!in) throw std::runtime_error("cannot read " + plan_path.string());
  json plan = json::parse(in);
  use_read_cache(plan.value("read_cache", std::string()));
  fs::path root = plan.at("root").get<std::string>();
  fs::path stage_dir = plan.at("stage_dir").get<std::string>();
  fs::path build_dir = plan.at("build_dir").get<std::string>();
  fs::create_directories(stage_dir);

  // A variant's plan names it and carries its declaration; the primary
  // build's names none.
  std::string variant = plan.value("variant", "");
  json declaration = plan.value("variant_declaration", json::object());
  json manifest;
  manifest["target"] = plan.at("target");
  if (!variant.empty()) {
    manifest["variant"] = variant;
    manifest["variant_declaration"] = declaration;
  }
  manifest["triple"] = plan.at("triple");
  manifest["newline"] = plan.at("newline");  // how the target's C library ends a line of text output
  manifest["binaries"] = json::array();
  const std::string exe_suffix = plan.value("exe_suffix", "");
  const std::string objdump = plan.value("objdump", "objdump");
  int staged = 0;
  for (const auto& d : plan.at("deliverables")) {
    std::string name = d.at("deliverable");
    fs::path binary = d.at("binary").get<std::string>();
    fs::path staged_path = stage_dir / (name + exe_suffix);
    copy_if_changed(binary, staged_path);
    manifest["binaries"].push_back(binary_entry(d, root, build_dir, staged_path, declaration, objdump));
    ++staged;
  }
  Manifest::write(stage_dir, manifest);
  return staged;
}

}  // namespace suite
