/*
 * Turns a suite.json, or the "config" object of a release's index, into a SuiteConfig and answers
 * lookups by name on it. load_config opens and parses the file, then hands the JSON to
 * parse_config, which resolves paths against the file's directory and fills targets, deliverables
 * and variants in that order. Each target's emulator words are rewritten once its sysroot is
 * known, and the variants that targets name are checked last, when the variants are loaded.
 * Failures surface as std::runtime_error.
 */
#include "suite_config.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "path_search.h"
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite {

namespace {

// Works on a vector or a map alike, because name_of picks the name out of each element: targets
// sparc and ppc give "sparc, ppc". No items give "".
std::string known_names(const auto& items, auto name_of) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + name_of(item);
  return out;
}

// `path` as the file gives it: a relative one lies under the file's
// directory; "" stays "" (none).
std::filesystem::path resolved(const std::filesystem::path& base, const std::string& path) {
  // Without this return, joining "" to base would yield the base directory itself, and an unset
  // path would look set.
  if (path.empty()) return {};
  const std::filesystem::path p = path;
  if (!p.is_relative()) return p;
  // Normalising works on the text alone, so the path need not exist and symbolic links are not
  // followed. With base /s/build/host, "../.." becomes "/s/", which the next line trims to "/s".
  const std::filesystem::path full = (base / p).lexically_normal();
  return full.has_filename() ? full : full.parent_path();  // "." is the directory itself, without a trailing '/'

}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a `to` that contains `from` cannot loop. `from`
  // must not be empty.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// The emulator's words as they run: "{sysroot}", and a word that is the
// sysroot as the file gives it (`given`, relative to the file), are the
// target's resolved sysroot; a bare program name is the program of that
// name on PATH (left as it is when there is none, for the runner's check to
// name).
void resolve_emulator(TargetInfo& info, const std::string& given) {
  if (!info.sysroot.empty()) {
    // `given` must match a whole word, while "{sysroot}" is replaced anywhere inside one. With
    // `given` "sysroot/sparc", the word "sysroot/sparc" is replaced but "sysroot/sparc/lib" stays
    // as it is.
    for (auto& word : info.emulator) word = word == given ? info.sysroot : replace_all(word, "{sysroot}", info.sysroot);
    for (auto& [name, value] : info.emulator_env) value = replace_all(value, "{sysroot}", info.sysroot);
  }
  // A word with a '/' is already a path and is not searched for.
  auto on_path = [](std::string& word) {
    if (word.empty() || word.find('/') != std::string::npos) return;
    if (auto found = find_in_path(word)) word = found->string();
  };
  // A target may have no emulator, and front() below needs at least one word.
  if (info.emulator.empty()) return;
  // Compared before on_path rewrites the first word, since a bare name would no longer equal its
  // full path afterwards. When the two differ, the program is looked up separately.
  const bool first_is_program = info.emulator_program == info.emulator.front();
  on_path(info.emulator.front());
  if (first_is_program) info.emulator_program = info.emulator.front();
  else on_path(info.emulator_program);
}

}  // namespace

// The reference points into `targets`, so it lasts only until that vector or the config changes.
const TargetInfo& SuiteConfig::target(const std::string& name) const {
  for (const auto& t : targets)
    if (t.target == name) return t;
  throw std::runtime_error("no target named '" + name + "' (the targets: " +
                           known_names(targets, [](const TargetInfo& t) { return t.target; }) + ")");
}

const Deliverable& SuiteConfig::deliverable(const std::string& name) const {
  if (auto it = deliverables.find(name); it != deliverables.end()) return it->second;
  throw std::runtime_error("no deliverable named '" + name + "' (the deliverables: " +
                           known_names(deliverables, [](const auto& kv) { return kv.first; }) + ")");
}

const Variant& SuiteConfig::variant(const std::string& name) const {
  if (auto it = variants.find(name); it != variants.end()) return it->second;
  throw std::runtime_error("no build variant named '" + name + "' (the variants: " +
                           known_names(variants, [](const auto& kv) { return kv.first; }) + ")");
}

std::vector<std::string> SuiteConfig::target_names() const {
  std::vector<std::string> names;
  for (const auto& t : targets) names.push_back(t.target);
  return names;
}

std::filesystem::path default_config_path(const std::filesystem::path& root) {
  return root / "build" / "host" / "suite.json";
}

SuiteConfig load_config(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + " is missing: run ./suite build (the host configure writes it)");
  try {
    const auto j = nlohmann::json::parse(in);
    // A release's index holds the configuration under "config".
    return parse_config(j.contains("config") ? j.at("config") : j, file);
  } catch (const nlohmann::json::exception& e) {
    // Catches JSON errors from the parse itself. parse_config has already turned its own into
    // std::runtime_error, which passes through here, so the file name is not prefixed twice.
    throw std::runtime_error(file.string() + ": " + e.what() + " (rebuild it: cmake --preset host)");
  }
}

SuiteConfig parse_config(const nlohmann::json& j, const std::filesystem::path& file) {
  // Made absolute first, so the resolved paths do not depend on a later change of working
  // directory.
  const std::filesystem::path base = std::filesystem::absolute(file).parent_path();
  try {
    SuiteConfig config;
    config.file = file;
    // Keys read with at() are required and throw when absent; those read with value() are optional
    // and fall back to the default given.
    config.root = resolved(base, j.at("root").get<std::string>());
    config.cases_dir = resolved(base, j.value("cases_dir", std::string()));
    config.results_dir = resolved(base, j.at("results_dir").get<std::string>());
    config.read_cache = resolved(base, j.value("read_cache", std::string()));
    for (const auto& t : j.at("targets")) {
      TargetInfo info;
      info.target = t.at("target").get<std::string>();
      info.triple = t.at("triple").get<std::string>();
      info.isa = t.value("isa", std::string());
      info.emulator = t.at("emulator").get<std::vector<std::string>>();
      info.emulator_program = t.value("emulator_program", info.emulator.empty() ? std::string() : info.emulator.front());
      // Kept as written, because resolve_emulator compares the emulator's words with this spelling
      // and not with the resolved path.
      const std::string given_sysroot = t.at("sysroot").get<std::string>();
      info.sysroot = resolved(base, given_sysroot).string();
      info.nm = t.at("nm").get<std::string>();
      info.objdump = t.at("objdump").get<std::string>();
      info.stage_dir = resolved(base, t.at("stage_dir").get<std::string>());
      info.build_dir = resolved(base, t.at("build_dir").get<std::string>());
      info.newline = t.at("newline").get<std::string>();
      info.missing = t.at("missing").get<std::string>();
      info.packages = t.at("packages").get<std::vector<std::string>>();
      info.variants = t.at("variants").get<std::vector<std::string>>();
      info.exe_suffix = t.at("exe_suffix").get<std::string>();
      info.emulator_env = t.at("emulator_env").get<std::map<std::string, std::string>>();
      info.loader_env = t.at("loader_env").get<std::map<std::string, std::string>>();
      info.max_command_line = t.at("max_command_line").get<std::size_t>();
      info.runtime_libraries = t.at("runtime_libraries").get<std::vector<std::string>>();
      info.session = t.at("session").get<std::vector<std::string>>();
      info.emulator_processes = t.at("emulator_processes").get<std::vector<std::string>>();
      info.full_run_labels = t.at("full_run_labels").get<std::vector<std::string>>();
      info.full_build_variants = t.at("full_run_variants").get<std::vector<std::string>>();
      info.not_run = t.value("not_run", std::string());
      // An absent key leaves not_run empty, so a key that is present must hold more than blanks to
      // be told apart from it.
      if (t.contains("not_run") && info.not_run.find_first_not_of(" \t\n") == std::string::npos)
        throw std::runtime_error("target " + info.target + " is declared not run with no reason (SUITE_NOT_RUN)");
      // Needs the sysroot, emulator words, program and emulator_env filled in above.
      resolve_emulator(info, given_sysroot);
      config.targets.push_back(std::move(info));
    }
    for (const auto& d : j.at("deliverables")) {
      Deliverable del;
      del.name = d.at("name").get<std::string>();
      del.stem = d.at("stem").get<std::string>();
      del.source = d.at("source").get<std::string>();
      del.targets = d.at("targets").get<std::vector<std::string>>();
      del.skip_reason = d.at("skip_reason").get<std::string>();
      del.not_on = d.at("not_on").get<std::map<std::string, std::string>>();
      del.build = d.at("build");
      // The map's key is copied before the value is moved from. For a repeated name the first
      // entry stays.
      config.deliverables.emplace(del.name, std::move(del));
    }
    config.variant_keys = j.value("variant_keys", std::vector<std::string>{});
    for (const auto& v : j.at("variants")) {
      Variant variant = parse_variant(v);
      config.variants.emplace(variant.name, std::move(variant));
    }
    // Called only for its exception, which lists the known variants.
    for (const auto& t : config.targets)
      for (const auto& v : t.variants) config.variant(v);  // a target names only declared variants
    return config;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what() + " (rebuild it: cmake --preset host)");
  }
}

}  // namespace suite
