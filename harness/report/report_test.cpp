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
