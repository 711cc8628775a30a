#include "verify_report.h"

#include <fstream>
#include <iomanip>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "labels.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

bool is_failure(const CaseResult& r) {
  return r.verdict != CaseResult::Verdict::pass && r.verdict != CaseResult::Verdict::skipped;
}

std::string counts(const CheckOutcome& o) {
  return counts_text(o.passed, o.failed, o.skipped);
}

void write_file(const fs::path& file, const std::string& text) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

}  // namespace

std::string verdict_line(const BinaryVerdict& v) {
  using R = BinaryVerdict::Result;
  std::ostringstream line;
  line << std::left << std::setw(7) << (v.result == R::pass ? "pass" : v.result == R::fail ? "FAIL" : "ERROR")
       << std::setw(14) << v.deliverable << " " << (v.result == R::error ? v.error : counts(v.outcome));
  return line.str();
}

void print_verify_summary(std::ostream& out, const SuiteConfig& config, const VerifyRun& run, bool list_passes) {
  int pass = 0, fail = 0, error = 0;
  for (const auto& v : run.verdicts) {
    if (v.result == BinaryVerdict::Result::pass) ++pass;
    else if (v.result == BinaryVerdict::Result::fail) ++fail;
    else ++error;
  }
  for (const auto& v : run.verdicts) {
    if (v.result == BinaryVerdict::Result::error || (v.result == BinaryVerdict::Result::pass && !list_passes)) continue;
    out << "\n" << v.deliverable << " (" << v.binary.string() << "):\n";
    print_outcome(out,
                  CheckRequest{config, config.target(v.target), config.deliverable(v.deliverable), nullptr, v.binary,
                               false, 0, {}},
                  v.outcome, list_passes);
  }
  if (!run.ignored.empty() || !run.missing.empty()) out << "\n";
  for (const auto& i : run.ignored) out << "ignored " << i.name << ": " << i.why << "\n";
  for (const auto& m : run.missing)
    out << "MISSING " << m << ": no file " << (run.directory / (m + program_extension(config.target(run.target)))).string()
        << "\n";
  out << "\n" << run.target;
  if (!run.directory.empty()) out << " " << run.directory.string();
  out << ": " << run.verdicts.size() << (run.verdicts.size() == 1 ? " binary: " : " binaries: ") << pass
      << " pass, " << fail << " fail, " << error << " error; " << run.missing.size() << " missing"
      << (run.missing.empty() ? "" : " (" + join(run.missing) + ")") << "; " << run.ignored.size() << " ignored\n";
}

int verify_exit_status(const VerifyRun& run) {
  if (!run.missing.empty()) return 1;
  for (const auto& v : run.verdicts)
    if (v.result != BinaryVerdict::Result::pass) return 1;
  return 0;
}

nlohmann::json verdict_json(const BinaryVerdict& v) {
  using nlohmann::json;
  json b = {{"target", v.target},
            {"deliverable", v.deliverable},
            {"binary", v.binary.string()},
            {"result", result_name(v.result)},
            {"passed", v.outcome.passed},
            {"failed", v.outcome.failed},
            {"skipped", v.outcome.skipped}};
  json failures = json::array();
  for (const auto& r : v.outcome.cases)
    if (is_failure(r))
      failures.push_back({{"name", r.test_case->name}, {"verdict", verdict_name(r.verdict)}, {"detail", r.detail}});
  b["failures"] = failures;
  if (v.result == BinaryVerdict::Result::error) b["error"] = v.error;
  return b;
}

nlohmann::json verify_json(const VerifyRun& run) {
  using nlohmann::json;
  json out = {{"target", run.target}};
  if (!run.directory.empty()) out["directory"] = run.directory.string();
  json binaries = json::array();
  for (const auto& v : run.verdicts) binaries.push_back(verdict_json(v));
  out["binaries"] = binaries;
  out["missing"] = run.missing;
  json ignored = json::array();
  for (const auto& i : run.ignored) ignored.push_back({{"name", i.name}, {"why", i.why}});
  out["ignored"] = ignored;
  return out;
}

void write_verify_json(const VerifyRun& run, const fs::path& file) {
  // Invalid UTF-8 in a program's output (quoted in a detail) is replaced
  // rather than refused.
  write_file(file, verify_json(run).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void write_verify_junit(const VerifyRun& run, const fs::path& file) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto suites = doc.append_child("testsuites");
  suites.append_attribute("name") =
      ("verify " + run.target + (run.directory.empty() ? "" : " " + run.directory.string())).c_str();
  int all_tests = 0, all_failures = 0, all_errors = 0, all_skipped = 0;
  auto add_suite = [&](const std::string& deliverable, const std::string& binary) {
    auto suite = suites.append_child("testsuite");
    suite.append_attribute("name") = (run.target + "/" + deliverable).c_str();
    auto property = suite.append_child("properties").append_child("property");
    property.append_attribute("name") = "binary";
    property.append_attribute("value") = binary.c_str();
    return suite;
  };
  auto add_case = [&](pugi::xml_node suite, const std::string& deliverable, const std::string& name,
                      double seconds) {
    auto tc = suite.append_child("testcase");
    tc.append_attribute("classname") = (run.target + "." + deliverable).c_str();
    tc.append_attribute("name") = name.c_str();
    tc.append_attribute("time") = seconds;
    return tc;
  };
  auto set_counts = [](pugi::xml_node suite, int tests, int failures, int errors, int skipped) {
    suite.append_attribute("tests") = tests;
    suite.append_attribute("failures") = failures;
    suite.append_attribute("errors") = errors;
    suite.append_attribute("skipped") = skipped;
  };
  for (const auto& v : run.verdicts) {
    auto suite = add_suite(v.deliverable, v.binary.string());
    if (v.result == BinaryVerdict::Result::error) {
      auto tc = add_case(suite, v.deliverable, "(binary)", 0);
      tc.append_child("error").append_attribute("message") = v.error.c_str();
      set_counts(suite, 1, 0, 1, 0);
      ++all_tests, ++all_errors;
      continue;
    }
    for (const auto& r : v.outcome.cases) {
      auto tc = add_case(suite, v.deliverable, r.test_case->name, r.seconds);
      if (r.verdict == CaseResult::Verdict::skipped) {
        tc.append_child("skipped").append_attribute("message") = r.detail.c_str();
      } else if (is_failure(r)) {
        auto failure = tc.append_child("failure");
        failure.append_attribute("message") = verdict_name(r.verdict);
        failure.text() = r.detail.c_str();
      }
    }
    set_counts(suite, static_cast<int>(v.outcome.cases.size()), v.outcome.failed, 0, v.outcome.skipped);
    all_tests += static_cast<int>(v.outcome.cases.size());
    all_failures += v.outcome.failed;
    all_skipped += v.outcome.skipped;
  }
  for (const auto& m : run.missing) {
    auto suite = add_suite(m, "");
    auto tc = add_case(suite, m, "(binary)", 0);
    tc.append_child("failure").append_attribute("message") = ("missing: no file for " + m + " in " +
                                                              run.directory.string()).c_str();
    set_counts(suite, 1, 1, 0, 0);
    ++all_tests, ++all_failures;
  }
  set_counts(suites, all_tests, all_failures, all_errors, all_skipped);
  std::ostringstream text;
  doc.save(text, "  ");
  write_file(file, text.str());
}

}  // namespace suite
