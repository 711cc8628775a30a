#include "verify_dir.h"

#include "truth_file.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "binary_format.h"
#include "binary_view.h"
#include "isa_table.h"
#include "exit_status.h"
#include "job_count.h"
#include "parallel_for.h"
#include "manifest.h"

namespace suite {
namespace fs = std::filesystem;

// A target declares the ending of its programs' names (".exe" on win64).
std::string program_extension(const TargetInfo& target) { return target.exe_suffix; }

DirectoryScan scan_directory(const SuiteConfig& config, const TargetInfo& info, const fs::path& dir) {
  const std::string& target = info.target;
  if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a directory");
  const std::string ext = program_extension(info);
  std::vector<fs::directory_entry> entries(fs::directory_iterator(dir), fs::directory_iterator{});
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });

  DirectoryScan scan;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      scan.ignored.push_back({name, "a directory (only the files directly in " + dir.string() + " are verified)"});
      continue;
    }
    if (!entry.is_regular_file()) {
      scan.ignored.push_back({name, "not a regular file"});
      continue;
    }
    // A deliverable's ground truth, staged beside it, is the suite's own
    // companion of the binary, not a stray file: passed over silently.
    if (config.deliverables.contains(truth_file_deliverable(name))) continue;
    std::string deliverable = name;
    if (!ext.empty()) {
      if (!name.ends_with(ext) || name.size() == ext.size()) {
        bool bare = config.deliverables.contains(name);
        scan.ignored.push_back({name, bare ? "a deliverable's name without " + ext + ", which " + target +
                                                 " programs carry"
                                           : "not the name of a deliverable"});
        continue;
      }
      deliverable.resize(name.size() - ext.size());
    }
    if (!config.deliverables.contains(deliverable)) {
      scan.ignored.push_back({name, "not the name of a deliverable"});
      continue;
    }
    // A deliverable staged for a target whose case table it cannot meet
    // there (win64's dialog program, which its own tests check) is passed
    // over with the reason its declaration gives, as the test run skips it.
    if (auto why = config.deliverable(deliverable).not_built_on(target); !why.empty()) {
      scan.ignored.push_back({name, "its cases are not run on " + target + ": " + why});
      continue;
    }
    scan.binaries.push_back({deliverable, entry.path()});
  }
  // A staged variant's directory (a user's too) holds the deliverables its
  // manifest lists: a program of several files has no variants.
  std::optional<std::set<std::string>> staged;
  if (auto manifest = Manifest::read(dir); manifest && !manifest->variant().empty()) {
    staged.emplace();
    for (const auto& b : manifest->binaries()) staged->insert(b.at(manifest_key::deliverable).get<std::string>());
  }
  for (const auto& [name, d] : config.deliverables) {
    if (!d.not_built_on(target).empty() || (staged && !staged->contains(name))) continue;
    bool found = std::any_of(scan.binaries.begin(), scan.binaries.end(),
                             [&](const DirectoryScan::Found& f) { return f.deliverable == name; });
    if (!found) scan.missing.push_back(name);
  }
  return scan;
}

DirectoryScan scan_staged(const SuiteConfig& config, const TargetInfo& target, const std::string& variant) {
  std::vector<std::string> builds{""};
  if (variant == "all") {
    builds.insert(builds.end(), target.variants.begin(), target.variants.end());
  } else if (!variant.empty()) {
    config.variant(variant);  // an unknown name is refused with the known ones
    if (std::find(target.variants.begin(), target.variants.end(), variant) == target.variants.end())
      throw UsageError(target.target + " has no build variant " + variant);
    builds = {variant};
  }
  DirectoryScan scan;
  for (const auto& build : builds) {
    const Manifest manifest = require_manifest(target.stage_dir_of(build));
    const Variant* built = build.empty() ? nullptr : &config.variant(build);
    for (const auto& entry : manifest.binaries()) {
      const std::string name = entry.at(manifest_key::deliverable).get<std::string>();
      const std::string label = build.empty() ? name : build + "/" + name;
      const auto known = config.deliverables.find(name);
      if (known == config.deliverables.end()) {
        scan.ignored.push_back({label, "staged, but not a deliverable of this suite's declarations"});
      } else if (auto why = known->second.not_built_on(target.target); !why.empty()) {
        scan.ignored.push_back({label, "its cases do not apply on " + target.target + ": " + why});
      } else if (fs::path binary = target.staged_binary(name, build); !fs::is_regular_file(binary)) {
        scan.missing.push_back(label);
      } else {
        scan.binaries.push_back({name, binary, built});
      }
    }
  }
  return scan;
}

namespace {

// Each verdict and its spelling, the one table of both.
constexpr std::pair<BinaryVerdict::Result, const char*> kResultNames[] = {
    {BinaryVerdict::Result::pass, "pass"}, {BinaryVerdict::Result::fail, "fail"}, {BinaryVerdict::Result::error, "error"}};

}  // namespace

const char* result_name(BinaryVerdict::Result r) {
  for (const auto& [result, name] : kResultNames)
    if (result == r) return name;
  return "?";
}

std::optional<BinaryVerdict::Result> parse_result_name(std::string_view name) {
  for (const auto& [result, spelling] : kResultNames)
    if (spelling == name) return result;
  return std::nullopt;
}

BinaryVerdict verify_binary(const SuiteConfig& config, const TargetInfo& target, const Deliverable& deliverable,
                            const fs::path& binary, unsigned jobs, const std::vector<std::string>& skip_labels,
                            std::optional<CaseTable> table, const Variant* variant,
                            const Expectations* expectations) {
  BinaryVerdict v;
  v.target = target.target;
  v.variant = variant ? variant->name : "";
  v.deliverable = deliverable.name;
  v.binary = binary;
  try {
    FormatCheck format = check_format(binary, target);
    if (format.result == FormatCheck::Result::differs) {
      v.error = format.message;
      return v;
    }
    CheckRequest request{config, target, deliverable, variant, binary, false, jobs, skip_labels, {}};
    if (expectations) request.expected = expectations->for_binary(target.target, v.variant, deliverable.name);
    // Its cases alone: the view reads nothing of it here.
    const BinaryView view(binary, target.objdump, isa_for(target), deliverable.name);
    v.outcome = check_deliverable(request, view, std::move(table));
    v.result = v.outcome.ok() ? BinaryVerdict::Result::pass : BinaryVerdict::Result::fail;
  } catch (const std::exception& e) {
    v.result = BinaryVerdict::Result::error;
    v.error = e.what();
  }
  return v;
}

std::vector<BinaryVerdict> verify_all(const SuiteConfig& config, const TargetInfo& target,
                                      const std::vector<DirectoryScan::Found>& found, unsigned jobs,
                                      const std::vector<std::string>& skip_labels,
                                      const std::function<void(const BinaryVerdict&)>& done,
                                      const Expectations* expectations) {
  jobs = job_count(jobs);
  const size_t n = found.size();
  std::vector<BinaryVerdict> verdicts(n);
  if (n == 0) return verdicts;

  // Each binary's case table, loaded once: it weighs the binary here and
  // runs its cases below (nullopt: broken, which verify_binary reports).
  std::vector<std::optional<CaseTable>> tables(n);
  std::vector<size_t> weight(n, 0);
  for (size_t i = 0; i < n; ++i) {
    try {
      tables[i] = load_case_table(config.case_table(config.deliverable(found[i].deliverable)), config.target_names());
    } catch (const std::exception&) {
      continue;
    }
    for (const auto& c : tables[i]->cases) weight[i] += static_cast<size_t>(c.timeout_seconds);
  }
  // Longest first, so that the last binaries to finish are short ones. A
  // binary's weight is the sum of its cases' time limits, which a slow case
  // raises: the binaries with the most and slowest cases start first.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return weight[a] > weight[b]; });

  // Up to `jobs` binaries at once, each running its cases on its share of
  // the jobs; as the queue runs dry, the last binaries get wider shares.
  const unsigned workers = static_cast<unsigned>(std::min<size_t>(jobs, n));
  std::mutex report;
  parallel_for(n, workers, [&](size_t k) {
    const size_t left = n - k;  // this binary and those not yet started
    const unsigned share = std::max(1u, jobs / static_cast<unsigned>(std::min<size_t>(workers, left)));
    const auto& f = found[order[k]];
    BinaryVerdict v = verify_binary(config, target, config.deliverable(f.deliverable), f.binary, share, skip_labels,
                                    std::move(tables[order[k]]), f.variant, expectations);
    std::lock_guard lock(report);
    if (done) done(v);
    verdicts[order[k]] = std::move(v);
  });  // every worker has returned before the verdicts leave
  return verdicts;
}

}  // namespace suite
