#include "report.h"

#include <gtest/gtest.h>

#include <fstream>

namespace suite {
namespace {

TEST(Report, CountsCtestJunitOutcomes) {
  auto path = std::filesystem::path(::testing::TempDir()) / "junit.xml";
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="x" tests="4">
  <testcase name="sparc/argcase1" status="run"><system-out>ok</system-out></testcase>
  <testcase name="sparc/argcase2" status="fail"><failure message="Failed"/></testcase>
  <testcase name="win/argcase1" status="notrun"><skipped message="Skipped"/></testcase>
  <testcase name="harness/x" status="run"/>
</testsuite>)";
  TestCounts c = count_junit(path);
  EXPECT_EQ(c.passed, 2);
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(c.skipped, 1);
}

}  // namespace
}  // namespace suite

namespace suite {
namespace {

// A result names its runner; one that does not is refused, naming the file.
TEST(TestResults, ReadTheRunnerOrRefuseAResultWithoutOne) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "results-runner";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "armhf");
  std::ofstream(dir / "armhf" / "argcase1.json")
      << R"({"target": "armhf", "deliverable": "argcase1", "status": "pass", "summary": "s",
            "runner": {"words": ["qemu-arm", "-cpu", "arm1136"], "version": "qemu-arm version 7.2"}})";
  auto results = load_results(dir);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].runner.words, (std::vector<std::string>{"qemu-arm", "-cpu", "arm1136"}));
  EXPECT_EQ(runners_by_target(results).at("armhf").size(), 1u);
  std::ofstream(dir / "armhf" / "argcase2.json")
      << R"({"target": "armhf", "deliverable": "argcase2", "status": "pass", "summary": "s"})";
  try {
    load_results(dir);
    FAIL() << "a result without a runner was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("argcase2.json: the result names no runner"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace suite
