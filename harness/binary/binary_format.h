// The kind of binary a target runs (format, word size, byte order and machine), and
// the check that a binary handed to `verify` or `run` is of that kind before
// any case runs, so that a binary for another CPU is named as such in one
// line instead of failing every case with "could not start".
//
// The harness keeps no table of targets' formats: a target's format is what
// its staged binaries are, as test/<target>/manifest.json records them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "target_info.h"

namespace suite {

struct BinaryFormat {
  int bits = 0;            // 32 or 64
  bool big_endian = false;
  std::string machine;     // as the manifest and the readers name it, e.g. "SPARC32PLUS", "AMD64"
  std::string format = "elf";  // or "pe"

  bool operator==(const BinaryFormat&) const = default;
  // e.g. "a 32-bit big-endian SPARC (V8+) ELF"
  std::string describe() const;
};

// The format of every binary in the target's staged manifest; nullopt when
// the target has no manifest yet (not built). Throws when the manifest is
// unreadable or lists binaries of more than one format.
std::optional<BinaryFormat> staged_format(const TargetInfo& target);

struct FormatCheck {
  enum class Result { matches, differs, unknown };
  Result result = Result::unknown;
  // differs: the one line that says what the file is instead, e.g.
  // "r/argcase1 is a 32-bit big-endian SPARC (V8+) ELF, not x86_64 (a 64-bit
  // little-endian x86-64 ELF)". unknown: why no check was made.
  std::string message;
};

// Reads the file's own header; throws only when the file cannot be read.
FormatCheck check_format(const std::filesystem::path& binary, const TargetInfo& target);

}  // namespace suite
