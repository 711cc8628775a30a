/*
 * Builds the single command-line string for a Windows program by quoting each word and joining
 * them with spaces. Backslashes are counted instead of written at once, because the number needed
 * depends on what follows them.
 */
#include "windows_command_line.h"

namespace suite {

std::string quote_windows_word(const std::string& word) {
  bool quoted = word.empty() || word.find_first_of(" \t") != std::string::npos;
  std::string out;
  if (quoted) out += '"';
  size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // One backslash before a quote gives 2 * 1 + 1 = 3 backslashes, then the quote.
      out.append(2 * backslashes + 1, '\\');  // each backslash doubled, then the quote escaped
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(quoted ? 2 * backslashes : backslashes, '\\');  // doubled only before the closing quote
  if (quoted) out += '"';
  return out;
}

std::string windows_command_line(const std::string& program, const std::vector<std::string>& words) {
  std::string path = program;
  for (char& c : path)
    if (c == '/') c = '\\';
  std::string line = "\"Z:" + path + "\"";
  for (const auto& word : words) line += " " + quote_windows_word(word);
  return line;
}

}  // namespace suite
