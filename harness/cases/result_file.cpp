/*
 * Stores a TestResult as a JSON file and reads it back. Writing picks the directory from the run,
 * target and variant and leaves out optional fields that are empty; reading fills those with the
 * same empty values, so both sides must change together. Loading walks the tree and stops at the
 * first file that cannot be read as a result, with an exception naming it.
 */
#include "result_file.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "atomic_file.h"
#include "labels.h"

namespace suite {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each status and its spelling, the one table of both.
constexpr std::pair<ResultStatus::Value, std::string_view> kStatusNames[] = {
    {ResultStatus::pass, "pass"}, {ResultStatus::fail, "fail"}, {ResultStatus::skipped, "skipped"}};

}  // namespace

// The match is exact, case included: "Pass" is refused.
ResultStatus::ResultStatus(const std::string& spelling) {
  for (const auto& [v, name] : kStatusNames)
    if (name == spelling) {
      value = v;
      return;
    }
  throw std::runtime_error("\"" + spelling + "\" is not a result's status (pass, fail or skipped)");
}

// Gives an empty string for a value that has no row in the table, so a new status needs its row
// there too.
std::string_view ResultStatus::name() const {
  for (const auto& [v, name] : kStatusNames)
    if (v == value) return name;
  return "";
}

namespace {

// Errors leave here as std::runtime_error with the file's path: the JSON library's own exceptions,
// such as a missing key or a wrong type, are converted by the outer catch, which lets the
// runtime_errors thrown inside pass unchanged.
TestResult read_result(const fs::path& file) {
  std::ifstream in(file);
  try {
    const auto j = json::parse(in);
    TestResult r;
    r.file = file;
    r.target = j.at("target").get<std::string>();
    r.deliverable = j.at("deliverable").get<std::string>();
    // The constructor knows only the spelling, so the path is added here. A missing "status" is a
    // json::exception and goes on to the outer catch.
    try {
      r.status = ResultStatus(j.at("status").get<std::string>());
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(file.string() + ": " + e.what());
    }
    r.summary = j.value("summary", "");
    r.variant = j.value("variant", "");
    // A plain string becomes a Narrowing with an empty shape; written again, it comes out as an
    // object holding only "reason".
    for (const auto& n : j.value("narrowed", json::array())) {
      if (n.is_string())
        r.narrowed.push_back({"", n.get<std::string>()});
      else
        r.narrowed.push_back({n.value("shape", ""), n.at("reason").get<std::string>()});
    }
    for (const auto& s : j.value("shapes", json::array()))
      r.shapes.push_back({s.at("shape").get<std::string>(), s.at("made").get<bool>(), s.value("detail", "")});
    // Tested before at() so that such a file gets this advice instead of the general "not a test
    // result" message.
    if (!j.contains("runner"))
      throw std::runtime_error(file.string() + ": the result names no runner (the words and version of what ran "
                               "its cases); it was written before results recorded their runner: run the test "
                               "again (./suite test)");
    const auto& runner = j.at("runner");
    r.runner.words = runner.at("words").get<std::vector<std::string>>();
    r.runner.version = runner.at("version").get<std::string>();
    // Empty words are valid and mean a native run, but an empty version is refused.
    if (r.runner.version.empty()) throw std::runtime_error(file.string() + ": the runner's version is empty");
    r.run = j.value("run", "");
    r.checked = j.value("checked", "");
    // Left unset when absent, which keeps "no shapes checked" apart from a time of 0 seconds.
    if (j.contains("shape_seconds")) r.shape_seconds = j.at("shape_seconds").get<double>();
    return r;
  } catch (const json::exception& e) {
    throw std::runtime_error(file.string() + ": not a test result: " + e.what());
  }
}

}  // namespace

fs::path write_result_file(const fs::path& results_dir, const TestResult& r) {
  // An empty run is what sends a result under later/, and it also leaves "run" out of the JSON
  // below.
  const auto dir = (r.run.empty() ? results_dir / "later" : results_dir) / build_label(r.target, r.variant);
  fs::create_directories(dir);
  json j = {{"target", r.target}, {"deliverable", r.deliverable}, {"status", r.status.name()}, {"summary", r.summary}};
  if (!r.variant.empty()) j["variant"] = r.variant;
  j["runner"] = {{"words", r.runner.words}, {"version", r.runner.version}};
  if (!r.run.empty()) j["run"] = r.run;
  if (!r.checked.empty()) j["checked"] = r.checked;
  if (r.shape_seconds) j["shape_seconds"] = *r.shape_seconds;
  for (const auto& n : r.narrowed) {
    json one = {{"reason", n.reason}};
    if (!n.shape.empty()) one["shape"] = n.shape;
    // The first push_back turns the null that operator[] creates into an array, so with nothing
    // narrowed the key is absent. "shapes" works the same way.
    j["narrowed"].push_back(std::move(one));
  }
  for (const auto& s : r.shapes) j["shapes"].push_back({{"shape", s.shape}, {"made", s.made}, {"detail", s.detail}});
  // Appended as text, so a dot in the deliverable's name survives: "a.b" gives "a.b.json".
  const auto file = dir / (r.deliverable + ".json");
  write_atomically(file, j.dump(2) + "\n");  // a report reading the results never sees half of one
  return file;
}

std::vector<TestResult> load_results(const fs::path& results_dir) {
  std::vector<TestResult> results;
  if (!fs::is_directory(results_dir)) return results;
  std::vector<fs::path> files;
  // Files directly in results_dir are passed over because they are not results; those under later/
  // are included.
  for (const auto& entry : fs::recursive_directory_iterator(results_dir))
    if (entry.is_regular_file() && entry.path().extension() == ".json" && entry.path().parent_path() != results_dir)
      files.push_back(entry.path());
  // Directory iteration has no specified order, so sorting is what makes the result order
  // repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) results.push_back(read_result(file));
  return results;
}

}  // namespace suite
