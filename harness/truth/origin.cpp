#include "origin.h"

#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "read_cache.h"
#include "subprocess.h"
#include "truth_file.h"

namespace suite {
namespace {

// The file the driver would link for `name`, or "" when it has none (the
// driver then prints the name back unchanged).
std::string driver_file(const std::string& driver, const std::string& option) {
  std::string out = tool_output({driver, option});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return std::filesystem::path(out).is_absolute() && std::filesystem::exists(out) ? out : "";
}

struct DriverFiles {
  std::set<std::string> start, compiler, cxx_runtime;
};

// Read once per driver, whichever binary asks first; truth files are
// written on several threads at once.
const DriverFiles& files_of(const std::string& driver, const std::string& objdump) {
  static std::mutex lock;
  static std::map<std::string, DriverFiles> known;
  std::lock_guard hold(lock);
  if (auto it = known.find(driver); it != known.end()) return it->second;
  DriverFiles files;
  auto names = [&](const std::string& option, std::set<std::string>& into) {
    if (auto path = driver_file(driver, option); !path.empty()) into.merge(defined_names(objdump, {path}));
  };
  for (const char* f : {"crt1.o", "Scrt1.o", "rcrt1.o", "crti.o", "crtn.o", "crtbegin.o", "crtbeginS.o", "crtbeginT.o",
                        "crtend.o", "crtendS.o", "crt2.o", "dllcrt2.o"})
    names(std::string("-print-file-name=") + f, files.start);
  for (const char* option : {"-print-libgcc-file-name", "-print-file-name=libgcc_eh.a"}) names(option, files.compiler);
  for (const char* option : {"-print-file-name=libstdc++.a", "-print-file-name=libsupc++.a"})
    names(option, files.cxx_runtime);
  return known[driver] = std::move(files);
}

}  // namespace

std::string clone_base(const std::string& name) {
  // GCC's suffixes for a function's cold part and its specialised copies,
  // one or more of them after the name: neither a C name nor a mangled one
  // has a dot, so the name is what comes before the first.
  static const RE2 clone(R"(([^.]+)(?:\.(?:cold|part|isra|constprop)(?:\.\d+)?)+)");
  std::string base;
  return RE2::FullMatch(name, clone, &base) ? base : name;
}

bool in_cxx_runtime_namespace(const std::string& name) {
  // The Itanium C++ ABI's mangling: _Z, then a thunk's or transaction
  // clone's prefix where there is one (Th/Tv and their offsets, GTt), a
  // local entity's enclosing function (Z), a nested name (N with its
  // qualifiers), then the outermost scope: std (St, or one of the
  // abbreviations Sa, Sb, Ss, Si, So, Sd, all of them std's classes), or
  // the library's own __gnu_cxx and __cxxabiv1 as source names.
  static const RE2 runtime(
      R"(_Z(?:T[hv](?:n?\d+_){1,2}|GTt)?Z?(?:N[rVK]*[RO]?)?(?:St|S[abiosd]|9__gnu_cxx|10__cxxabiv1).*)");
  return RE2::FullMatch(clone_base(name), runtime);
}

std::vector<DefinedSymbol> defined_symbols(const std::string& objdump, const std::filesystem::path& file) {
  // ELF: "00000000 g     F .text\t00000024 __udivdi3" (the seven flag
  // columns: binding, weak, constructor, warning, indirect, debugging or
  // file, function or object); COFF: "[  4](sec  1)(fl 0x00)(ty   20)(scl   2)
  // (nx 0) 0x0000000000000000 mainCRTStartup" (type 20: a function; storage
  // class 2: external).
  static const RE2 elf_line(R"([0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+ (?:\S+ )?(\S+))");
  static const RE2 coff_line(R"(\[\s*\d+\]\(sec\s+(-?\d+)\)\(fl [^)]*\)\(ty\s+([0-9a-f]+)\)\(scl\s+(\d+)\).* 0x[0-9a-f]+ (\S+))");
  std::vector<DefinedSymbol> out;
  std::istringstream in(file_tool_output({objdump, "-t", file.string()}, file));
  for (std::string line; std::getline(in, line);) {
    std::string flags, section, name, type;
    int coff_section = 0, storage = 0;
    if (RE2::FullMatch(line, elf_line, &flags, &section, &name)) {
      if (section == "*UND*" || name.starts_with(".") || name.starts_with("$") || flags[5] != ' ') continue;
      out.push_back({name, (flags[0] == 'g' || flags[0] == 'u') && flags[1] != 'w', flags[6] == 'F'});
    } else if (RE2::FullMatch(line, coff_line, &coff_section, &type, &storage, &name)) {
      if (coff_section <= 0 || name.starts_with(".")) continue;
      out.push_back({name, storage == 2, type == "20"});
    }
  }
  return out;
}

std::set<std::string> defined_names(const std::string& objdump, const std::vector<std::filesystem::path>& files) {
  std::set<std::string> names;
  for (const auto& f : files)
    for (auto& s : defined_symbols(objdump, f)) names.insert(std::move(s.name));
  return names;
}

OriginRule::OriginRule(std::set<std::string> own, const std::string& driver, const std::string& objdump)
    : own_(std::move(own)) {
  const DriverFiles& files = files_of(driver, objdump);
  start_ = files.start;
  compiler_ = files.compiler;
  cxx_runtime_ = files.cxx_runtime;
}

std::string OriginRule::origin(const std::vector<std::string>& names) const {
  // A part or copy of a function is looked up as itself and as each
  // function it came from (f.constprop.0.cold: f.constprop.0, then f).
  std::vector<std::string> bases, candidates;
  for (const auto& n : names) {
    const std::string base = clone_base(n);
    bases.push_back(base);
    candidates.push_back(n);
    for (size_t dot = n.rfind('.'); base != n && dot != std::string::npos && dot >= base.size(); dot = n.rfind('.', dot - 1)) {
      candidates.push_back(n.substr(0, dot));
      if (dot == 0) break;
    }
  }
  auto any_in = [&](const std::set<std::string>& set) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const std::string& c) { return set.count(c) > 0; });
  };
  for (const auto& b : bases)
    if (in_cxx_runtime_namespace(b)) return origin::cxxruntime;
  if (any_in(own_)) return origin::source;
  if (any_in(start_)) return origin::startfiles;
  if (any_in(compiler_)) return origin::compiler;
  if (any_in(cxx_runtime_)) return origin::cxxruntime;
  return origin::libc;
}

}  // namespace suite
