// A command given as one line of text (a user's decompiler, a user's
// runner), split into words as a shell splits them: quotes group, a
// backslash escapes, but nothing is expanded and no shell ever runs it.
#pragma once

#include <string>
#include <vector>

namespace suite {

// Throws std::invalid_argument on an open quote, a trailing backslash or no
// words at all; `what` names the command in the message ("the runner").
std::vector<std::string> split_command_words(const std::string& line, const std::string& what);

}  // namespace suite
