/*
 * Builds and splits the labels of builds and runs, words the test counts and converts UTC times.
 * Building and splitting undo each other while target and deliverable hold no slash: a run label
 * is cut at its last slash, and the text before it goes through parse_build_label, which cuts at
 * the first.
 */
#include "labels.h"

#include <time.h>

#include <chrono>

namespace suite {

std::string build_label(const std::string& target, const std::string& variant) {
  return variant.empty() ? target : target + "/" + variant;
}

BuildName parse_build_label(std::string_view label) {
  const size_t slash = label.find('/');
  if (slash == std::string_view::npos) return {std::string(label), ""};
  return {std::string(label.substr(0, slash)), std::string(label.substr(slash + 1))};
}

RunName parse_run_label(std::string_view label) {
  const size_t slash = label.rfind('/');
  // Without a slash both build fields stay empty.
  if (slash == std::string_view::npos) return {{}, std::string(label)};
  return {parse_build_label(label.substr(0, slash)), std::string(label.substr(slash + 1))};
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

namespace {
constexpr const char* kUtcFormat = "%Y-%m-%dT%H:%M:%SZ";
}

std::string utc_text(std::time_t time) {
  std::tm tm{};
  // gmtime_r fills the caller's struct, so concurrent calls share no static buffer.
  gmtime_r(&time, &tm);
  char text[32];
  std::strftime(text, sizeof text, kUtcFormat, &tm);
  return text;
}

std::string utc_now() { return utc_text(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())); }

std::optional<std::time_t> utc_time(const std::string& text) {
  std::tm tm{};
  const char* end = strptime(text.c_str(), kUtcFormat, &tm);
  // A null end means the text did not match the format; a character left over after the Z is
  // refused too.
  if (!end || *end) return std::nullopt;
  // timegm reads the fields as UTC, where mktime would apply the local zone and break the round
  // trip with utc_text.
  return timegm(&tm);
}

}  // namespace suite
