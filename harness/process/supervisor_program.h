// The program that serves the harness's runs (supervisor.h): suite-supervisor
// where the build made it, or a program that carries the supervisor in
// itself (the release's checker, a single static program that is its own
// supervisor when started with a word that says so).
#pragma once

#include <string>
#include <vector>

namespace suite {

// The words that start a supervisor until set_supervisor_words replaces
// them: suite-supervisor where the build made it (supervisor_default.cpp).
// A program that carries its own supervisor defines this itself.
std::vector<std::string> default_supervisor_words();

// The words that start a supervisor, before its own arguments.
const std::vector<std::string>& supervisor_words();

// Makes `words` start every supervisor from now on (process-wide; set once
// at the start, before any program runs).
void set_supervisor_words(std::vector<std::string> words);

}  // namespace suite
