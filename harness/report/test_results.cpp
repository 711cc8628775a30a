#include "test_results.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "labels.h"

namespace suite {
namespace fs = std::filesystem;

std::vector<TestResult> load_results(const fs::path& dir) {
  std::vector<TestResult> results;
  if (!fs::is_directory(dir)) return results;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".json" && entry.path().parent_path() != dir)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file);
    try {
      const auto j = nlohmann::json::parse(in);
      TestResult r;
      r.file = file;
      r.target = j.at("target").get<std::string>();
      r.deliverable = j.at("deliverable").get<std::string>();
      r.status = j.at("status").get<std::string>();
      r.summary = j.value("summary", "");
      r.variant = j.value("variant", "");
      for (const auto& n : j.value("narrowed", nlohmann::json::array())) {
        if (n.is_string())
          r.narrowed.push_back({"", n.get<std::string>()});
        else
          r.narrowed.push_back({n.value("shape", ""), n.at("reason").get<std::string>()});
      }
      if (!j.contains("runner"))
        throw std::runtime_error(file.string() + ": the result names no runner (the words and version of what ran "
                                 "its cases); it was written before results recorded their runner: run the test "
                                 "again (./suite test)");
      const auto& runner = j.at("runner");
      r.runner.words = runner.at("words").get<std::vector<std::string>>();
      r.runner.version = runner.at("version").get<std::string>();
      if (r.runner.version.empty()) throw std::runtime_error(file.string() + ": the runner's version is empty");
      r.run = j.value("run", "");
      r.checked = j.value("checked", "");
      r.shape_seconds = j.value("shape_seconds", 0.0);
      results.push_back(std::move(r));
    } catch (const nlohmann::json::exception& e) {
      throw std::runtime_error(file.string() + ": not a test result: " + e.what());
    }
  }
  return results;
}

RunResults load_run(const fs::path& dir, const fs::path& junit) {
  const auto run = read_run(dir);
  if (!run)
    throw std::runtime_error(dir.string() + " is not a test run's results: it has no " +
                             run_file(dir).filename().string() + " (./suite test writes it)");
  RunResults out;
  out.runs.push_back(*run);
  for (auto& r : load_results(dir)) (r.run == run->id ? out.results : out.apart).push_back(std::move(r));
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
    const TestRun& run = one.runs.front();
    if (!fs::is_regular_file(one.junit_files.front()))
      throw std::runtime_error(dir.string() + " is not a finished test run's results: it has no " +
                               one.junit_files.front().filename().string());
    if (auto [it, added] = run_dirs.emplace(run.id, dir); !added)
      throw std::runtime_error(it->second.string() + " and " + dir.string() + " are the same run (" + run.id +
                               "): give each shard's directory once");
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
    if (std::none_of(list.begin(), list.end(), [&](const Runner& known) {
          return known.words == r.runner.words && known.version == r.runner.version;
        }))
      list.push_back(r.runner);
  }
  return out;
}

}  // namespace suite
