#include "roundtrip.h"

#include <algorithm>

#include "emulator_session.h"
#include "program_rights.h"
#include "verify_text.h"

namespace suite {
namespace fs = std::filesystem;

// Without a default case, a compiler that warns about switches can point out an enumerator added
// without a name here.
const char* result_name(DeliverableRound::Result r) {
  switch (r) {
    case DeliverableRound::Result::not_produced: return "not_produced";
    case DeliverableRound::Result::does_not_compile: return "does_not_compile";
    case DeliverableRound::Result::ran: return "ran";
  }
  return "?";
}

int TargetRound::reexecutable() const {
  return static_cast<int>(std::count_if(rounds.begin(), rounds.end(), [](const auto& r) { return r.reexecutable(); }));
}

namespace {

// Why `deliverable` has no round trip on `target`, or "".
std::string excluded_because(const SuiteConfig& config, const Deliverable& d, const std::string& target) {
  // compile_settings throws for a deliverable that is not built on the target, so leaving it out
  // beforehand keeps it from ending the round for all the others.
  if (auto why = d.not_built_on(target); !why.empty()) return "not built for " + target + ": " + why;
  if (fs::is_directory(config.root / "test" / "source" / d.source))
    return "a program of several files with a build of its own (test/source/" + d.source +
           "); the round trip takes one C file per deliverable";
  return "";
}

// Where the binaries to decompile are staged, and a note when the target
// has no such variant.
fs::path binaries_of(const TargetInfo& info, const std::string& variant) {
  // A variant the target lacks is no error: its binaries come from the directory for "" instead,
  // and `binaries_from` in the result shows which one was used.
  bool has = variant.empty() || std::find(info.variants.begin(), info.variants.end(), variant) != info.variants.end();
  return info.stage_dir_of(has ? variant : "");
}

std::string first_lines(const std::string& text, int lines) {
  std::size_t at = 0;
  // Each search starts just past the newline found before. For "a\nb\nc" and two lines, `at` is 1
  // and then 3, giving "a\nb\n..."; when the newlines run out it is npos and the whole text is
  // returned.
  for (int n = 0; n < lines && at != std::string::npos; ++n) at = text.find('\n', at ? at + 1 : 0);
  return at == std::string::npos ? text : text.substr(0, at) + "\n...";
}

// The deliverables of the round (every one, or those asked for), and those
// whose cases cannot say anything here, excluded with why.
void choose_deliverables(const SuiteConfig& config, const std::string& target, const RoundtripOptions& options,
                         TargetRound& round) {
  for (const auto& name : options.deliverables) config.deliverable(name);  // an unknown name is refused
  for (const auto& [name, d] : config.deliverables) {
    if (!options.deliverables.empty() &&
        std::find(options.deliverables.begin(), options.deliverables.end(), name) == options.deliverables.end())
      continue;
    if (auto why = excluded_because(config, d, target); !why.empty()) {
      round.excluded.push_back({name, why});
      continue;
    }
    round.rounds.push_back({});
    round.rounds.back().deliverable = name;
  }
}

// C for the deliverable at r.source: decompiled from its binary in
// `binaries`, or the user's own file. False (r.why says why) when none came.
bool produce_source(const TargetInfo& info, const RoundtripOptions& options, const fs::path& binaries,
                    DeliverableRound& r) {
  if (options.decompiler) {
    r.binary = binaries / (r.deliverable + info.exe_suffix);
    if (!fs::is_regular_file(r.binary)) {
      r.why = r.binary.string() + " is not staged: run ./suite build";
      return false;
    }
    Decompiled d = decompile(*options.decompiler, r.binary, r.source, options.limits);
    r.log = d.log;
    if (!d.produced) r.why = d.why;
    return d.produced;
  }
  const fs::path given = options.sources / (r.deliverable + ".c");
  if (!fs::is_regular_file(given)) {
    r.why = "no file " + given.string();
    return false;
  }
  fs::copy_file(given, r.source, fs::copy_options::overwrite_existing);
  return true;
}

// A program from r.source with the deliverable's own settings, in `work`.
// False when it does not compile (r.why and r.log say why).
bool compile_round(const SuiteConfig& config, const TargetInfo& info, const fs::path& work, DeliverableRound& r) {
  CompileSettings settings = compile_settings(config, info.target, r.deliverable);
  const fs::path objects = work / "objects" / r.deliverable;
  fs::create_directories(objects);
  CompileRun built = compile_program(settings, {{r.source}, program_path(info, work / r.deliverable), objects});
  if (!built.ok) {
    r.result = DeliverableRound::Result::does_not_compile;
    r.why = built.failed_step + ": " + built.ending;
    r.log = built.messages;
    return false;
  }
  r.result = DeliverableRound::Result::ran;
  r.program = built.binary;
  return true;
}

}  // namespace

TargetRound roundtrip_target(const SuiteConfig& config, const std::string& target, const RoundtripOptions& options,
                             const std::function<void(const std::string&)>& progress) {
  auto say = [&](const std::string& line) {
    if (progress) progress(line);
  };
  const TargetInfo& info = config.target(target);
  TargetRound round;
  round.target = target;
  if (!info.missing.empty()) {
    round.not_run = "cannot be built here: " + info.missing;
    return round;
  }
  // A target that runs no program under its emulator has no rate to give:
  // every case would be skipped, and a program that passes none would
  // count as re-executable.
  if (!info.not_run.empty()) {
    round.not_run = "runs no program: " + info.not_run;
    return round;
  }
  // Before anything is decompiled or compiled: never run unsandboxed unless asked.
  if (options.sandbox)
    if (auto why = cannot_sandbox(info); !why.empty()) throw std::runtime_error(why + " (--no-sandbox runs without)");
  choose_deliverables(config, target, options, round);

  const fs::path work = options.work / target;
  fs::remove_all(work);
  fs::create_directories(work / "objects");
  const fs::path binaries = binaries_of(info, options.variant);
  if (options.decompiler) round.binaries_from = binaries.string();

  // C for each deliverable, then a program from it.
  std::vector<DirectoryScan::Found> programs;
  for (auto& r : round.rounds) {
    const std::string where = target + "/" + r.deliverable;
    r.source = work / (r.deliverable + ".c");
    if (!produce_source(info, options, binaries, r)) {
      say(where + ": not produced: " + r.why);
      continue;
    }
    if (!compile_round(config, info, work, r)) {
      say(where + ": does not compile (" + r.why + "):\n" + first_lines(r.log, 6));
      continue;
    }
    programs.push_back({r.deliverable, r.program});
  }
  fs::remove_all(work / "objects");

  // Every program against its case table, several at once.
  if (!programs.empty()) {
    run_emulator_session(info, "ensure");
    SandboxScope sandbox(options.sandbox);
    std::size_t finished = 0;
    auto verdicts = verify_all(config, info, programs, options.jobs, options.skip_labels,
                               [&](const BinaryVerdict& v) {
                                 say(target + "/" + v.deliverable + ": [" + std::to_string(++finished) + "/" +
                                     std::to_string(programs.size()) + "] " + verdict_line(v));
                               });
    for (auto& v : verdicts)
      for (auto& r : round.rounds)
        if (r.deliverable == v.deliverable && r.result == DeliverableRound::Result::ran) r.verdict = std::move(v);
  }
  return round;
}

}  // namespace suite
