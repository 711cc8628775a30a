/*
 * Works out which third-party files went into each binary or are loaded by it, and names the
 * Debian package behind each. linked_runtime asks the compiler where its files are, parts_of
 * chooses among them by the manifest entry and adds the loaded libraries, and licences_document
 * looks up the package of every part through its host_file.
 */
#include "binary_licences.h"

#include <filesystem>

#include "manifest.h"
#include "subprocess.h"

namespace suite {

namespace {

std::filesystem::path ask_compiler(const std::string& compiler, const std::string& option) {
  // The answer ends in a line break, which would otherwise become part of the path.
  std::string out = tool_output({compiler, option});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// For a file it cannot find, -print-file-name gives back the bare name, so host_file is then no
// full path.
BinaryPart part(const char* what, const std::string& compiler, const std::string& file) {
  std::filesystem::path host = file == "libgcc.a" ? ask_compiler(compiler, "-print-libgcc-file-name")
                                                  : ask_compiler(compiler, "-print-file-name=" + file);
  return {what, "linked", file, host};
}

// The roles of loaded libraries, by the start of their names; the first
// row that matches names it.
struct LibraryRole {
  const char* prefix;
  const char* role;
};
const std::vector<LibraryRole>& library_roles() {
  // The dots in "libc." and "libm." matter: without them libcairo.so.2 and libmount.so.1 would
  // match too.
  static const std::vector<LibraryRole> rows = {
      {"ld", "C library (dynamic loader)"},
      {"libc.", "C library"},
      {"libm.", "C library (maths)"},
      {"libgcc_s", "compiler runtime"},
      {"libstdc++", "C++ library"},
      {"libwinpthread", "Windows runtime (winpthreads)"},
  };
  return rows;
}

}  // namespace

std::string role_of_library(const std::string& name) {
  for (const auto& row : library_roles())
    if (name.rfind(row.prefix, 0) == 0) return row.role;
  // Whatever no row matches lands here, libX11.so.6 for one, so a library with another role needs
  // a row of its own.
  return "the dialog program's drawing libraries";
}

LinkedRuntime linked_runtime(const std::string& compiler, bool windows) {
  LinkedRuntime r;
  // if_static and if_cxx stay empty for Windows, so parts_of adds nothing to `always` for a static
  // program there.
  if (windows) {
    r.always = {part("Windows runtime (mingw-w64 CRT)", compiler, "crt2.o"),
                part("Windows runtime (mingw-w64 CRT)", compiler, "libmingwex.a"),
                part("compiler runtime", compiler, "libgcc.a")};
    return r;
  }
  r.always = {part("C library (start files)", compiler, "crt1.o"), part("compiler runtime", compiler, "libgcc.a")};
  r.if_static = {part("C library", compiler, "libc.a"), part("compiler runtime", compiler, "libgcc_eh.a")};
  r.if_cxx = {part("C++ library", compiler, "libstdc++.a")};
  return r;
}

std::vector<BinaryPart> parts_of(const nlohmann::json& entry, const LinkedRuntime& runtime,
                                 const std::vector<RuntimeLibrary>& loaded) {
  std::vector<BinaryPart> parts = runtime.always;
  // A missing key counts as not static. The linker's name tells C++ from C: g++ ends in "++", gcc
  // does not. A dynamic C++ binary gets its C++ library from `loaded` instead.
  if (entry.value(manifest_key::static_, false)) {
    parts.insert(parts.end(), runtime.if_static.begin(), runtime.if_static.end());
    if (entry.value(manifest_key::linker, std::string()).ends_with("++"))
      parts.insert(parts.end(), runtime.if_cxx.begin(), runtime.if_cxx.end());
  }
  for (const auto& lib : loaded) parts.push_back({role_of_library(lib.name), "loaded", lib.name, lib.file});
  return parts;
}

std::string copyright_in_release(const DebianPackage& package) { return "licences/" + package.name + "/copyright"; }

nlohmann::json licences_document(const std::map<std::string, std::vector<BinaryPart>>& parts_by_binary,
                                 DebianPackages& packages) {
  nlohmann::json doc;
  doc["project"] = {{"what", "the project's own code (the sample's source and the dialog program's platform layer)"},
                    {"licence", "MIT"},
                    {"file", "LICENSE"}};
  // Made objects at once, so that no binaries gives {} and not null.
  nlohmann::json used = nlohmann::json::object();
  nlohmann::json binaries = nlohmann::json::object();
  for (const auto& [binary, parts] : parts_by_binary) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : parts) {
      // Throws when no package holds the file, so a part without a known licence stops the whole
      // document.
      const DebianPackage& package = packages.of(p.host_file);
      list.push_back({{"what", p.what}, {"how", p.how}, {"file", p.file}, {"package", package.name}});
      // Parts from one package write the same entry again, leaving it listed once.
      used[package.name] = {{"version", package.version},
                            {"licences", package.licences},
                            {"copyright", copyright_in_release(package)}};
    }
    binaries[binary] = std::move(list);
  }
  doc["packages"] = std::move(used);
  doc["binaries"] = std::move(binaries);
  return doc;
}

}  // namespace suite
