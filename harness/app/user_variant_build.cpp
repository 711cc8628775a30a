/*
 * Builds one user variant on each of its targets and reports which declared shapes its compiler
 * made. The variant's declaration is first written into a work directory under build/user, where
 * each target's CMake configure is pointed at it. A target whose configure or build fails is set
 * aside and the others go on. The built targets are then read back through their staged manifests,
 * and each binary's shapes go to standard output and into one JSON report. Only a failed build
 * changes the exit status, not a shape.
 */
#include "user_variant_build.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "check.h"
#include "job_count.h"
#include "labels.h"
#include "manifest.h"
#include "subprocess.h"
#include "suite_config.h"
#include "user_variant.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs a step of the build with its output passed through; returns why it
// failed, or "".
std::string run_step(const std::vector<std::string>& argv, bool show_output) {
  // Output is either shown as it comes or captured for the failure message, so it is not lost in
  // either case.
  SpawnRequest request;
  request.argv = argv;
  request.capture = !show_output;
  request.timeout = std::chrono::hours(2);
  SpawnResult result = spawn_and_wait(request);
  // Both conditions are needed: a step that ended some other way than by exiting has not
  // succeeded, whatever its status field holds.
  if (result.ending == SpawnResult::Ending::exited && result.exit_status == 0) return "";
  // Joined with single spaces and without quoting, so the line is for reading: a word that holds a
  // space can't be told from two words.
  std::string command;
  for (const auto& word : argv) command += (command.empty() ? "" : " ") + word;
  return describe_ending(result) + (result.start_error.empty() ? "" : ": " + result.start_error) + "\n  " + command +
         (show_output ? "" : "\n" + result.stdout_bytes + result.stderr_bytes);
}

// The shapes of one staged binary: made, not made (with what was found
// instead) and not checked (with why), as one line and as JSON.
json shape_report(std::ostream& out, const CheckRequest& request, int& made, int& not_made, int& unchecked) {
  // All three arrays are there from the start, so a binary with no declared shapes still has every
  // key in the report. The counters are only added to, never reset, which lets the caller total
  // them over a target's binaries.
  json entry = {{"made", json::array()}, {"not_made", json::array()}, {"not_checked", json::array()}};
  std::string text;
  const std::vector<ShapeResult> shapes = check_declared_shapes(request);
  for (const auto& r : shapes) {
    switch (r.verdict.status) {
      case ShapeVerdict::Status::holds:
        entry["made"].push_back(r.shape);
        ++made;
        break;
      case ShapeVerdict::Status::fails:
        entry["not_made"].push_back({{"shape", r.shape}, {"found", r.verdict.detail}});
        ++not_made;
        break;
      // A narrowed verdict counts as neither made nor failed, and its detail is kept as the
      // reason.
      case ShapeVerdict::Status::narrowed:
        entry["not_checked"].push_back({{"shape", r.shape}, {"reason", r.verdict.detail}});
        ++unchecked;
        break;
    }
  }
  out << "shapes  " << request.label() << ": ";
  if (shapes.empty()) {
    out << "none declared\n";
    return entry;
  }
  // The total includes the shapes not checked: 3 made, 1 not made and 1 narrowed print "made 3 of
  // 5".
  out << "made " << entry["made"].size() << " of " << shapes.size();
  for (const auto& s : entry["made"]) out << "\n          made:         " << s.get<std::string>();
  for (const auto& s : entry["not_made"])
    out << "\n          NOT made:     " << s["shape"].get<std::string>() << " (" << s["found"].get<std::string>() << ")";
  for (const auto& s : entry["not_checked"])
    out << "\n          not checked:  " << s["shape"].get<std::string>() << " (" << s["reason"].get<std::string>() << ")";
  out << "\n";
  return entry;
}

}  // namespace

int build_user_variant(const fs::path& config_file, const fs::path& variant_file, unsigned jobs) {
  // Both files are read before anything is created or built, so an error in either throws with no
  // work directory made.
  const SuiteConfig config = load_config(config_file);
  const UserVariant user = read_user_variant(variant_file, config);
  const std::string& name = user.variant.name;
  const fs::path work = config.root / "build" / "user" / name;
  fs::create_directories(work);
  // Its declaration in the tree's format, which the target's build reads as
  // it reads test/variants.
  const fs::path declaration = work / (name + ".json");
  // The stream is a temporary that closes at the end of this statement, so the declaration is
  // complete on disk before cmake is started.
  std::ofstream(declaration) << user.variant.declaration.dump(2) << "\n";
  // Resolved once, before the loop, because cmake is handed the number itself and a 0 must not
  // reach its -j.
  jobs = job_count(jobs);

  std::vector<std::string> built, failed;
  for (const auto& target : user.targets) {
    const fs::path build_dir = work / target;
    // Flushed by std::endl, so that this heading comes out ahead of what the build writes to the
    // same output.
    std::cout << "==> " << name << " on " << target << ": building with " << user.compilers.at(target) << " in "
              << build_dir.string() << std::endl;
    // The configure step is quiet unless it fails, while the build step below shows its output as
    // it runs.
    std::string why = run_step({"cmake", "-S", config.root.string(), "--preset", target, "-B", build_dir.string(),
                                "-DSUITE_USER_VARIANT=" + declaration.string(),
                                "-DSUITE_USER_COMPILER=" + user.compilers.at(target)},
                               false);
    // Runs only after a good configure; otherwise `why` keeps the configure's error for the
    // message below.
    if (why.empty()) why = run_step({"cmake", "--build", build_dir.string(), "-j", std::to_string(jobs)}, true);
    if (!why.empty()) {
      std::cout << "FAIL    " << name << " on " << target << ": the build failed: " << why << "\n";
      failed.push_back(target);
      continue;
    }
    built.push_back(target);
  }

  // The shape report of every binary staged, target by target.
  json report = json::object();
  // Held back until every target is done, so that the summaries stand together after the longer
  // shape lines.
  std::ostringstream summaries;
  // A target that failed to build is not visited here: it gets no entry in the report, and a
  // manifest left by an earlier build isn't read for it.
  for (const auto& target_name : built) {
    const TargetInfo& target = config.target(target_name);
    const fs::path stage = target.stage_dir_of(name);
    const Manifest manifest = require_manifest(stage);
    int made = 0, not_made = 0, unchecked = 0, binaries = 0;
    for (const auto& entry : manifest.binaries()) {
      const Deliverable& deliverable = config.deliverable(entry.at(manifest_key::deliverable).get<std::string>());
      const CheckRequest request{config, target, deliverable, &user.variant,
                                 target.staged_binary(deliverable.name, name), true, 0, {}, {}};
      report[target_name][deliverable.name] = shape_report(std::cout, request, made, not_made, unchecked);
      ++binaries;
    }
    // Labels a and b, for instance, give " --skip-label a --skip-label b", which the printed
    // verify command carries so that those cases are left out.
    std::string skip;
    for (const auto& label : user.variant.labels_left_out(target_name)) skip += " --skip-label " + label;
    summaries << name << " on " << target_name << ": " << binaries << " binaries staged in " << stage.string()
              << " (manifest.json beside them); of " << made + not_made + unchecked
              << " declared shapes the compiler made " << made << ", did not make " << not_made << ", "
              << unchecked << " not checked\n"
              << "    verify its cases: ./suite verify " << target_name << " " << stage.string() << skip << "\n";
  }
  const fs::path report_file = work / "shapes.json";
  // Written even when some targets failed; if all of them did, it holds an empty object.
  std::ofstream(report_file) << report.dump(2) << "\n";
  std::cout << summaries.str() << "shape report: " << report_file.string()
            << " (a report: a shape the compiler did not make fails nothing)\n";
  if (!failed.empty()) {
    std::string list;
    for (const auto& t : failed) list += (list.empty() ? "" : ", ") + t;
    std::cout << name << ": the build failed on " << list << " (see above)\n";
    return 1;
  }
  return 0;
}

// "file" has no leading dash, so CLI11 takes it as a positional word.
void add_build_variant_options(CLI::App& sub, BuildVariantArgs& args) {
  sub.add_option("file", args.variant_file, "the variant's declaration (its name is the file's)")->required();
  sub.add_option("-j,--jobs", args.jobs, "compilers run at once (0: one per core)");
}

int run_build_variant(const fs::path& config_file, const BuildVariantArgs& args) {
  return build_user_variant(config_file, args.variant_file, args.jobs);
}

}  // namespace suite
