/*
 * Puts the emulator's words before the binary, so an empty emulator runs the binary directly.
 */
#include "target_info.h"

namespace suite {

std::vector<std::string> TargetInfo::command(const std::string& binary, const std::vector<std::string>& args) const {
  std::vector<std::string> argv = emulator;
  argv.push_back(binary);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace suite
