/*
 * Builds C sources into a program with the compiler and flags recorded in a target's stage plan.
 * compile_settings picks the settings, and compile_program takes them, running the compiler once
 * per source and once more to link. Every step goes through run_step, which fills in one shared
 * CompileRun, so the first step that fails ends the build and leaves its name, command and ending
 * there. A failed compile is therefore a returned result, while a compiler that cannot start is an
 * exception.
 */
#include "compile.h"

#include <fstream>
#include <stdexcept>

#include "stage_plan.h"
#include "subprocess.h"

namespace suite {
namespace fs = std::filesystem;

namespace {

// The text is only for messages, since run_step passes argv itself to the spawn: {"cc", "-o", "a
// b"} reads cc -o 'a b', and an empty word shows as ''.
std::string command_line(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& word : argv) {
    bool plain = !word.empty() && word.find_first_of(" \t\n'\"\\$`*?;&|<>()") == std::string::npos;
    out += (out.empty() ? "" : " ") + (plain ? word : "'" + word + "'");
  }
  return out;
}

// Runs one step; false (with the run's facts set) when it did not exit 0.
bool run_step(const std::vector<std::string>& argv, const CompileRequest& request, CompileRun& run,
              const std::string& step) {
  SpawnRequest spawn;
  spawn.argv = argv;
  spawn.timeout = request.timeout;
  spawn.capture = request.capture;
  spawn.stdout_limit = spawn.stderr_limit = 4 << 20;  // a compiler's messages, however many
  SpawnResult result = spawn_and_wait(spawn);
  // Added before the ending is looked at, so warnings from steps that succeeded are kept ahead of
  // a later step's errors.
  run.messages += result.stdout_bytes + result.stderr_bytes;
  if (result.ending == SpawnResult::Ending::failed_to_start)
    throw std::runtime_error("cannot run the compiler " + argv[0] + ": " + result.start_error);
  if (result.ending == SpawnResult::Ending::exited && result.exit_status == 0) return true;
  run.failed_step = step;
  run.command = command_line(argv);
  run.ending = describe_ending(result);
  return false;
}

}  // namespace

CompileSettings compile_settings(const SuiteConfig& config, const std::string& target, const std::string& like) {
  const TargetInfo& info = config.target(target);
  if (!like.empty()) {
    const Deliverable& d = config.deliverable(like);  // an unknown name is refused with the known ones
    if (auto why = d.not_built_on(target); !why.empty())
      throw std::runtime_error(like + " is not built for " + target + " (" + why + "), so it has no settings there");
  }
  if (!info.missing.empty())
    throw std::runtime_error("target " + info.target + " cannot be built here: " + info.missing);
  const StagePlan plan = read_stage_plan(stage_plan_path(info.build_dir, ""));
  // A named build replaces all three of these below rather than adding to them, so its plan entry
  // must carry complete flag lists.
  CompileSettings settings{target, like, plan.compiler, plan.compile_flags, plan.link_flags};
  if (like.empty()) return settings;
  const PlannedBinary* entry = plan.find(like);
  if (!entry) throw std::runtime_error(like + " has no entry in " + plan.file.string() + ": run ./suite build");
  if (fs::is_directory(config.root / entry->source))
    throw std::runtime_error(like + " is a program of several files with its own build (" + entry->source +
                             "); its settings are not one C build's");
  settings.compiler = entry->compiler;
  settings.compile_flags = entry->compile_flags;
  settings.link_flags = entry->link_flags;
  return settings;
}

fs::path program_path(const TargetInfo& target, const fs::path& out) {
  // With the suffix ".exe", "out/prog" becomes "out/prog.exe", while "out/prog.exe" stays as it
  // is.
  if (target.exe_suffix.empty() || out.string().ends_with(target.exe_suffix)) return out;
  fs::path with = out;
  with += target.exe_suffix;
  return with;
}

CompileRun compile_program(const CompileSettings& settings, const CompileRequest& request) {
  if (request.sources.empty()) throw std::runtime_error("no source to compile");
  CompileRun run;
  // Grows during the loop: compiler, link flags, then the objects in the order of the sources.
  std::vector<std::string> link = {settings.compiler};
  link.insert(link.end(), settings.link_flags.begin(), settings.link_flags.end());
  for (std::size_t i = 0; i < request.sources.size(); ++i) {
    const fs::path& source = request.sources[i];
    // Numbered, so that sources of one name in several directories keep apart.
    const fs::path object = request.objects / (std::to_string(i) + "-" + source.stem().string() + ".o");
    std::vector<std::string> compile = {settings.compiler};
    compile.insert(compile.end(), settings.compile_flags.begin(), settings.compile_flags.end());
    compile.insert(compile.end(), {"-c", source.string(), "-o", object.string()});
    if (!run_step(compile, request, run, "compile " + source.string())) return run;
    link.push_back(object.string());
  }
  // Set before the link runs, so a failed link leaves a path here too; `ok` alone tells whether
  // the program was built.
  run.binary = request.out;
  link.insert(link.end(), {"-o", run.binary.string()});
  if (!run_step(link, request, run, "link")) return run;
  run.ok = true;
  return run;
}

}  // namespace suite
