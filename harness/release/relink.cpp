/*
 * Builds a self-contained directory from which one statically linked binary can be linked again.
 * write_relink_kit copies the planned objects and archives, then composes a shell command from the
 * link flags recorded in the manifest entry and the names those copies were given. The command
 * goes into relink.sh beside the copies, and the script changes to its own directory first because
 * it refers to them by bare file name.
 */
#include "relink.h"

#include <algorithm>
#include <stdexcept>

#include "atomic_file.h"
#include "manifest.h"

namespace suite {

namespace {

// A word as a POSIX shell reads it back unchanged.
std::string quoted(const std::string& word) {
  // An empty word has to be quoted too, or the shell would drop it from the command.
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=.,/+:@%") ==
                           std::string::npos)
    return word;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Copies each file into `dir` under a name of its own (its file name; a
// second file of the same name is numbered) and returns those names.
std::vector<std::string> copy_inputs(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& files) {
  // Kept in the order of `files`, since the command links them in the order returned.
  std::vector<std::string> names;
  for (const auto& f : files) {
    if (!std::filesystem::is_regular_file(f))
      throw std::runtime_error(f.string() + " is missing: the static build's object files are read from its build tree "
                               "(run ./suite build)");
    std::string name = f.filename().string();
    // Three inputs called main.o from different directories become main.o, 2-main.o and 3-main.o.
    for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n)
      name = std::to_string(n) + "-" + f.filename().string();
    std::filesystem::copy_file(f, dir / name, std::filesystem::copy_options::overwrite_existing);
    names.push_back(name);
  }
  return names;
}

}  // namespace

void write_relink_kit(const std::filesystem::path& dir, const nlohmann::json& entry, const PlannedBinary& planned) {
  std::filesystem::create_directories(dir);
  std::vector<std::string> objects = copy_inputs(dir, planned.objects);
  std::vector<std::string> archives = copy_inputs(dir, planned.libraries);
  // Only the linker's file name is kept, so the script looks it up on PATH and not at the place it
  // had on the build machine.
  std::string linker = std::filesystem::path(entry.at(manifest_key::linker).get<std::string>()).filename().string();
  std::string command = "${LINKER:-" + linker + "}";
  for (const auto& f : entry.at(manifest_key::link_flags)) command += " " + quoted(f.get<std::string>());
  for (const auto& o : objects) command += " " + quoted(o);
  // Archives come after the objects because a linker commonly takes from an archive only the
  // members that resolve symbols still undefined at that point.
  for (const auto& a : archives) command += " " + quoted(a);
  const std::string output = entry.at(manifest_key::deliverable).get<std::string>();
  // The quoted "$@" passes each extra argument on as one word, and adds nothing when there are
  // none.
  command += " -o " + quoted(output) + " \"$@\"";
  std::string script =
      "#!/bin/sh\n"
      "# Links " + output + " again from its own objects, as its build linked it (" + linker + " and these flags).\n"
      "# LINKER=... names another linker driver; further words (another C library: -nostdlib, -L DIR, ...)\n"
      "# are passed on after the objects.\n"
      "set -e\n"
      "cd \"$(dirname \"$0\")\"\n" + command + "\n";
  // Written last, so a missing input throws before the script is written; the mode lets it be run
  // as ./relink.sh.
  write_atomically(dir / "relink.sh", script, std::filesystem::perms(0755));
}

// The paths in this text repeat the layout write_release gives the kits, so the two have to change
// together.
std::string relink_readme() {
  return "# Relinking the statically linked binaries\n\n"
         "The binaries of the `static` builds contain the target's C library (glibc, LGPL-2.1-or-later) and\n"
         "the compiler's runtime. So that you can link them against another version of the C library, each\n"
         "has a directory here, `relink/<target>/<variant>/<deliverable>/`, with the program's own object\n"
         "files (and the project's archives it links, if any) exactly as its build compiled them, and\n"
         "`relink.sh`, the command its build linked it with:\n\n"
         "```sh\n"
         "cd relink/aarch64/static/addcall && ./relink.sh                      # the same link, with the cross compiler on PATH\n"
         "LINKER=my-gcc ./relink.sh -nostdlib my-crt1.o -L /my/libc -lc -lgcc   # another C library\n"
         "```\n\n"
         "The link flags are as the manifest records them (`targets/<target>/<variant>/manifest.json`).\n"
         "The sample sources themselves are in `source/`, under the MIT licence (`LICENSE`).\n";
}

}  // namespace suite
