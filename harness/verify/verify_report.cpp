/*
 * Turns a VerifyRun into the text a person reads, the JSON and JUnit XML a machine reads, and the
 * exit status. None of these change the run. The text summary, the JSON and the baseline exit
 * status take their case totals from run_counts, while the JUnit writer keeps its own tallies,
 * because it also counts the "(binary)" testcases that stand for no real case. Both file writers
 * build their whole output in memory and pass it to write_file, which creates the directories and
 * reports a failed write.
 */
#include "verify_report.h"

#include <fstream>
#include <iomanip>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "check_text.h"
#include "labels.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

// The two expectation counts appear only when one of them is nonzero, so a binary that no
// expectation touched keeps the short form of three numbers.
std::string counts(const CheckOutcome& o) {
  if (o.expected_failed == 0 && o.unexpected_passed == 0) return counts_text(o.passed, o.failed, o.skipped);
  return counts_text(o.passed, o.failed, o.expected_failed, o.unexpected_passed, o.skipped);
}

struct RunCounts {
  int passed = 0, failed = 0, expected_failed = 0, unexpected_passed = 0, skipped = 0;
};

// Adds the outcomes of every verdict, errored ones included, with whatever counts they hold; a run
// without verdicts gives five zeros.
RunCounts run_counts(const VerifyRun& run) {
  RunCounts c;
  for (const auto& v : run.verdicts) {
    c.passed += v.outcome.passed;
    c.failed += v.outcome.failed;
    c.expected_failed += v.outcome.expected_failed;
    c.unexpected_passed += v.outcome.unexpected_passed;
    c.skipped += v.outcome.skipped;
  }
  return c;
}

// "clang/argcase1" for a staged variant's binary, else the deliverable.
std::string binary_label(const BinaryVerdict& v) { return v.variant.empty() ? v.deliverable : v.variant + "/" + v.deliverable; }

std::string words_text(const std::vector<std::string>& words) {
  std::string out;
  // The separator goes in front of a word once there is text before it, so neither end of the
  // result gets a stray space; an empty list gives "".
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Replaces the file's content with the text, and throws if any step of the writing failed.
void write_file(const fs::path& file, const std::string& text) {
  // A bare file name such as "report.json" has an empty parent path, which create_directories must
  // not be given.
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  // Binary mode keeps "\n" as it is on Windows too, so a report has the same bytes on every
  // platform.
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Buffered text may reach the disk only on close, so the stream is tested after it; a test
  // before it could miss a full disk.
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
  // setw holds for the next item only, so each column sets its own, while left stays in force. A
  // label longer than 14 characters is not cut, and the literal space still parts it from the
  // counts.
  line << std::left << std::setw(7) << (v.result == R::pass ? "pass" : v.result == R::fail ? "FAIL" : "ERROR")
       << std::setw(14) << binary_label(v) << " " << (v.result == R::error ? v.error : counts(v.outcome));
  return line.str();
}

void print_verify_summary(std::ostream& out, const SuiteConfig& config, const VerifyRun& run, bool list_passes) {
  int pass = 0, fail = 0, error = 0;
  for (const auto& v : run.verdicts) {
    if (v.result == BinaryVerdict::Result::pass) ++pass;
    else if (v.result == BinaryVerdict::Result::fail) ++fail;
    else ++error;
  }
  // A second pass, after the tallying. An errored binary has no case listing here and shows up
  // only in the error count; a passing one is still listed when it has expected failures, so that
  // those stay visible.
  for (const auto& v : run.verdicts) {
    if (v.result == BinaryVerdict::Result::error) continue;
    if (v.result == BinaryVerdict::Result::pass && v.outcome.expected_failed == 0 && !list_passes) continue;
    out << "\n" << binary_label(v) << " (" << v.binary.string() << "):\n";
    // The request is put together only to give print_outcome its context. Its variant is a pointer
    // into config, null for a binary that is not a staged variant's.
    print_outcome(out,
                  CheckRequest{config, config.target(v.target), config.deliverable(v.deliverable),
                               v.variant.empty() ? nullptr : &config.variant(v.variant), v.binary, false, 0, {}, {}},
                  v.outcome, list_passes);
  }
  // One blank line sets off both lists together, and is left out when there is nothing in either.
  if (!run.ignored.empty() || !run.missing.empty()) out << "\n";
  for (const auto& i : run.ignored) out << "ignored " << i.name << ": " << i.why << "\n";
  // The path is rebuilt from the directory, the deliverable's name and the target's program
  // extension, to show where the file was looked for.
  for (const auto& m : run.missing)
    out << "MISSING " << m << ": no file " << (run.directory / (m + program_extension(config.target(run.target)))).string()
        << "\n";
  // With 3 verdicts and one missing deliverable "b" this reads like "<target> <directory>: 3
  // binaries: 2 pass, 1 fail, 0 error; 1 missing (b); 0 ignored". Missing deliverables have no
  // verdict, so they are not among the 3.
  out << "\n" << run.target;
  if (!run.directory.empty()) out << " " << run.directory.string();
  out << ": " << run.verdicts.size() << (run.verdicts.size() == 1 ? " binary: " : " binaries: ") << pass
      << " pass, " << fail << " fail, " << error << " error; " << run.missing.size() << " missing"
      << (run.missing.empty() ? "" : " (" + join(run.missing) + ")") << "; " << run.ignored.size() << " ignored\n";
  const RunCounts c = run_counts(run);
  // Unlike counts(), the total passes all five numbers even when the expectation counts are zero.
  out << "cases: " << counts_text(c.passed, c.failed, c.expected_failed, c.unexpected_passed, c.skipped) << "\n";
  out << "runner: " << runner_text(run.runner) << "\n";
  if (!run.expectations.empty()) out << "expectations: " << run.expectations.string() << "\n";
  if (run.baseline) print_baseline(out, *run.baseline);
}

// With a baseline the function returns before it looks at the missing list or the verdicts'
// results: a run with 3 failed cases gives 0 if regressed() is false and no case passed
// unexpectedly. Without one, an errored binary counts like a failed one, since anything but pass
// gives 1.
int verify_exit_status(const VerifyRun& run) {
  if (run.baseline) return run.baseline->regressed() || run_counts(run).unexpected_passed > 0 ? 1 : 0;
  if (!run.missing.empty()) return 1;
  for (const auto& v : run.verdicts)
    if (v.result != BinaryVerdict::Result::pass) return 1;
  return 0;
}

// Every case goes into "cases"; "failures" repeats those that count against the binary, so a
// reader can skip the rest. Expected failures and skipped cases appear in "cases" alone.
nlohmann::json verdict_json(const BinaryVerdict& v) {
  using nlohmann::json;
  json b = {{"target", v.target},
            {"deliverable", v.deliverable},
            {"binary", v.binary.string()},
            {"result", result_name(v.result)},
            {"passed", v.outcome.passed},
            {"failed", v.outcome.failed},
            {"expected_failed", v.outcome.expected_failed},
            {"unexpected_passed", v.outcome.unexpected_passed},
            {"skipped", v.outcome.skipped}};
  if (!v.variant.empty()) b["variant"] = v.variant;
  // Starting from json::array() makes an empty list come out as [] and not as null.
  json failures = json::array(), cases = json::array();
  for (const auto& r : v.outcome.cases) {
    // The status joins the case's verdict with its expectation, so it can differ from the bare
    // verdict: a pass that has an expectation is an unexpected pass.
    const CaseStatus status = case_status(r);
    json c = {{"name", r.test_case->name}, {"result", case_status_name(status)}};
    if (r.verdict != CaseResult::Verdict::pass) c["verdict"] = verdict_name(r.verdict);
    if (!r.detail.empty()) c["detail"] = r.detail;
    if (r.expected) c["expected"] = r.expected->reason;
    cases.push_back(c);
    // The unexpected pass branch dereferences r.expected, so it relies on case_status giving that
    // status only to a case with an expectation.
    if (status == CaseStatus::fail)
      failures.push_back({{"name", r.test_case->name}, {"verdict", verdict_name(r.verdict)}, {"detail", r.detail}});
    else if (status == CaseStatus::unexpected_pass)
      failures.push_back({{"name", r.test_case->name},
                          {"verdict", "unexpected pass"},
                          {"detail", "passed, but expected to fail: " + r.expected->reason}});
  }
  b["failures"] = failures;
  b["cases"] = cases;
  if (v.result == BinaryVerdict::Result::error) b["error"] = v.error;
  return b;
}

// Optional parts are left out rather than written empty, so a reader has to test for the key;
// "binaries", "missing" and "ignored" are present even when empty.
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
  out["runner"] = {{"words", run.runner.words}, {"version", run.runner.version}};
  const RunCounts c = run_counts(run);
  out["cases"] = {{"passed", c.passed},
                  {"failed", c.failed},
                  {"expected_failed", c.expected_failed},
                  {"unexpected_passed", c.unexpected_passed},
                  {"skipped", c.skipped}};
  if (!run.staged.empty()) out["staged"] = run.staged;
  if (!run.expectations.empty()) out["expectations"] = run.expectations.string();
  if (run.baseline) out["baseline"] = baseline_json(*run.baseline);
  return out;
}

// The text is complete before write_file opens the file, so an exception while building it leaves
// an earlier report untouched.
void write_verify_json(const VerifyRun& run, const fs::path& file) {
  // Invalid UTF-8 in a program's output (quoted in a detail) is replaced
  // rather than refused.
  write_file(file, verify_json(run).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

// Builds the document top down and adds the totals last. The pugi nodes are light handles to the
// tree, so the lambdas can take and return them by value and still edit the same document.
// Assigning a string to an attribute copies it, which is why c_str() of a temporary is fine here.
void write_verify_junit(const VerifyRun& run, const fs::path& file) {
  pugi::xml_document doc;
  // pugixml writes a declaration of its own only if the document has none, so this one is not
  // doubled.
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
    auto properties = suite.append_child("properties");
    auto add_property = [&](const char* name, const std::string& value) {
      auto property = properties.append_child("property");
      property.append_attribute("name") = name;
      property.append_attribute("value") = value.c_str();
    };
    add_property("binary", binary);
    add_property("runner", words_text(run.runner.words));
    add_property("runner_version", run.runner.version);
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
  // Called once for a node, after its cases are known; it appends attributes, so a second call
  // would duplicate them.
  auto set_counts = [](pugi::xml_node suite, int tests, int failures, int errors, int skipped) {
    suite.append_attribute("tests") = tests;
    suite.append_attribute("failures") = failures;
    suite.append_attribute("errors") = errors;
    suite.append_attribute("skipped") = skipped;
  };
  for (const auto& v : run.verdicts) {
    auto suite = add_suite(binary_label(v), v.binary.string());
    if (v.result == BinaryVerdict::Result::error) {
      auto tc = add_case(suite, v.deliverable, "(binary)", 0);
      tc.append_child("error").append_attribute("message") = v.error.c_str();
      set_counts(suite, 1, 0, 1, 0);
      ++all_tests, ++all_errors;
      continue;
    }
    for (const auto& r : v.outcome.cases) {
      auto tc = add_case(suite, binary_label(v), r.test_case->name, r.seconds);
      const CaseStatus status = case_status(r);
      // JUnit has no element for these two results, so the property keeps them apart from ordinary
      // skips and failures.
      if (status == CaseStatus::expected_fail || status == CaseStatus::unexpected_pass) {
        auto property = tc.append_child("properties").append_child("property");
        property.append_attribute("name") = "result";
        property.append_attribute("value") = case_status_name(status);
      }
      if (status == CaseStatus::skipped) {
        tc.append_child("skipped").append_attribute("message") = r.detail.c_str();
      } else if (status == CaseStatus::expected_fail) {
        auto skipped = tc.append_child("skipped");
        skipped.append_attribute("type") = "expected failure";
        skipped.append_attribute("message") =
            (std::string(verdict_name(r.verdict)) + ", as expected: " + r.expected->reason).c_str();
        // The message attribute holds the short reason and the element's text the full detail.
        skipped.text() = r.detail.c_str();
      } else if (status == CaseStatus::unexpected_pass) {
        auto failure = tc.append_child("failure");
        failure.append_attribute("type") = "unexpected pass";
        failure.append_attribute("message") = ("unexpected pass: expected to fail: " + r.expected->reason).c_str();
      } else if (status == CaseStatus::fail) {
        auto failure = tc.append_child("failure");
        failure.append_attribute("message") = verdict_name(r.verdict);
        failure.text() = r.detail.c_str();
      }
    }
    // The outcome's counts are folded the way the elements above were written: 1 failed, 1
    // unexpected pass, 2 skipped and 3 expected failures give failures 2 and skipped 5.
    const int failures = v.outcome.failed + v.outcome.unexpected_passed;
    const int skipped = v.outcome.skipped + v.outcome.expected_failed;
    set_counts(suite, static_cast<int>(v.outcome.cases.size()), failures, 0, skipped);
    all_tests += static_cast<int>(v.outcome.cases.size());
    all_failures += failures;
    all_skipped += skipped;
  }
  // A missing deliverable has no file, so its "binary" property is empty; it counts as a failure,
  // not as an error.
  for (const auto& m : run.missing) {
    auto suite = add_suite(m, "");
    auto tc = add_case(suite, m, "(binary)", 0);
    tc.append_child("failure").append_attribute("message") = ("missing: no file for " + m + " in " +
                                                              run.directory.string()).c_str();
    set_counts(suite, 1, 1, 0, 0);
    ++all_tests, ++all_failures;
  }
  // The root's totals are known only after both loops.
  set_counts(suites, all_tests, all_failures, all_errors, all_skipped);
  std::ostringstream text;
  doc.save(text, "  ");
  write_file(file, text.str());
}

}  // namespace suite
