// The report page of a test run: one static HTML file that a browser opens
// from disk, fetching nothing (its style and script are inline, its pictures
// embedded). It shows the matrix of deliverables by targets (and build
// variants where results or manifests have them) with pass, fail or skip,
// each skip's reason and each narrowed shape's reason in place, the facts
// that each binary's manifest records a hover or a click away, the closing
// count of every test, the results checked after the run in a list of their
// own, where the run's time went by kind, and the pictures that the tests
// kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ctest_tests.h"
#include "suite_config.h"
#include "test_kind.h"
#include "test_results.h"

namespace suite {

struct ReportPageInputs {
  const SuiteConfig& config;  // targets, deliverables, stage dirs (manifests)
  const RunResults& run;      // the run (or the shards merged), as loaded for the text report
  TestCounts counts;          // every test of the run (count_tests), as the text report gives them
  const RunTime& time;        // where its time went, as the text report tells it
  // One directory per deliverable whose tests keep pictures (e.g.
  // artifacts/dimtext/): every PNG in it is shown, identical ones once.
  std::filesystem::path artifacts_dir;
};

std::string report_page_html(const ReportPageInputs& inputs);

// Writes the page, making its directory.
void write_report_page(const ReportPageInputs& inputs, const std::filesystem::path& file);

// Text made safe for HTML, in element content and quoted attributes alike.
std::string html_escape(std::string_view text);

}  // namespace suite
