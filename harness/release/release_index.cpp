#include "release_index.h"

#include <set>
#include <stdexcept>

#include "binary_licences.h"
#include "manifest.h"
#include "truth_file.h"

namespace suite {

namespace {

std::string bare(const std::string& program) { return std::filesystem::path(program).filename().string(); }

// A path of the build machine, relative to the checkout's root where it lies
// under it, so that the release holds none.
std::string relative_to(const std::string& path, const std::filesystem::path& root) {
  std::filesystem::path rel = std::filesystem::path(path).lexically_relative(root);
  if (path.empty() || rel.empty() || *rel.begin() == "..") return path;
  return rel.generic_string();
}

}  // namespace

bool is_record_file(const std::string& file_name) {
  return file_name == kManifestFile || file_name == kLicencesFile || !truth_file_deliverable(file_name).empty();
}

BuildCount count_build(const std::filesystem::path& stage_dir, const std::string& exe_suffix,
                       const std::map<std::string, std::string>& staged_apart) {
  Manifest manifest = require_manifest(stage_dir);
  BuildCount count;
  std::set<std::string> listed;
  for (const auto& entry : manifest.binaries()) {
    std::string file = entry.at(manifest_key::deliverable).get<std::string>() + exe_suffix;
    listed.insert(file);
    if (!std::filesystem::is_regular_file(stage_dir / file))
      throw std::runtime_error((stage_dir / file).string() + " is listed in " + manifest.path().string() +
                               " but missing: rebuild (./suite build)");
    count.binaries += 1;
    count.bytes += std::filesystem::file_size(stage_dir / file);
  }
  for (const auto& e : std::filesystem::directory_iterator(stage_dir)) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file() || is_record_file(name) || listed.count(name)) continue;
    if (auto it = staged_apart.find(name); it != staged_apart.end()) {
      count.left_out.insert(*it);
      continue;
    }
    throw std::runtime_error(e.path().string() + " is not listed in " + manifest.path().string() +
                             ": a binary the manifest does not know (remove it, or rebuild)");
  }
  return count;
}

std::string build_kind(const SuiteConfig& config) {
  for (const auto& t : config.targets)
    if (!t.full_build_variants.empty()) return "quick";
  return "full";
}

namespace {

// The emulator's words of a target whose declared words are `declared`
// (see release_emulator), with the release's sysroot and library path.
std::vector<std::string> emulator_words(const std::vector<std::string>& declared, const std::string& program,
                                        const std::string& sysroot, const std::string& library_path,
                                        bool with_root) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < declared.size(); ++i) {
    const std::string& w = declared[i];
    if (w == "-L" && i + 1 < declared.size()) {  // the build machine's C library root
      ++i;
      continue;
    }
    if (w == "-E" && i + 1 < declared.size() && declared[i + 1].rfind("LD_LIBRARY_PATH=", 0) == 0) {
      ++i;
      continue;
    }
    words.push_back(w.starts_with("/") ? bare(w) : w);
  }
  if (words.empty()) return words;
  std::size_t after_program = 1;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == bare(program)) after_program = i + 1;
  std::vector<std::string> added;
  if (with_root && !sysroot.empty()) added = {"-L", sysroot};
  if (!library_path.empty()) {
    added.push_back("-E");
    added.push_back("LD_LIBRARY_PATH=" + library_path);
  }
  words.insert(words.begin() + static_cast<std::ptrdiff_t>(after_program), added.begin(), added.end());
  return words;
}

// One target of the configuration as the release's checker reads it: every
// path relative to the release, the emulator by its bare name. A target the
// release does not hold (`released` null) keeps its name and words, for the
// case tables that name it, with no sysroot and no binaries.
nlohmann::json config_target(nlohmann::json c, const ReleasedTarget* released, const std::filesystem::path& root) {
  const std::string name = c.at("target").get<std::string>();
  const std::string sysroot = released ? released->sysroot : "";
  const std::string library_path = released ? released->library_path : "";
  const std::string program = c.value("emulator_program", std::string());
  c["stage_dir"] = "targets/" + name;
  c["build_dir"] = "";
  c["sysroot"] = sysroot;
  c["emulator"] = emulator_words(c.at("emulator").get<std::vector<std::string>>(), program, sysroot, library_path, true);
  if (!program.empty()) c["emulator_program"] = bare(program);
  // What a runner given the sysroot gets (the loader's search path): the
  // release's sysroot as the program sees it, as in the emulator's words.
  c["loader_env"] = nlohmann::json::object();
  if (!library_path.empty()) c["loader_env"]["LD_LIBRARY_PATH"] = library_path;
  for (auto& [key, value] : c["emulator_env"].items())
    if (key == "WINEPREFIX") value = std::string(kResultsDir) + "/wineprefix";
  for (auto& w : c["session"]) w = relative_to(w.get<std::string>(), root);
  return c;
}

}  // namespace

std::vector<std::string> release_emulator(const ReleasedTarget& t, bool with_root) {
  return emulator_words(t.target->emulator, t.target->emulator_program, t.sysroot, t.library_path, with_root);
}

nlohmann::json release_index(const ReleaseIdentity& id, const std::string& kind,
                             const std::vector<ReleasedTarget>& targets, const nlohmann::json& suite_json) {
  const std::filesystem::path root = suite_json.at("root").get<std::string>();
  nlohmann::json index = {{"name", id.name}, {"version", id.version}, {"commit", id.commit},
                          {"date", id.date}, {"build", kind}};
  nlohmann::json listed = nlohmann::json::object();
  nlohmann::json config = suite_json;
  config["root"] = ".";
  config["results_dir"] = kResultsDir;
  config["cases_dir"] = "cases";  // test/cases of the checkout, at the release's root
  config.erase("read_cache");
  nlohmann::json config_targets = nlohmann::json::array();
  for (const auto& rt : targets) {
    const TargetInfo& t = *rt.target;
    nlohmann::json entry = {{"emulator", release_emulator(rt, false)}};
    if (!rt.sysroot.empty()) entry["sysroot"] = rt.sysroot;
    if (!t.not_run.empty()) entry["not_run"] = t.not_run;
    if (t.exe_suffix == ".exe")
      entry["needs"] = "wine (Debian's wine64; setarch from util-linux): a Windows program does not run on a bare "
                       "machine, nor under qemu-user";
    nlohmann::json builds = nlohmann::json::object();
    nlohmann::json left_out = nlohmann::json::object();
    for (const auto& [name, count] : rt.builds) {
      builds[name] = {{"binaries", count.binaries}, {"bytes", count.bytes}};
      for (const auto& [file, why] : count.left_out)
        left_out[(name.empty() ? "" : name + "/") + file] = "staged apart from the manifest: " + why;
    }
    if (!left_out.empty()) entry["left_out"] = std::move(left_out);
    entry["builds"] = std::move(builds);
    listed[t.target] = std::move(entry);
  }
  for (const auto& ct : suite_json.at("targets")) {
    const ReleasedTarget* released = nullptr;
    for (const auto& rt : targets)
      if (rt.target->target == ct.at("target")) released = &rt;
    config_targets.push_back(config_target(ct, released, root));
  }
  config["targets"] = std::move(config_targets);
  index["targets"] = std::move(listed);
  index["config"] = std::move(config);
  return index;
}

nlohmann::json narrowed_index(const nlohmann::json& index, const std::string& target) {
  nlohmann::json one = index;
  one["targets"] = {{target, index.at("targets").at(target)}};
  // The configuration keeps every target: the case tables name targets
  // (where a case does not apply, say) that this archive does not hold.
  return one;
}

}  // namespace suite
