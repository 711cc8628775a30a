#include "release_writer.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

#include "archive.h"
#include "atomic_file.h"
#include "binary_licences.h"
#include "binary_reader.h"
#include "checksums.h"
#include "debian_packages.h"
#include "job_count.h"
#include "manifest.h"
#include "parallel_for.h"
#include "relink.h"
#include "release_identity.h"
#include "release_index.h"
#include "release_readme.h"
#include "runtime_libraries.h"
#include "stage_plan.h"
#include "suite_config.h"
#include "text.h"

namespace fs = std::filesystem;

namespace suite {

namespace {

// The files of test/ every release holds as committed.
const std::vector<std::string>& shared_test_files() {
  static const std::vector<std::string> rows = {"cases", "builds", "variants", "levels.json", "source"};
  return rows;
}

// The checker programs and where the host build leaves them; each is
// copied when it is there.
struct CheckerProgram {
  const char* name;   // in the release
  const char* built;  // from the checkout's root
};
const std::vector<CheckerProgram>& checker_programs() {
  static const std::vector<CheckerProgram> rows = {
      {"check", "build/host/harness/checker/release-check"},
      {"check.aarch64", "build/host-aarch64/harness/checker/release-check"},
  };
  return rows;
}

void copy_tree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void copy_file_to(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The files of one build's stage directory (its variants' directories are
// builds of their own).
void copy_build(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

std::string mebibytes(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// The build names of a target: "" (the primary) and its staged variants.
std::vector<std::string> builds_of(const TargetInfo& t) {
  std::vector<std::string> builds = {""};
  builds.insert(builds.end(), t.variants.begin(), t.variants.end());
  return builds;
}

// The target's own gcc, which the runtime linked into its binaries is asked
// of: the compiler of its primary build's first gcc-built binary.
std::string gcc_of(const Manifest& primary) {
  for (const auto& e : primary.binaries())
    if (e.value(manifest_key::compiler_kind, std::string()) == "gcc") return e.at(manifest_key::compiler);
  throw std::runtime_error(primary.path().string() + " lists no binary built with gcc");
}

struct TargetWork {
  ReleasedTarget released;
  std::set<std::string> packages;  // whose copyright files it needs
  std::uintmax_t sysroot_bytes = 0;
};

// One target into the release directory: its builds counted and copied,
// each with its licences.json, its run-time libraries, its relink kits.
TargetWork release_target(const SuiteConfig& config, const TargetInfo& t, const fs::path& dir, DebianPackages& packages, std::ostream& out) {
  TargetWork work;
  work.released.target = &t;
  const fs::path target_dir = dir / "targets" / t.target;
  // A deliverable the target does not build as the others (its not_on
  // says why) may still be staged there by its own build, with no manifest
  // entry or truth file: it is left out, and named.
  std::map<std::string, std::string> staged_apart;
  for (const auto& [name, d] : config.deliverables)
    if (auto it = d.not_on.find(t.target); it != d.not_on.end()) staged_apart[name + t.exe_suffix] = it->second;
  for (const auto& b : builds_of(t)) {
    BuildCount& count = work.released.builds[b] = count_build(t.stage_dir_of(b), t.exe_suffix, staged_apart);
    copy_build(t.stage_dir_of(b), target_dir / b);
    for (const auto& [file, why] : count.left_out) {
      fs::remove(target_dir / b / file);
      out << "release: " << t.target << ": left out " << (t.stage_dir_of(b) / file).string() << ": " << why << std::endl;
    }
  }

  const Manifest primary = require_manifest(t.stage_dir);
  const LinkedRuntime runtime = linked_runtime(gcc_of(primary), t.exe_suffix == ".exe");
  std::optional<LibraryRoot> libraries;
  if (LibraryRoot::applies(t)) libraries.emplace(t);

  std::map<std::string, RuntimeLibrary> shipped;  // by guest path
  for (const auto& b : builds_of(t)) {
    const fs::path stage = t.stage_dir_of(b);
    const Manifest manifest = require_manifest(stage);
    const auto& entries = manifest.binaries();
    std::vector<std::vector<BinaryPart>> parts(entries.size());
    std::mutex lock;
    parallel_for(entries.size(), job_count(), [&](std::size_t i) {
      const auto& e = entries[i];
      std::vector<RuntimeLibrary> loaded;
      if (libraries && !e.value(manifest_key::static_, false)) {
        fs::path file = stage / (e.at(manifest_key::deliverable).get<std::string>() + t.exe_suffix);
        const BinaryFacts facts = read_binary(file, t.objdump);
        loaded = libraries->closure(e.at(manifest_key::needed).get<std::vector<std::string>>(), facts.interpreter,
                                    facts);
      }
      std::lock_guard g(lock);
      for (const auto& lib : loaded) shipped.emplace(lib.guest_path, lib);
      parts[i] = parts_of(e, runtime, loaded);
    });
    std::vector<fs::path> files;
    std::map<std::string, std::vector<BinaryPart>> by_binary;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (const auto& p : parts[i]) files.push_back(p.host_file);
      by_binary[entries[i].at(manifest_key::deliverable).get<std::string>() + t.exe_suffix] = parts[i];
    }
    packages.look_up(files);
    nlohmann::json doc = licences_document(by_binary, packages);
    for (const auto& [name, _] : doc.at("packages").items()) work.packages.insert(name);
    write_atomically(target_dir / (b.empty() ? "" : b) / kLicencesFile, doc.dump(2) + "\n");

    // The static builds: what relinking them takes.
    bool any_static = false;
    for (const auto& e : entries) any_static |= e.value(manifest_key::static_, false);
    if (!any_static) continue;
    const StagePlan plan = read_stage_plan(stage_plan_path(t.build_dir, b));
    for (const auto& e : entries) {
      if (!e.value(manifest_key::static_, false)) continue;
      const std::string d = e.at(manifest_key::deliverable);
      const PlannedBinary* planned = plan.find(d);
      if (!planned) throw std::runtime_error(plan.file.string() + " has no entry for " + d);
      write_relink_kit(dir / "relink" / t.target / (b.empty() ? "primary" : b) / d, e, *planned);
    }
  }
  if (libraries && !shipped.empty()) {
    work.released.sysroot = "sysroot/" + t.target;
    work.released.library_path = libraries->guest_library_path();
    for (const auto& [guest, lib] : shipped) {
      fs::path to = dir / work.released.sysroot / fs::path(guest).relative_path();
      copy_file_to(lib.file, to);
      work.sysroot_bytes += fs::file_size(to);
    }
  }
  out << "release: " << t.target << ": " << work.released.builds.size() << " builds";
  std::size_t binaries = 0;
  std::uintmax_t bytes = 0;
  for (const auto& [_, c] : work.released.builds) binaries += c.binaries, bytes += c.bytes;
  out << ", " << binaries << " binaries, " << mebibytes(bytes);
  if (!shipped.empty()) out << "; sysroot " << shipped.size() << " files, " << mebibytes(work.sysroot_bytes);
  out << std::endl;
  return work;
}

// Whether the release file `rel` goes in `target`'s archive: the shared
// files, and of the per-target trees only that target's, of the copyright
// files those of the packages its binaries contain or load.
bool in_target_archive(const std::string& rel, const std::string& target, const std::set<std::string>& packages) {
  const std::size_t slash = rel.find('/');
  const std::string top = rel.substr(0, slash);
  const std::string second = slash == std::string::npos ? "" : rel.substr(slash + 1, rel.find('/', slash + 1) - slash - 1);
  if (top == "targets" || top == "sysroot") return second == target;
  if (top == "relink") return second == target || second == "README.md";
  if (top == "licences") return packages.count(second) > 0;
  return true;
}

// Links (or copies) `from` as `to`, for an archive's tree.
void place(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

WrittenRelease write_release(const fs::path& config_file, const ReleaseRequest& request, std::ostream& out) {
  const SuiteConfig config = load_config(config_file);
  const nlohmann::json suite_json = nlohmann::json::parse(read_file(config_file));
  const ReleaseIdentity id = read_identity(config.root);
  const std::string kind = build_kind(config);

  std::vector<const TargetInfo*> chosen;
  for (const auto& name : request.targets) chosen.push_back(&config.target(name));
  if (request.targets.empty())
    for (const auto& t : config.targets)
      if (t.missing.empty() && fs::exists(Manifest::path_in(t.stage_dir))) chosen.push_back(&t);
  if (chosen.empty()) throw std::runtime_error("nothing is staged: run ./suite build");

  WrittenRelease written{id.name, request.out / id.name, {}};
  const fs::path& dir = written.dir;
  out << "release: " << id.name << " (commit " << id.commit << ", " << id.date << ") from a " << kind
      << " build's staged tree (" << (kind == "quick" ? "./suite build" : "./suite build --all") << "), "
      << chosen.size() << " targets, into " << dir.string() << std::endl;
  if (id.uncommitted)
    out << "release: note: the checkout has changes that commit " << id.commit.substr(0, 7)
        << " does not hold; the release is named after the commit all the same" << std::endl;
  fs::remove_all(dir);
  fs::create_directories(dir);

  copy_file_to(config.root / "LICENSE", dir / "LICENSE");
  for (const auto& f : shared_test_files()) copy_tree(config.root / "test" / f, dir / f);
  std::vector<std::string> checkers;
  for (const auto& c : checker_programs()) {
    if (!fs::is_regular_file(config.root / c.built)) {
      out << "release: no " << c.built << " (the checker, " << c.name << "): left out" << std::endl;
      continue;
    }
    copy_file_to(config.root / c.built, dir / c.name);
    checkers.push_back(c.name);
  }
  for (const auto* t : chosen)
    for (const auto& w : t->session) {
      fs::path rel = fs::path(w).lexically_relative(config.root);
      if (!rel.empty() && *rel.begin() != "..") copy_file_to(w, dir / rel);
    }

  DebianPackages packages;
  std::vector<ReleasedTarget> released;
  std::map<std::string, std::set<std::string>> packages_of;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    out << "release: [" << i + 1 << "/" << chosen.size() << "] " << chosen[i]->target << std::endl;
    TargetWork work = release_target(config, *chosen[i], dir, packages, out);
    released.push_back(work.released);
    packages_of[chosen[i]->target] = work.packages;
  }
  for (const auto& [name, p] : packages.packages()) copy_file_to(p.copyright, dir / copyright_in_release(p));
  if (fs::exists(dir / "relink")) write_atomically(dir / "relink" / "README.md", relink_readme());

  const nlohmann::json index = release_index(id, kind, released, suite_json);
  write_atomically(dir / "README.md", release_readme(index, checkers));
  write_atomically(dir / kIndexFile, index.dump(2) + "\n");
  write_atomically(dir / kChecksumsFile, checksums_text(dir));
  const auto all_files = files_under(dir);
  std::uintmax_t all_bytes = 0;
  for (const auto& [_, p] : all_files) all_bytes += fs::file_size(p);
  out << "release: " << dir.string() << ": " << all_files.size() << " files, " << mebibytes(all_bytes) << std::endl;

  // The archives: one per target (the shared files and that target's own)
  // and one of the whole. Each target's tree is made of links to the
  // release directory's files, all of them before any archive is read
  // (a new link changes a file's status, which tar takes for a change).
  const fs::path work_dir = request.out / ("." + id.name + ".archives");
  fs::remove_all(work_dir);
  std::vector<std::string> names;
  for (const auto& rt : released) names.push_back(rt.target->target);
  for (const auto& t : names) {
    const fs::path tree = work_dir / t / id.name;
    for (const auto& [rel, path] : all_files)
      if (in_target_archive(rel, t, packages_of.at(t)) && rel != kIndexFile && rel != kChecksumsFile &&
          rel != "README.md")
        place(path, tree / rel);
  }
  parallel_for(names.size(), job_count(), [&](std::size_t i) {
    const fs::path tree = work_dir / names[i] / id.name;
    nlohmann::json one = narrowed_index(index, names[i]);
    write_atomically(tree / "README.md", release_readme(one, checkers));
    write_atomically(tree / kIndexFile, one.dump(2) + "\n");
    write_atomically(tree / kChecksumsFile, checksums_text(tree));
  });
  out << "release: writing " << names.size() + 1 << " archives (one per target, " << id.name
      << "-all.tar.gz of the whole) ..." << std::endl;
  written.archives.resize(names.size() + 1);
  std::mutex print;
  parallel_for(names.size() + 1, std::min(6u, job_count()), [&](std::size_t i) {
    // The whole release first: it is the longest.
    const bool whole = i == 0;
    const std::string t = whole ? "" : names[i - 1];
    fs::path archive = request.out / (id.name + "-" + (whole ? std::string("all") : t) + ".tar.gz");
    write_archive(whole ? request.out : work_dir / t, id.name, archive, id.commit_time);
    std::lock_guard g(print);
    out << "release: wrote " << archive.filename().string() << " (" << mebibytes(fs::file_size(archive)) << ")"
        << std::endl;
    written.archives[i] = archive;
  });
  fs::remove_all(work_dir);
  return written;
}

}  // namespace suite
