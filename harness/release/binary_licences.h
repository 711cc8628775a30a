// What one staged binary contains and loads, and under which licence: the
// project's own code (MIT), the code linked into it (the C library's start
// files, the compiler's runtime, and for a static build the C library
// itself; mingw-w64's CRT for a Windows program) and the libraries it loads
// (its needed libraries, transitively, and its dynamic loader). Each third
// party's part is named with its Debian package, found through the file the
// build used.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "debian_packages.h"
#include "runtime_libraries.h"

namespace suite {

struct BinaryPart {
  std::string what;   // "C library", "compiler runtime", "C++ library", ...
  std::string how;    // "linked" (its code is in the binary) or "loaded" (at run time)
  std::string file;   // the library or object as the build named it (libc.so.6, libgcc.a)
  std::filesystem::path host_file;  // where the build found it
};

// The third-party files linked into every binary of a target, found by
// asking its compiler (-print-file-name, -print-libgcc-file-name).
struct LinkedRuntime {
  std::vector<BinaryPart> always;     // in every binary
  std::vector<BinaryPart> if_static;  // in a statically linked one besides
  std::vector<BinaryPart> if_cxx;     // in a statically linked C++ one besides
};
LinkedRuntime linked_runtime(const std::string& compiler, bool windows);

// The role a loaded library plays, by its name.
std::string role_of_library(const std::string& name);

// The parts of one binary: `entry` is its manifest entry, `loaded` what it
// loads (empty for a static one).
std::vector<BinaryPart> parts_of(const nlohmann::json& entry, const LinkedRuntime& runtime,
                                 const std::vector<RuntimeLibrary>& loaded);

// The file of one build directory that names what its binaries contain.
inline constexpr char kLicencesFile[] = "licences.json";

// licences.json of one build directory: the project's licence, every
// package named with its version, licences and copyright file in the
// release, and each binary's parts.
nlohmann::json licences_document(const std::map<std::string, std::vector<BinaryPart>>& parts_by_binary,
                                 DebianPackages& packages);

// Where a package's copyright file goes in the release.
std::string copyright_in_release(const DebianPackage& package);

}  // namespace suite
