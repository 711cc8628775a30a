#include "ctest_tests.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <stdexcept>

namespace suite {

bool CtestTest::has_label(const std::string& label) const {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

std::vector<CtestTest> read_ctest_tests(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  try {
    const auto j = nlohmann::json::parse(in);
    // A missing key or a wrong type throws a json exception, which the handler below rewords with
    // the file's name; this runtime_error is not one of those and passes the handler unchanged.
    if (j.at("kind").get<std::string>() != "ctestInfo" || j.at("version").at("major").get<int>() != 1)
      throw std::runtime_error(file.string() + ": not the list of `ctest --show-only=json-v1`");
    std::vector<CtestTest> tests;
    for (const auto& t : j.at("tests")) {
      CtestTest test;
      test.number = static_cast<int>(tests.size()) + 1;
      test.name = t.at("name").get<std::string>();
      for (const auto& p : t.value("properties", nlohmann::json::array())) {
        const std::string name = p.at("name").get<std::string>();
        std::vector<std::string>* into = name == "LABELS"             ? &test.labels
                                         : name == "FIXTURES_SETUP"    ? &test.fixtures_setup
                                         : name == "FIXTURES_CLEANUP"  ? &test.fixtures_cleanup
                                         : name == "FIXTURES_REQUIRED" ? &test.fixtures_required
                                                                       : nullptr;
        // A property outside the four is skipped before its value is read, so a number or a plain
        // string there does not make the conversion throw.
        if (into) *into = p.at("value").get<std::vector<std::string>>();
      }
      tests.push_back(std::move(test));
    }
    return tests;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + ": not the list of `ctest --show-only=json-v1`: " + e.what());
  }
}

std::vector<JunitTest> read_junit(const std::filesystem::path& junit) {
  pugi::xml_document doc;
  if (auto parsed = doc.load_file(junit.c_str()); !parsed)
    throw std::runtime_error("cannot read " + junit.string() + ": " + parsed.description());
  std::vector<JunitTest> tests;
  for (const auto& node : doc.select_nodes("//testcase")) {
    pugi::xml_node tc = node.node();
    JunitTest test;
    test.name = tc.attribute("name").value();
    test.seconds = tc.attribute("time").as_double();
    const std::string status = tc.attribute("status").value();
    // Failure is tested first, so a case with both a failure and a skipped child counts as failed.
    // One that matches neither branch keeps the struct's default, passed.
    if (tc.child("failure") || tc.child("error") || status == "fail")
      test.outcome = JunitTest::Outcome::failed;
    else if (tc.child("skipped") || status == "notrun" || status == "disabled")
      test.outcome = JunitTest::Outcome::skipped;
    tests.push_back(std::move(test));
  }
  return tests;
}

TestCounts count_junit(const std::filesystem::path& junit) {
  TestCounts counts;
  for (const auto& test : read_junit(junit)) {
    switch (test.outcome) {
      case JunitTest::Outcome::passed: ++counts.passed; break;
      case JunitTest::Outcome::failed: ++counts.failed; break;
      case JunitTest::Outcome::skipped: ++counts.skipped; break;
    }
  }
  return counts;
}

TestCounts count_tests(const std::vector<std::filesystem::path>& junit_files) {
  TestCounts counts;
  for (const auto& junit : junit_files) {
    const TestCounts one = count_junit(junit);
    counts.passed += one.passed, counts.failed += one.failed, counts.skipped += one.skipped;
  }
  return counts;
}

}  // namespace suite
