// A build variant that a user declares in a file of their own, outside the
// tree (`./suite build --variant-file FILE`), to try their compiler on the
// corpus. The file takes the keys of test/variants/<name>.json, named as it
// is (clang16.json declares the variant clang16), plus two of its own:
//   "command": the compiler: a name found on the PATH or a path. "{triple}"
//              in it becomes each target's triple ("{triple}-gcc-11"); or an
//              object giving one per target ({"aarch64": "/opt/x/bin/gcc"}).
//              "compiler" says what kind of driver it is, as for the tree's
//              variants: "clang" is given the target's clang flags
//              (--target=<triple> and what the toolchain file adds), "gcc"
//              is a driver for the target itself, which also links.
//   "targets": the targets it is built for, or "all" (those with variants).
// Its binaries are staged at test/<target>/<name>/, like a tree variant's;
// nothing of the tree's own builds or tests changes.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "suite_config.h"
#include "variant.h"

namespace suite {

struct UserVariant {
  std::filesystem::path file;
  // Named after the file; its declaration is the file without "command"
  // and "targets", in the tree's own format.
  Variant variant;
  std::vector<std::string> targets;              // in the suite's order
  std::map<std::string, std::string> compilers;  // by target: the compiler's path, as found
};

// The absolute path of the executable file that `command` names (with a
// '/', the path itself; otherwise found on the PATH by find_in_path), or ""
// when there is none.
using ProgramFinder = std::function<std::string(const std::string& command)>;
std::string find_program(const std::string& command);

// Reads and checks a user's variant file against the suite. Throws,
// beginning with the file's path, when it cannot be built: not JSON, an
// unknown key, a name that a tree variant, a deliverable or the primary
// build already has, an unknown target or one that cannot take it, or a
// compiler that is not found.
UserVariant read_user_variant(const std::filesystem::path& file, const SuiteConfig& config,
                              const ProgramFinder& find = find_program);

}  // namespace suite
