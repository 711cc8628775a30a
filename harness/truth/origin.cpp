#include "origin.h"

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "read_cache.h"
#include "subprocess.h"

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
  std::set<std::string> start, compiler;
};

const DriverFiles& files_of(const std::string& driver, const std::string& objdump) {
  static std::map<std::string, DriverFiles> known;
  if (auto it = known.find(driver); it != known.end()) return it->second;
  DriverFiles files;
  for (const char* f : {"crt1.o", "Scrt1.o", "rcrt1.o", "crti.o", "crtn.o", "crtbegin.o", "crtbeginS.o", "crtbeginT.o",
                        "crtend.o", "crtendS.o", "crt2.o", "dllcrt2.o"})
    if (auto path = driver_file(driver, std::string("-print-file-name=") + f); !path.empty())
      files.start.merge(defined_names(objdump, path));
  for (const std::string option : {"-print-libgcc-file-name", "-print-file-name=libgcc_eh.a"})
    if (auto path = driver_file(driver, option); !path.empty()) files.compiler.merge(defined_names(objdump, path));
  return known[driver] = std::move(files);
}

}  // namespace

std::set<std::string> defined_names(const std::string& objdump, const std::string& file) {
  // ELF: "00000000 g     F .text\t00000024 __udivdi3";
  // COFF: "[  4](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x0000000000000000 mainCRTStartup".
  static const std::regex elf_line(R"(^[0-9a-f]+ .{7} (\S+)\t[0-9a-f]+ (?:\S+ )?(\S+)$)");
  static const std::regex coff_line(R"(^\[\s*\d+\]\(sec\s+(-?\d+)\).*\) 0x[0-9a-f]+ (\S+)$)");
  std::set<std::string> out;
  std::istringstream in(file_tool_output({objdump, "-t", file}, file));
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, elf_line)) {
      if (m[1] != "*UND*" && !m[2].str().starts_with(".")) out.insert(m[2]);
    } else if (std::regex_match(line, m, coff_line)) {
      if (std::stoi(m[1].str()) > 0 && !m[2].str().starts_with(".")) out.insert(m[2]);
    }
  }
  return out;
}

OriginRule::OriginRule(std::set<std::string> own, const std::string& driver, const std::string& objdump)
    : own_(std::move(own)) {
  const DriverFiles& files = files_of(driver, objdump);
  start_ = files.start;
  compiler_ = files.compiler;
}

std::string OriginRule::origin(const std::vector<std::string>& names) const {
  auto any_in = [&](const std::set<std::string>& set) {
    for (const auto& n : names)
      if (set.count(n)) return true;
    return false;
  };
  if (any_in(own_)) return "source";
  if (any_in(start_)) return "startfiles";
  if (any_in(compiler_)) return "compiler";
  return "libc";
}

}  // namespace suite
