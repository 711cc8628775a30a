/*
 * Writes a verify run as JUnit XML, with a testsuite for each binary and each missing deliverable.
 * JUnit has no notion of an expected outcome, so expected failures are reported as skipped and
 * unexpected passes as failures, with a property keeping the finer result. The counts are worked
 * out apart from the elements, so the mapping in add_case_outcome and the sums in
 * write_verify_junit must change together.
 */
#include "verify_junit.h"

#include <pugixml.hpp>
#include <sstream>

#include "report_file.h"
#include "text.h"

namespace suite {

namespace fs = std::filesystem;

namespace {

// A case's testcase beyond its name: its outcome's element (none for a
// pass), and the property "result" where an expectation changed what it
// counts as.
void add_case_outcome(pugi::xml_node tc, const CaseResult& r) {
  // A plain pass matches no branch below and leaves the testcase without a child, which is how
  // JUnit marks success.
  const CaseStatus status = case_status(r);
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
    // The joined message is a temporary; pugixml copies the text on assignment, so it need not
    // outlive the statement.
    skipped.append_attribute("message") =
        (std::string(verdict_name(r.verdict)) + ", as expected: " + r.expected->reason).c_str();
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

}  // namespace

void write_verify_junit(const VerifyRun& run, const fs::path& file) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto suites = doc.append_child("testsuites");
  suites.append_attribute("name") =
      ("verify " + run.target + (run.directory.empty() ? "" : " " + run.directory.string())).c_str();
  // Totals for the root element, raised next to each suite's own counts so that the two agree.
  int all_tests = 0, all_failures = 0, all_errors = 0, all_skipped = 0;
  // The properties are added on creation and so come before the suite's test cases. They repeat
  // the runner in each suite, which lets a suite be read by itself.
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
    add_property("runner", join(run.runner.words, " "));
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
  // Serves the suites and the root alike. Attributes are kept apart from children in pugixml, so
  // the counts can be set after the cases are added and still print in the opening tag.
  auto set_counts = [](pugi::xml_node suite, int tests, int failures, int errors, int skipped) {
    suite.append_attribute("tests") = tests;
    suite.append_attribute("failures") = failures;
    suite.append_attribute("errors") = errors;
    suite.append_attribute("skipped") = skipped;
  };
  for (const auto& v : run.verdicts) {
    auto suite = add_suite(binary_label(v), v.binary.string());
    // With an error there are no case results to list, so one made-up case named (binary) carries
    // the message, and the suite counts one test and one error.
    if (v.result == BinaryVerdict::Result::error) {
      auto tc = add_case(suite, v.deliverable, "(binary)", 0);
      tc.append_child("error").append_attribute("message") = v.error.c_str();
      set_counts(suite, 1, 0, 1, 0);
      ++all_tests, ++all_errors;
      continue;
    }
    for (const auto& r : v.outcome.cases) {
      auto tc = add_case(suite, binary_label(v), r.test_case->name, r.seconds);
      add_case_outcome(tc, r);
    }
    // Follows add_case_outcome: of 10 cases with 1 failed, 1 unexpected pass, 2 skipped and 1
    // expected failure, the suite reports 2 failures and 3 skipped, leaving 5 passes.
    const int failures = v.outcome.failed + v.outcome.unexpected_passed;
    const int skipped = v.outcome.skipped + v.outcome.expected_failed;
    set_counts(suite, static_cast<int>(v.outcome.cases.size()), failures, 0, skipped);
    all_tests += static_cast<int>(v.outcome.cases.size());
    all_failures += failures;
    all_skipped += skipped;
  }
  // A deliverable with no file becomes a failed suite with an empty binary path, so that its
  // absence fails the report instead of going unnoticed.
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
  // The document already holds its own declaration, so pugixml adds no default one.
  doc.save(text, "  ");
  write_report_file(file, text.str());
}

}  // namespace suite
