// The Debian packages that files of this machine belong to: which package
// holds a file (dpkg -S), its version (dpkg-query -W) and its licences, read
// from its own copyright file (/usr/share/doc/<package>/copyright). Looked
// up in batches, one dpkg call for many files, and kept.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace suite {

struct DebianPackage {
  std::string name;      // without an architecture (libcairo2)
  std::string version;   // 1.16.0-7
  std::vector<std::string> licences;  // the copyright file's License: names, or the licences it names in prose
  std::filesystem::path copyright;    // /usr/share/doc/<name>/copyright
};

class DebianPackages {
 public:
  // Looks up the packages of `files` at once (those not looked up yet).
  void look_up(const std::vector<std::filesystem::path>& files);
  // The package holding `file` (looked up first when it was not); throws
  // naming the file when no package holds it.
  const DebianPackage& of(const std::filesystem::path& file);
  // Every package found so far, by name.
  const std::map<std::string, DebianPackage>& packages() const { return packages_; }

 private:
  std::map<std::filesystem::path, std::string> owner_;  // file -> package name ("" when none)
  std::map<std::string, DebianPackage> packages_;
};

// The licence names a copyright file gives: its License: fields (the
// machine-readable format), else the licences its prose names.
std::vector<std::string> licences_in(const std::string& copyright_text);

}  // namespace suite
