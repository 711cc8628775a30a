#include "check_result.h"

#include "labels.h"
#include "result_file.h"

namespace suite {

std::filesystem::path write_result(const SuiteConfig& config, const std::string& run, const std::string& target,
                                   const std::string& variant, const std::string& deliverable,
                                   const std::string& status, const std::string& summary, const Runner& runner,
                                   const CheckOutcome* outcome) {
  TestResult r;
  r.target = target;
  r.variant = variant;
  r.deliverable = deliverable;
  r.status = status;
  r.summary = summary;
  r.runner = runner;
  r.run = run;
  r.checked = utc_now();
  if (outcome) {
    r.shape_seconds = outcome->shape_seconds;
    // Shapes left unchecked on this binary, each with the reason, for every
    // report that shows the result.
    for (const auto& s : outcome->shapes) {
      if (outcome->shapes_reported)
        r.shapes.push_back({s.shape, s.verdict.status == ShapeVerdict::Status::holds,
                            (s.verdict.status == ShapeVerdict::Status::narrowed ? "not checked on this target: " : "") +
                                s.verdict.detail});
      else if (s.verdict.status == ShapeVerdict::Status::narrowed)
        r.narrowed.push_back({s.shape, s.verdict.detail});
    }
  }
  return write_result_file(config.results_dir, r);
}

}  // namespace suite
