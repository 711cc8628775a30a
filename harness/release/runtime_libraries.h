// The run-time libraries a target's dynamically linked binaries load: each
// binary's dynamic loader (its interpreter) and its needed libraries,
// transitively, found where the target's loader finds them under its
// emulator: the directories its emulator's LD_LIBRARY_PATH names, then the
// C library root's (the target's sysroot; the machine's own for a natively
// run target).
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "binary_facts.h"
#include "target_info.h"

namespace suite {

struct RuntimeLibrary {
  std::string name;                 // as a binary needs it (libc.so.6), or the loader's file name
  std::filesystem::path file;       // where it is on this machine, as found (links not followed)
  std::string guest_path;           // where the target's programs see it (/lib/libc.so.6)
};

class LibraryRoot {
 public:
  // Throws when the target has no C library root to search (win64).
  explicit LibraryRoot(const TargetInfo& target);

  // Every library a binary with `needed` and `interpreter` loads, by guest
  // path, each once; throws naming the library that no directory holds.
  // As the loader does, a directory's file of another machine or word size
  // than `program`'s (a 32-bit libc.so.6 in lib32) is passed over.
  std::vector<RuntimeLibrary> closure(const std::vector<std::string>& needed, const std::string& interpreter,
                                      const BinaryFacts& program);

  // The directories searched, as the target's programs see them, for the
  // LD_LIBRARY_PATH of a release's emulator ("" when the target sets none).
  std::string guest_library_path() const;

  // Whether the target's programs can load libraries at all (an ELF target
  // with a C library root).
  static bool applies(const TargetInfo& target);

 private:
  struct Dir {
    std::filesystem::path host;
    std::string guest;
    bool from_library_path;
  };
  const RuntimeLibrary& find(const std::string& name, const BinaryFacts& program);
  const std::vector<std::string>& needed_of(const std::filesystem::path& file);
  std::filesystem::path root_;
  std::vector<Dir> dirs_;
  std::map<std::string, RuntimeLibrary> found_;  // by name, machine and word size
  std::map<std::filesystem::path, std::vector<std::string>> needed_;
  std::mutex mutex_;
};

}  // namespace suite
