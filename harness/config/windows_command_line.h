// The one command line that a Windows program receives in place of an
// argument vector, as it is built from the words under wine: the program's
// path as Windows names it (the unix root is drive Z:), always quoted, then
// each word quoted by the rules that the C runtime's start-up undoes when it
// splits the line back into argv, so every word arrives as it was given.
#pragma once

#include <string>
#include <vector>

namespace suite {

// One word as the C runtime's parser reads it back: unquoted unless it is
// empty or holds a space or tab; inside quotes, a quote is escaped with a
// backslash and the backslashes right before a quote (or before the closing
// quote) are doubled. A word without quotes keeps its backslashes, and a
// quote in it is escaped all the same.
std::string quote_windows_word(const std::string& word);

// "Z:\path\to\program.exe" followed by every word, quoted, one space apart.
std::string windows_command_line(const std::string& program, const std::vector<std::string>& words);

}  // namespace suite
