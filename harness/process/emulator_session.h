// The preparation that a target's emulator needs before it runs many
// programs, and its end afterwards, through the helper that the target
// declares (SUITE_SESSION; for wine: tools/wine-session, which makes the
// prefix once and keeps one server alive for the whole run). Targets that
// declare none need nothing, and these calls do nothing for them.
#pragma once

#include <string>

#include "target_info.h"

namespace suite {

// Runs the target's helper with `verb`: "start" (kept until "stop"),
// "ensure" (started on demand, ends by itself after a while) or "stop",
// with the target's emulator settings in its environment and its output
// shown. Run as root, SUITE_PROGRAM_IDS=UID:GID in its environment names the
// program user (program_rights.h), whom the emulator's state and servers
// must belong to. Throws, saying what failed, when the helper fails.
void run_emulator_session(const TargetInfo& target, const std::string& verb);

}  // namespace suite
