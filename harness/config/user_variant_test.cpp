/*
 * Drives read_user_variant with files written to a temporary directory, and find_program with
 * paths of the machine it runs on. A table pairs each file's name and text with either the
 * compilers it must resolve to or a piece of the error it must raise. The reader is given a
 * configuration built in memory and a finder that knows a fixed list of names, so no compiler has
 * to be installed. The last test calls the real finder and needs a system with /bin/sh.
 */
#include "user_variant.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace suite {
namespace {

namespace fs = std::filesystem;

// A suite of three targets (win64 without variants), one tree variant and
// one deliverable; compilers "found" by name from a fixed list.
SuiteConfig small_suite() {
  SuiteConfig config;
  // The order matters: it is the suite's order, in which the targets must be read back and in
  // which the unknown-target error lists them.
  for (auto [name, triple, variants] : {std::tuple{"x86_64", "x86_64-linux-gnu", true},
                                        std::tuple{"aarch64", "aarch64-linux-gnu", true},
                                        std::tuple{"win64", "x86_64-w64-mingw32", false}}) {
    TargetInfo t;
    t.target = name;
    t.triple = triple;
    // An empty list means the target takes no variants: "all" passes over win64, and a file that
    // names it is refused.
    if (variants) t.variants = {"clang"};
    config.targets.push_back(t);
  }
  // Goes through parse_variant like an entry of suite.json, so it needs the same two parts, name
  // and declaration.
  config.variants["clang"] = parse_variant({{"name", "clang"}, {"declaration", {{"note", "n"}, {"compiler", "clang"}}}});
  config.deliverables["argcase1"] = Deliverable{"argcase1", "argcase", "argcase.c", {}, "", {}, {}};
  // The unknown-key row expects the message to list these from the front (note, compiler, flags),
  // so the first three must keep their order.
  config.variant_keys = {"note", "compiler", "flags", "flags_note", "link_flags", "strip", "static", "debug_info",
                         "stand_ins", "leaves_out_labels", "rules_off"};
  return config;
}

// Given to read_user_variant as its ProgramFinder. A known bare name is put under /usr/bin, a
// known path comes back as it is, and anything else gives the empty string that means not found:
// clang-16 becomes /usr/bin/clang-16, clang-17 gives "".
std::string fake_find(const std::string& command) {
  for (const char* known : {"clang-16", "x86_64-linux-gnu-gcc-11", "aarch64-linux-gnu-gcc-11", "/opt/cc/bin/gcc"})
    if (command == known) return command.starts_with("/") ? command : "/usr/bin/" + command;
  return "";
}

// One file and what must come of it. A non-empty error makes the row a refusal, and its compilers
// are then not looked at.
struct Row {
  const char* what;
  const char* file;  // its name gives the variant's
  const char* text;
  const char* error;  // "" when it is read
  // The keys also say which targets must be read back.
  std::map<std::string, std::string> compilers;
};

TEST(UserVariant, ReadsOrRefusesAFile) {
  const Row rows[] = {
      {"clang on two targets", "clang16.json",
       R"({"note": "clang 16", "compiler": "clang", "command": "clang-16", "targets": ["aarch64", "x86_64"],
           "leaves_out_labels": {"slow": "minutes under emulation"}})",
       "", {{"x86_64", "/usr/bin/clang-16"}, {"aarch64", "/usr/bin/clang-16"}}},
      {"gcc by the triple, on every target that has variants", "gcc11.json",
       R"({"note": "gcc 11", "command": "{triple}-gcc-11", "targets": "all"})",
       "", {{"x86_64", "/usr/bin/x86_64-linux-gnu-gcc-11"}, {"aarch64", "/usr/bin/aarch64-linux-gnu-gcc-11"}}},
      {"gcc by a path per target", "mine.json",
       R"({"note": "mine", "command": {"aarch64": "/opt/cc/bin/gcc"}, "targets": ["aarch64"]})",
       "", {{"aarch64", "/opt/cc/bin/gcc"}}},
      {"a tree variant's name", "clang.json", R"({"note": "n", "command": "clang-16", "targets": ["x86_64"]})",
       "the tree already has a variant named 'clang'", {}},
      {"a deliverable's name", "argcase1.json", R"({"note": "n", "command": "clang-16", "targets": ["x86_64"]})",
       "'argcase1' is a deliverable", {}},
      {"the primary build's name", "primary.json", R"({"note": "n", "command": "clang-16", "targets": ["x86_64"]})",
       "'primary' names the primary builds", {}},
      {"a name that cannot be a directory and a test name", "My-CC.json",
       R"({"note": "n", "command": "clang-16", "targets": ["x86_64"]})", "must be lower-case letters", {}},
      {"a compiler not found", "clang17.json",
       R"({"note": "n", "compiler": "clang", "command": "clang-17", "targets": ["x86_64"]})",
       "the compiler for x86_64, clang-17, is not found on the PATH", {}},
      {"a compiler path not found", "mine.json", R"({"note": "n", "command": "/opt/none/gcc", "targets": ["x86_64"]})",
       "the compiler for x86_64, /opt/none/gcc, is not found (or is not an executable file)", {}},
      {"no compiler", "mine.json", R"({"note": "n", "targets": ["x86_64"]})", "'command' must name the compiler", {}},
      {"an unknown key", "mine.json", R"({"note": "n", "command": "clang-16", "targets": ["x86_64"], "flag": ["-O3"]})",
       "unknown key 'flag' in a variant file (known: note, compiler, flags,", {}},
      {"an unknown target", "mine.json", R"({"note": "n", "command": "clang-16", "targets": ["vax"]})",
       "no target named 'vax' (the targets: x86_64, aarch64, win64)", {}},
      {"a target without variants", "mine.json", R"({"note": "n", "command": "clang-16", "targets": ["win64"]})",
       "target win64 has no build variants", {}},
      {"one gcc driver for several targets", "mine.json",
       R"({"note": "n", "command": "x86_64-linux-gnu-gcc-11", "targets": ["x86_64", "aarch64"]})",
       "a gcc driver compiles for one: write {triple} in it", {}},
      {"a target given no compiler", "mine.json",
       R"({"note": "n", "command": {"aarch64": "/opt/cc/bin/gcc"}, "targets": ["aarch64", "x86_64"]})",
       "'command' gives no compiler for x86_64", {}},
      {"a stripped variant", "mine.json", R"({"note": "n", "strip": true, "command": "clang-16", "targets": ["x86_64"]})",
       "'strip' makes a variant of the primary binary itself", {}},
      {"another kind of driver", "mine.json",
       R"({"note": "n", "compiler": "icc", "command": "clang-16", "targets": ["x86_64"]})",
       "'compiler' is the kind of driver, \"gcc\" or \"clang\", not 'icc'", {}},
      {"no note", "mine.json", R"({"command": "clang-16", "targets": ["x86_64"]})", "'note' must say", {}},
      {"a rule that does not exist", "mine.json",
       R"({"note": "n", "command": "clang-16", "targets": ["x86_64"], "rules_off": {"colour": "why"}})",
       "rules_off names 'colour', which is no kind of binary rule", {}},
      {"not JSON", "mine.json", R"({"note": "n",)", "is not JSON", {}},
  };
  const SuiteConfig config = small_suite();
  // The process id keeps two runs at the same time out of each other's directory, which every row
  // empties.
  const fs::path dir = fs::temp_directory_path() / ("user-variant-test-" + std::to_string(::getpid()));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / row.file;
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is read.
    std::ofstream(file) << row.text;
    if (*row.error) {
      try {
        read_user_variant(file, config, fake_find);
        // Reached only when nothing was thrown; it records the failure and lets the remaining rows
        // run.
        ADD_FAILURE() << "read, though it should be refused with: " << row.error;
      } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // The path must come first, so that the user sees which file is meant; the row's own text
        // may stand anywhere in the message.
        EXPECT_TRUE(message.starts_with(file.string() + ": ")) << message;
        EXPECT_NE(message.find(row.error), std::string::npos) << message;
      }
      continue;
    }
    const UserVariant user = read_user_variant(file, config, fake_find);
    EXPECT_EQ(user.variant.name, file.stem().string());
    EXPECT_EQ(user.compilers, row.compilers);
    std::vector<std::string> targets;
    // Walks the configuration and not the map, whose keys are sorted. For the first row the map
    // and the file both put aarch64 first, yet the targets must come back as x86_64, aarch64.
    for (const auto& t : config.targets)
      if (row.compilers.contains(t.target)) targets.push_back(t.target);
    EXPECT_EQ(user.targets, targets) << "in the suite's order";
    EXPECT_FALSE(user.variant.declaration.contains("command"));
    EXPECT_FALSE(user.variant.declaration.contains("targets"));
  }
  fs::remove_all(dir);
}

// Only the end of the path found for sh is compared, since its directory depends on the PATH of
// the machine.
TEST(UserVariant, FindsAProgramOnThePathOrByItsPath) {
  EXPECT_TRUE(find_program("sh").ends_with("/sh")) << find_program("sh");
  EXPECT_EQ(find_program("/bin/sh"), "/bin/sh");
  EXPECT_EQ(find_program("no-such-compiler-anywhere"), "");
  EXPECT_EQ(find_program("/etc/passwd"), "") << "not executable";
  // Directories usually have their execute bits set, so a check of the permission alone would
  // accept this one.
  EXPECT_EQ(find_program("/usr/bin"), "") << "a directory";
}

}  // namespace
}  // namespace suite
