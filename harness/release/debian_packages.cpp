#include "debian_packages.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "subprocess.h"
#include "text.h"

namespace suite {

namespace {

// The paths dpkg may have recorded a file under: as given, with its links
// followed, and each with /usr merged or not (/lib and /usr/lib are one
// directory on Debian 12, but dpkg knows a file by the path its package
// installed it at).
std::vector<std::string> recorded_paths(const std::filesystem::path& file) {
  std::vector<std::string> paths;
  auto add = [&](const std::string& p) {
    if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    if (p.rfind("/usr/", 0) == 0) {
      std::string merged = p.substr(4);
      if (std::find(paths.begin(), paths.end(), merged) == paths.end()) paths.push_back(merged);
    } else if (std::find(paths.begin(), paths.end(), "/usr" + p) == paths.end()) {
      paths.push_back("/usr" + p);
    }
  };
  add(file.lexically_normal().string());
  std::error_code ec;
  auto real = std::filesystem::canonical(file, ec);
  if (!ec) add(real.string());
  return paths;
}

std::string run_quietly(const std::vector<std::string>& argv) {
  SpawnRequest request;
  request.argv = argv;
  request.timeout = std::chrono::minutes(5);
  request.extra_env = {{"LC_ALL", "C"}};
  return spawn_and_wait(request).stdout_bytes;  // files no package holds make dpkg exit 1: those stay unfound
}

// The licences named in a copyright file's prose, where it has no License:
// fields: the phrase, and the name given for it.
struct LicencePhrase {
  const char* phrase;
  const char* name;
};
const std::vector<LicencePhrase>& licence_phrases() {
  static const std::vector<LicencePhrase> rows = {
      {"GNU Lesser General Public License", "LGPL"},
      {"GNU Library General Public License", "LGPL"},
      {"GNU General Public License", "GPL"},
      {"GCC RUNTIME LIBRARY EXCEPTION", "GCC-runtime-library-exception"},
      {"Mozilla Public License", "MPL"},
      {"MIT License", "MIT"},
      {"BSD", "BSD"},
      {"zlib License", "Zlib"},
      {"public domain", "public-domain"},
  };
  return rows;
}

}  // namespace

std::vector<std::string> licences_in(const std::string& text) {
  std::set<std::string> names;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("License:", 0) != 0) continue;
    std::string name = line.substr(8);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t\r") + 1);
    if (!name.empty()) names.insert(name);
  }
  if (names.empty()) {
    // Prose wraps its lines anywhere: the phrases are looked for with every
    // run of white space read as one space.
    std::string prose;
    for (char c : text) {
      bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
      if (!space) prose += c;
      else if (!prose.empty() && prose.back() != ' ') prose += ' ';
    }
    for (const auto& row : licence_phrases())
      if (prose.find(row.phrase) != std::string::npos) names.insert(row.name);
  }
  return {names.begin(), names.end()};
}

void DebianPackages::look_up(const std::vector<std::filesystem::path>& files) {
  std::map<std::string, std::filesystem::path> asked;  // a recorded path -> the file it stands for
  for (const auto& f : files) {
    if (owner_.count(f)) continue;
    owner_[f] = "";
    for (const auto& p : recorded_paths(f)) asked.emplace(p, f);
  }
  if (asked.empty()) return;
  std::vector<std::string> argv = {"dpkg", "-S"};
  for (const auto& [p, f] : asked) argv.push_back(p);
  std::istringstream out(run_quietly(argv));
  std::set<std::string> new_packages;
  for (std::string line; std::getline(out, line);) {
    // "pkg[:arch][, pkg2...]: /path"; diversions are other lines.
    std::size_t sep = line.find(": /");
    if (sep == std::string::npos || line.rfind("diversion", 0) == 0) continue;
    auto it = asked.find(line.substr(sep + 2));
    if (it == asked.end() || !owner_[it->second].empty()) continue;
    std::string package = line.substr(0, line.find_first_of(",:"));
    owner_[it->second] = package;
    if (!packages_.count(package)) new_packages.insert(package);
  }
  if (new_packages.empty()) return;
  argv = {"dpkg-query", "-W", "-f=${Package}\\t${Version}\\n"};
  argv.insert(argv.end(), new_packages.begin(), new_packages.end());
  std::istringstream versions(run_quietly(argv));
  for (std::string line; std::getline(versions, line);) {
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos || packages_.count(line.substr(0, tab))) continue;
    DebianPackage p;
    p.name = line.substr(0, tab);
    p.version = line.substr(tab + 1);
    p.copyright = std::filesystem::path("/usr/share/doc") / p.name / "copyright";
    if (!std::filesystem::is_regular_file(p.copyright))
      throw std::runtime_error("package " + p.name + " has no copyright file " + p.copyright.string());
    p.licences = licences_in(read_file(p.copyright));
    packages_.emplace(p.name, std::move(p));
  }
}

const DebianPackage& DebianPackages::of(const std::filesystem::path& file) {
  if (!owner_.count(file)) look_up({file});
  const std::string& name = owner_.at(file);
  auto it = packages_.find(name);
  if (name.empty() || it == packages_.end())
    throw std::runtime_error("no Debian package holds " + file.string() + " (dpkg -S)");
  return it->second;
}

}  // namespace suite
