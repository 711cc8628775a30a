// The JSON of `verify`, for a machine to read:
// {"target", "directory" (absent for one binary), "binaries": [one
// object per binary: "target", "deliverable", "binary" (the path as given),
// "result" ("pass", "fail" or "error"), "passed", "failed", "skipped" (case
// counts), "failures": [{"name", "verdict", "detail"} per failed case, the
// detail as the text report words it], "error" (why the cases did not run,
// on an error only)], "missing": [deliverables with no file], "ignored":
// [{"name", "why"}], "runner": {"words", "version"}, "cases": {"passed",
// "failed", "expected_failed", "unexpected_passed", "skipped"} over every
// binary, and "expectations" (the file) and "baseline" (the comparison) when
// given; "staged" ("primary", a variant or "all") when the target's staged
// corpus was verified}. Each binary's object also has "variant" for a staged
// variant's binary, the counts "expected_failed" and "unexpected_passed",
// and "cases": [{"name", "result" (pass, fail, expected_fail,
// unexpected_pass, skipped), "verdict" and "detail" where it did not pass,
// "expected": the user's reason where an expectation applied}]; "failures"
// lists the fails and the unexpected passes.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "verify_run.h"

namespace suite {

// One binary's object of "binaries".
nlohmann::json verdict_json(const BinaryVerdict& v);

nlohmann::json verify_json(const VerifyRun& run);

// Writes verify_json(run) to `file`, making its directory.
void write_verify_json(const VerifyRun& run, const std::filesystem::path& file);

}  // namespace suite
