/*
 * Works out where a target's binaries are staged, how they are started and with which variables,
 * and what their text output looks like. An empty emulator or a zero limit leaves the plain
 * behaviour of a native program.
 */
#include "target_info.h"

#include "windows_command_line.h"

namespace suite {

std::filesystem::path TargetInfo::staged_binary(const std::string& deliverable, const std::string& variant) const {
  return stage_dir_of(variant) / (deliverable + exe_suffix);
}

std::vector<std::string> TargetInfo::command(const std::string& binary, const std::vector<std::string>& args) const {
  std::vector<std::string> argv = emulator;
  argv.push_back(binary);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::map<std::string, std::string> TargetInfo::environment(const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> env = emulator_env;
  // Assignment through [] replaces an emulator setting of the same name, where insert would keep
  // it.
  for (const auto& [name, value] : extra) env[name] = value;
  return env;
}

std::string TargetInfo::cannot_pass(const std::string& binary, const std::vector<std::string>& args) const {
  if (max_command_line == 0) return "";
  size_t length = windows_command_line(binary, args).size() + 1;  // with its terminating null
  if (length <= max_command_line) return "";
  return "its command line would be " + std::to_string(length) + " characters with the terminating null; " + target +
         " passes at most " + std::to_string(max_command_line);
}

std::string TargetInfo::as_written(const std::string& text) const {
  if (newline != "crlf") return text;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    // Each '\n' gets its '\r' whatever stands before it, so "\r\n" comes out as "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace suite
