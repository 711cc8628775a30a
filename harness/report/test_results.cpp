/*
 * Gathers what a test run left in its directory into one RunResults, and combines several such
 * directories. load_run reads the run's record first, because its id decides which results belong
 * to the matrix and which are set apart. merge_runs calls it for each directory and refuses a
 * repeated run or binary before appending that directory's lists to the whole.
 */
#include "test_results.h"

#include <algorithm>
#include <stdexcept>

#include "labels.h"

namespace suite {
namespace fs = std::filesystem;

RunResults load_run(const fs::path& dir, const fs::path& junit) {
  const auto run = read_run(dir);
  if (!run)
    throw std::runtime_error(dir.string() + " is not a test run's results: it has no " +
                             run_file(dir).filename().string() + " (./suite test writes it)");
  RunResults out;
  out.runs.push_back(*run);
  // A result without a run id always lands in apart: read_run refuses a record with an empty id,
  // so the two cannot match.
  for (auto& r : load_results(dir)) (r.run == run->id ? out.results : out.apart).push_back(std::move(r));
  // The JUnit path is entered whether or not the file exists, and merge_runs makes its own check.
  // The list of tests is entered only when it is there.
  out.junit_files.push_back(junit.empty() ? junit_file(dir) : junit);
  if (fs::is_regular_file(test_list_file(dir))) out.test_lists.push_back(test_list_file(dir));
  return out;
}

RunResults merge_runs(const std::vector<fs::path>& dirs) {
  RunResults out;
  std::map<std::string, fs::path> run_dirs;     // by run id
  std::map<std::string, fs::path> binary_dirs;  // by the binary's label
  for (const auto& dir : dirs) {
    RunResults one = load_run(dir);
    // load_run puts exactly one run and one JUnit path in its result, so front() is valid for
    // both.
    const TestRun& run = one.runs.front();
    if (!fs::is_regular_file(one.junit_files.front()))
      throw std::runtime_error(dir.string() + " is not a finished test run's results: it has no " +
                               one.junit_files.front().filename().string());
    // emplace leaves an existing entry alone, so for a repeated id the iterator still holds the
    // directory that came first and the message can name both.
    if (auto [it, added] = run_dirs.emplace(run.id, dir); !added)
      throw std::runtime_error(it->second.string() + " and " + dir.string() + " are the same run (" + run.id +
                               "): give each shard's directory once");
    // Only the matrix must be free of overlap; results set apart may repeat a binary from one
    // directory to the next.
    for (const auto& r : one.results) {
      const std::string label = run_label(r.target, r.variant, r.deliverable);
      if (auto [it, added] = binary_dirs.emplace(label, dir); !added)
        throw std::runtime_error("both " + it->second.string() + " and " + dir.string() + " hold a result for " +
                                 label + ": they are not shards of one partition of the tests, so one table "
                                 "cannot hold both");
    }
    auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(out.runs, one.runs);
    append(out.results, one.results);
    append(out.apart, one.apart);
    append(out.junit_files, one.junit_files);
    append(out.test_lists, one.test_lists);
  }
  return out;
}

std::string apart_reason(const TestResult& result) {
  return result.run.empty() ? "checked after the run" : "checked in another run (" + result.run + ")";
}

std::map<std::string, std::vector<Runner>> runners_by_target(const std::vector<TestResult>& results) {
  std::map<std::string, std::vector<Runner>> out;
  for (const auto& r : results) {
    auto& list = out[r.target];
    // Words and version must both match, so the same words with another version make a second
    // entry.
    if (std::none_of(list.begin(), list.end(), [&](const Runner& known) {
          return known.words == r.runner.words && known.version == r.runner.version;
        }))
      list.push_back(r.runner);
  }
  return out;
}

}  // namespace suite
