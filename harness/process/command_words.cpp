/*
 * Splits the line in one left-to-right pass, with `quote` holding the open quote character or 0.
 */
#include "command_words.h"

#include <stdexcept>

namespace suite {

std::vector<std::string> split_command_words(const std::string& line, const std::string& what) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word += c;
    } else if (c == '\\' && quote != '\'') {
      // Tested before the double-quote branch, so a backslash also escapes inside double quotes,
      // whatever character follows.
      if (++i == line.size()) throw std::invalid_argument(what + " ends in a backslash");
      word += line[i];
      in_word = true;
    } else if (quote == '"') {
      if (c == '"') quote = 0;
      else word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      // Set even if the quotes hold nothing, so '' still yields an empty word.
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has unspecified contents.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quote) throw std::invalid_argument(what + " has an unclosed " + quote);
  // The last word may have no blank after it.
  if (in_word) words.push_back(std::move(word));
  if (words.empty()) throw std::invalid_argument(what + " is empty");
  return words;
}

}  // namespace suite
