/*
 * Keeps one process-wide word list in a function-local static, filled from the defaults on first
 * use, even when that use replaces it.
 */
#include "supervisor_program.h"

#include <utility>

namespace suite {

namespace {

std::vector<std::string>& current_supervisor_words() {
  static std::vector<std::string> words = default_supervisor_words();
  return words;
}

}  // namespace

const std::vector<std::string>& supervisor_words() { return current_supervisor_words(); }

void set_supervisor_words(std::vector<std::string> replacement) { current_supervisor_words() = std::move(replacement); }

}  // namespace suite
