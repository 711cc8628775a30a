// The result file of one check, as the closing table and the page read it:
// a check's outcome mapped onto the result file (cases/result_file.h, its
// one writer and reader).
#pragma once

#include <filesystem>
#include <string>

#include "check.h"
#include "runner.h"
#include "suite_config.h"

namespace suite {

// The per-(target, variant, deliverable) result that the closing table is
// made from: <results_dir>/<target>/<deliverable>.json for the primary build,
// <results_dir>/<target>/<variant>/<deliverable>.json (with a "variant" key)
// for a variant. Each names the runner its cases ran under (or would have):
// "runner": {"words": [...], "version": "..."}, when it was checked
// ("checked", UTC) and how long its shapes took ("shape_seconds").
// `run` is the id of the test run it is checked in, recorded as "run"; a
// check outside any run ("") writes <results_dir>/later/<target>[/<variant>]/
// <deliverable>.json instead, so that the run's own result stays as the run
// left it. `outcome` gives the shapes (nullptr: none checked). Returns the
// file written.
std::filesystem::path write_result(const SuiteConfig& config, const std::string& run, const std::string& target,
                                   const std::string& variant, const std::string& deliverable,
                                   const std::string& status, const std::string& summary, const Runner& runner,
                                   const CheckOutcome* outcome = nullptr);

}  // namespace suite
