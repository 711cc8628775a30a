#include "labels.h"

namespace suite {

std::string build_label(const std::string& target, const std::string& variant) {
  return variant.empty() ? target : target + "/" + variant;
}

std::string run_label(const std::string& target, const std::string& variant, const std::string& deliverable) {
  return build_label(target, variant) + "/" + deliverable;
}

std::string counts_text(long passed, long failed, long skipped) {
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " + std::to_string(skipped) +
         " skipped";
}

std::string counts_text(long passed, long failed, long expected_failed, long unexpected_passed, long skipped) {
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " + std::to_string(expected_failed) +
         (expected_failed == 1 ? " expected failure, " : " expected failures, ") + std::to_string(unexpected_passed) +
         (unexpected_passed == 1 ? " unexpected pass, " : " unexpected passes, ") + std::to_string(skipped) +
         " skipped";
}

}  // namespace suite
