// What the checker needs of the machine beyond itself, fitted to a root
// that has nothing else (no /tmp, no /dev, no /proc, no account for the
// program user, no emulator for a target): each missing piece either has
// a stand-in or is stepped around, and says so in one line, once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "suite_config.h"

namespace suite {

// Fits the process to the machine before anything runs: a temporary
// directory under the release's results/ where the system has none, and
// programs run as the invoking user where the program user cannot reach
// the release. Returns the notes to print.
std::vector<std::string> fit_process_to_machine(const std::filesystem::path& release);

// Fits `config`'s `target` to the machine, unless the user brings a runner
// (`runner_given`): a target of the checker's own instruction set runs its
// programs natively, not under its emulator; a natively run target whose dynamic loader the machine
// lacks runs its programs through the one in the release's sysroot; a
// target whose declared emulator is not on PATH here is not run, with that
// reason. Returns the notes to print.
std::vector<std::string> fit_config_to_machine(SuiteConfig& config, const std::string& target, bool runner_given);

}  // namespace suite
