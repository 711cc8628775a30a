/*
 * Checks that a binary has the one format shared by the binaries in its target's staged manifest.
 * check_format first gets the expected format from staged_format, then uses the file's first four
 * bytes to choose a reader, and compares a BinaryFormat built from that reader's facts. A mismatch
 * or an unknown target format comes back as a result with a message, while an unreadable file or
 * an inconsistent manifest throws.
 */
#include "binary_format.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "binary_reader.h"
#include "elf_file.h"
#include "manifest.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// How a reader names the CPU behind each of read_elf's machine names; any
// other machine keeps the name read_elf gives it.
std::string cpu_name(const std::string& machine) {
  static const std::map<std::string, std::string> names = {
      {"SPARC", "SPARC"},     {"SPARC32PLUS", "SPARC (V8+)"}, {"SPARCV9", "SPARC V9"},
      {"386", "x86"},         {"X86_64", "x86-64"},           {"PPC", "PowerPC"},
      {"PPC64", "PowerPC64"}, {"MIPS", "MIPS"},               {"ARM", "ARM"},
      {"AARCH64", "AArch64"}, {"RISCV", "RISC-V"},           {"AMD64", "x86-64"}};
  auto it = names.find(machine);
  return it == names.end() ? machine : it->second;
}

// What a file that is not ELF looks like from its first bytes.
std::string describe_other(const std::string& head) {
  if (head.empty()) return "an empty file";
  if (head.starts_with("#!")) return "a script";
  if (head.starts_with("MZ")) return "a DOS or Windows (PE) executable";
  if (head.starts_with("\xCA\xFE\xBA\xBE") || head.starts_with("\xCF\xFA\xED\xFE") ||
      head.starts_with("\xCE\xFA\xED\xFE"))
    return "a Mach-O file";
  return "a file of no executable format known here (not ELF)";
}

}  // namespace

std::string BinaryFormat::describe() const {
  return "a " + std::to_string(bits) + "-bit " + (big_endian ? "big" : "little") + "-endian " + cpu_name(machine) +
         (format == "pe" ? " PE program" : " ELF");
}

std::optional<BinaryFormat> staged_format(const TargetInfo& target) {
  std::optional<Manifest> manifest = Manifest::read(target.stage_dir);
  if (!manifest) return std::nullopt;
  std::optional<BinaryFormat> format;
  try {
    // Each entry is compared with the one before it, so a single pass proves that they all agree.
    for (const auto& b : manifest->binaries()) {
      // Only the format key may be absent, and then counts as "elf"; a missing or mistyped value
      // under the other keys raises a json exception, which the handler below turns into advice to
      // rebuild.
      BinaryFormat f{b.at(manifest_key::bits).get<int>(), b.at(manifest_key::byte_order).get<std::string>() == "big",
                     b.at(manifest_key::machine).get<std::string>(), b.value(manifest_key::format, std::string("elf"))};
      if (format && !(*format == f))
        throw std::runtime_error(manifest->path().string() + " lists binaries of two formats: " + format->describe() +
                                 " and " + f.describe() + " (" + b.at(manifest_key::deliverable).get<std::string>() +
                                 "); rebuild the target: ./suite build");
      format = f;
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(manifest->path().string() + ": " + e.what() + " (rebuild it: ./suite build)");
  }
  // Still empty when the manifest lists no binaries, so check_format reports "unknown" for that
  // just as for a missing manifest.
  return format;
}

FormatCheck check_format(const fs::path& binary, const TargetInfo& target) {
  std::optional<BinaryFormat> expected = staged_format(target);
  if (!expected)
    return {FormatCheck::Result::unknown, "the format of " + target.target + " binaries is not known: " +
                                              Manifest::path_in(target.stage_dir).string() +
                                              " is missing or lists none (./suite build writes it)"};
  std::ifstream in(binary, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + binary.string());
  std::string head(4, '\0');
  in.read(head.data(), 4);
  // A file shorter than four bytes keeps only what was read; an empty file thus gives an empty
  // head, which describe_other names as such.
  head.resize(static_cast<size_t>(in.gcount()));
  const std::string wanted = target.target + " (" + expected->describe() + ")";
  BinaryFacts facts;
  if (head == "\x7f" "ELF") {
    facts = read_elf_header(binary);
  } else if (head.starts_with("MZ") && expected->format == "pe") {
    // An MZ file is read in full only for a PE target; for an ELF target the first bytes already
    // settle the answer, and objdump is not needed.
    facts = read_binary(binary, target.objdump);  // the target's own binutils read its PE files
  } else {
    return {FormatCheck::Result::differs, binary.string() + " is " + describe_other(head) + ", not " + wanted};
  }
  BinaryFormat actual{facts.bits, facts.big_endian, facts.machine, facts.format};
  if (actual == *expected) return {FormatCheck::Result::matches, ""};
  return {FormatCheck::Result::differs, binary.string() + " is " + actual.describe() + ", not " + wanted};
}

}  // namespace suite
