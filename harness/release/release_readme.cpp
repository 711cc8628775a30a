/*
 * Assembles the README as one string, mixing fixed Markdown with values read from the release's
 * index. The identity comes from the index's top level and the run example from its embedded
 * configuration. Identity fields are read with at(), so an index that lacks one throws instead of
 * leaving a gap in the text.
 */
#include "release_readme.h"

namespace suite {

namespace {

// One line that runs a program of the release's first target that can run
// here under an emulator, with the words release.json gives it.
std::string run_example(const nlohmann::json& index) {
  for (const auto& t : index.at("config").at("targets")) {
    // Passes over targets marked as not run, those whose programs carry a suffix such as .exe, and
    // those with no emulator words; a missing exe_suffix counts as empty.
    if (t.contains("not_run") || t.value("exe_suffix", "") != "" || t.at("emulator").empty()) continue;
    std::string line;
    // Every word brings its own trailing space, so the program's path can follow directly, as in
    // "qemu-arm-static -L sysroot/armhf targets/armhf/argcase1".
    for (const auto& w : t.at("emulator")) line += w.get<std::string>() + " ";
    const std::string name = t.at("target");
    return line + "targets/" + name + "/argcase1 a b c; echo $?   # Four! and 0\n";
  }
  // The caller inserts the result between two whole lines, so an empty string just leaves the
  // example out.
  return "";
}

}  // namespace

std::string release_readme(const nlohmann::json& index, const std::vector<std::string>& checkers) {
  const std::string name = index.at("name");
  std::string text = "# " + name + "\n\n";
  text += "The sample-program corpus, version " + index.at("version").get<std::string>() + ", commit " +
          index.at("commit").get<std::string>() + " (" + index.at("date").get<std::string>() + "), from a " +
          index.at("build").get<std::string>() + " build.\n\n";
  text += "## What is here\n\n"
          "| path | what it is |\n|---|---|\n"
          "| `release.json` | the index: per target its emulator and per build the number of binaries and their bytes |\n"
          "| `SHA256SUMS` | the SHA-256 of every other file: `sha256sum -c SHA256SUMS` |\n"
          "| `targets/<target>/` | the binaries, `manifest.json`, a `.truth.json` beside each binary, one directory per build variant, and `licences.json` per build |\n"
          "| `sysroot/<target>/` | the run-time libraries the target's dynamically linked binaries load |\n"
          "| `cases/`, `builds/`, `variants/`, `levels.json`, `source/` | the case tables, build declarations and sources |\n"
          "| `licences/<package>/copyright` | the copyright file of each third-party package a binary contains or loads |\n"
          "| `relink/` | the static builds' own objects and link commands, to relink them against another C library |\n";
  // These rows continue the table above, so they must come before the next heading, whose leading
  // newline ends the table.
  for (const auto& c : checkers) text += "| `" + c + "` | the checker, a static Linux program |\n";
  // Adjacent literals join before + applies, so the example lands after the checksum command and,
  // with its own newline, before the ./check lines.
  text += "\n## Check, run, score\n\n```sh\n"
          "sha256sum -c SHA256SUMS                        # every file as released\n"
          + run_example(index) +
          "./check verify TARGET argcase1 ./rebuilt       # a binary of yours against argcase1's cases (./suite verify's options)\n"
          "./check score TARGET answers/                  # your tool's function starts against the ground truth (./suite score's)\n"
          "```\n\n"
          "The emulator of each target is named in `release.json` (`emulator`); Windows programs (win64) need wine.\n\n"
          "## Licences\n\n"
          "The project's code and the corpus are under the MIT licence (`LICENSE`). Each binary also contains or\n"
          "loads code of third parties (the C library, the compiler's runtime, ...), each under its own licence:\n"
          "`targets/<target>/[<variant>/]licences.json` names them per binary, with their Debian package, version\n"
          "and licence, and `licences/<package>/copyright` holds each package's copyright file.\n";
  return text;
}

}  // namespace suite
