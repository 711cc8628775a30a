/*
 * Works out which files an ELF program loads at run time, pairing each file on this machine with
 * the path the target's programs see. The constructor fixes an ordered list of directories, and
 * that order decides which file wins when several hold the same name. closure starts from the
 * program's interpreter and needed names, has find locate each library, and follows the names
 * needed_of reads from it. Both helpers fill caches shared by every call and take no lock
 * themselves, so closure holds the mutex throughout.
 */
#include "runtime_libraries.h"

#include <set>
#include <stdexcept>

#include "binary_reader.h"
#include "elf_file.h"

namespace suite {

namespace {

// The directories the target's emulator puts first (-E LD_LIBRARY_PATH=...).
std::vector<std::filesystem::path> library_path_of(const TargetInfo& target) {
  std::vector<std::filesystem::path> dirs;
  const std::string key = "LD_LIBRARY_PATH=";
  for (const auto& word : target.emulator) {
    if (word.rfind(key, 0) != 0) continue;
    std::string rest = word.substr(key.size());
    // The last piece has no colon after it, so its end is set to the string's size; `at` then
    // becomes size + 1, which ends the loop.
    for (std::size_t at = 0; at <= rest.size();) {
      std::size_t colon = rest.find(':', at);
      if (colon == std::string::npos) colon = rest.size();
      // Empty pieces are dropped: /a::/b gives /a and /b.
      if (colon > at) dirs.emplace_back(rest.substr(at, colon - at));
      at = colon + 1;
    }
  }
  return dirs;
}

// A natively run ELF target's libraries are the machine's own, in the
// directories its loader searches by default.
bool is_native(const TargetInfo& target) { return target.sysroot.empty() && target.emulator.empty(); }

}  // namespace

bool LibraryRoot::applies(const TargetInfo& target) {
  // A target with an emulator but no sysroot is refused as well: it is not native, and there is no
  // root to search.
  return target.exe_suffix.empty() && (!target.sysroot.empty() || is_native(target));
}

LibraryRoot::LibraryRoot(const TargetInfo& target) {
  if (!applies(target)) throw std::runtime_error("target " + target.target + " loads no ELF libraries");
  root_ = is_native(target) ? std::filesystem::path("/") : std::filesystem::path(target.sysroot).lexically_normal();
  // With the root /srv/root, /srv/root/opt/lib becomes /opt/lib; a directory outside the root
  // keeps its host path.
  auto guest_of = [&](const std::filesystem::path& host) {
    std::filesystem::path normal = host.lexically_normal();
    std::filesystem::path rel = normal.lexically_relative(root_);
    if (!rel.empty() && *rel.begin() != "..") return "/" + rel.generic_string();
    return normal.generic_string();
  };
  for (const auto& d : library_path_of(target)) dirs_.push_back({d, guest_of(d), true});
  // In the order Debian's loader searches them: the architecture's own
  // directories first.
  std::vector<std::string> defaults = {"lib/" + target.triple, "usr/lib/" + target.triple, "lib",
                                       "lib64", "lib32", "usr/lib", "usr/lib64"};
  for (const auto& d : defaults) {
    std::filesystem::path host = root_ / d;
    // Default directories that don't exist are left out here, while those from the library path
    // are kept unchecked and find passes over them if they lack the file.
    if (std::filesystem::is_directory(host)) dirs_.push_back({host, "/" + d, false});
  }
}

std::string LibraryRoot::guest_library_path() const {
  std::string path;
  // The default directories are omitted, since the loader searches them without being told.
  for (const auto& d : dirs_)
    if (d.from_library_path) path += (path.empty() ? "" : ":") + d.guest;
  return path;
}

const RuntimeLibrary& LibraryRoot::find(const std::string& name, const BinaryFacts& program) {
  // One root can hold 32-bit and 64-bit files of the same name, so the name alone would return the
  // wrong one to some programs.
  const std::string key = name + " " + program.machine + " " + std::to_string(program.bits);
  if (auto it = found_.find(key); it != found_.end()) return it->second;
  for (const auto& d : dirs_) {
    std::filesystem::path file = d.host / name;
    if (!std::filesystem::is_regular_file(file)) continue;
    BinaryFacts facts = read_elf_header(file);
    if (facts.machine != program.machine || facts.bits != program.bits) continue;
    // The reference stays valid after later insertions, because a std::map does not move its
    // elements.
    return found_.emplace(key, RuntimeLibrary{name, file, d.guest + "/" + name}).first->second;
  }
  std::string searched;
  for (const auto& d : dirs_) searched += (searched.empty() ? "" : ", ") + d.host.string();
  throw std::runtime_error("no library " + name + " in " + searched);
}

const std::vector<std::string>& LibraryRoot::needed_of(const std::filesystem::path& file) {
  if (auto it = needed_.find(file); it != needed_.end()) return it->second;
  return needed_.emplace(file, read_binary(file, "").needed).first->second;
}

std::vector<RuntimeLibrary> LibraryRoot::closure(const std::vector<std::string>& needed,
                                                 const std::string& interpreter, const BinaryFacts& program) {
  std::lock_guard lock(mutex_);
  std::vector<RuntimeLibrary> out;
  std::set<std::string> seen;
  std::string loader_name;
  // The interpreter is looked up directly under the root and not through dirs_, as the program
  // names it by its full path.
  if (!interpreter.empty()) {
    std::filesystem::path guest(interpreter);
    loader_name = guest.filename().string();
    std::filesystem::path host = root_ / guest.relative_path();
    if (!std::filesystem::is_regular_file(host))
      throw std::runtime_error("no dynamic loader " + interpreter + " under " + root_.string());
    out.push_back({loader_name, host, guest.generic_string()});
    seen.insert(loader_name);
  }
  // A stack filled in reverse, so the first name needed is popped first: for a then b, a and
  // everything it needs are handled before b.
  std::vector<std::string> pending(needed.rbegin(), needed.rend());
  while (!pending.empty()) {
    std::string name = pending.back();
    pending.pop_back();
    // The loader is loaded already: the C library's dependency on it is
    // satisfied by the interpreter.
    if (!seen.insert(name).second) continue;
    // Matched against the program and not the library that asked, so the whole closure has one
    // machine and word size.
    const RuntimeLibrary& lib = find(name, program);
    out.push_back(lib);
    const auto& more = needed_of(lib.file);
    pending.insert(pending.end(), more.rbegin(), more.rend());
  }
  return out;
}

}  // namespace suite
