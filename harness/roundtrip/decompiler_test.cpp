// The decompiler command: how its line is split and its placeholders filled,
// and how a run ends as C produced or as why not, contained in a fresh
// directory. Stand-in decompilers are the system's own small tools.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "decompiler.h"
#include "temp_dir.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

struct SplitRow {
  std::string name;
  std::string line;
  std::vector<std::string> words;  // empty: refused
  std::string refusal;             // part of the message
};

void PrintTo(const SplitRow& row, std::ostream* out) { *out << row.name; }

class SplitCommand : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitCommand, GivesTheWordsOrRefuses) {
  const SplitRow& row = GetParam();
  if (row.words.empty()) {
    try {
      parse_decompiler_command(row.line);
      FAIL() << "accepted " << row.line;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(row.refusal), std::string::npos) << e.what();
    }
    return;
  }
  EXPECT_EQ(parse_decompiler_command(row.line).words, row.words);
}

INSTANTIATE_TEST_SUITE_P(
    Decompiler, SplitCommand,
    ::testing::Values(
        SplitRow{"plain", "tool -x {binary} {output}", {"tool", "-x", "{binary}", "{output}"}},
        SplitRow{"spaces_between", "  tool\t{binary}   {output} ", {"tool", "{binary}", "{output}"}},
        SplitRow{"quotes_group", "'my tool' \"-o {output}\" {binary}", {"my tool", "-o {output}", "{binary}"}},
        SplitRow{"nothing_expanded", "tool $HOME `id` *.c ; {binary}", {"tool", "$HOME", "`id`", "*.c", ";", "{binary}"}},
        SplitRow{"backslash_escapes", "tool a\\ b \"q\\\"\" {binary}", {"tool", "a b", "q\"", "{binary}"}},
        SplitRow{"empty_word", "tool '' {binary}", {"tool", "", "{binary}"}},
        SplitRow{"open_quote", "tool '{binary}", {}, "unclosed '"},
        SplitRow{"trailing_backslash", "tool {binary} \\", {}, "backslash"},
        SplitRow{"empty", "   ", {}, "empty"},
        SplitRow{"no_binary", "tool {output}", {}, "{binary}"}),
    [](const auto& info) { return info.param.name; });

TEST(Decompiler, PlaceholdersFillWholeWordsOnce) {
  DecompilerCommand command = parse_decompiler_command("tool --in={binary} {output} '{binary} {output}'");
  EXPECT_TRUE(command.writes_file());
  // A path holding a placeholder's text and a space stays one word, as given.
  auto argv = decompiler_argv(command, "/d/a b{output}", "/d/x.c");
  EXPECT_EQ(argv, (std::vector<std::string>{"tool", "--in=/d/a b{output}", "/d/x.c", "/d/a b{output} /d/x.c"}));
  EXPECT_FALSE(parse_decompiler_command("tool {binary}").writes_file());
}

struct RunRow {
  std::string name;
  std::string line;                 // {here}: this test's fixture directory
  bool produced;
  std::string why;                  // part of the reason when not produced
  std::string c;                    // the C written, when produced ("{binary bytes}": the binary's own)
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
};

void PrintTo(const RunRow& row, std::ostream* out) { *out << row.name; }

class RunDecompiler : public ::testing::TestWithParam<RunRow> {};

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_P(RunDecompiler, ProducesCOrSaysWhyNot) {
  const RunRow& row = GetParam();
  TempDir here("decompiler-test");
  const fs::path binary = here.path() / "countten";
  { std::ofstream(binary) << "int main(void) { return 0; }\n"; }
  const fs::path source = here.path() / "countten.c";
  DecompileLimits limits;
  limits.timeout = row.timeout;
  limits.output_limit = 4096;
  Decompiled d = decompile(parse_decompiler_command(row.line), binary, source, limits);
  EXPECT_EQ(d.produced, row.produced) << d.why;
  if (!row.produced) {
    EXPECT_NE(d.why.find(row.why), std::string::npos) << d.why;
    EXPECT_FALSE(fs::exists(source));
    return;
  }
  EXPECT_EQ(read(source), row.c == "{binary bytes}" ? read(binary) : row.c);
}

INSTANTIATE_TEST_SUITE_P(
    Decompiler, RunDecompiler,
    ::testing::Values(
        RunRow{"writes_output", "cp {binary} {output}", true, "", "{binary bytes}"},
        RunRow{"prints_without_output", "cat {binary}", true, "", "{binary bytes}"},
        // It runs in a fresh directory that holds only its copy of the binary,
        // named as the deliverable, and its output goes there too.
        RunRow{"fresh_directory", "sh -c 'test \"$1\" = \"$PWD/countten\" && test \"$2\" = \"$PWD/countten.c\" && ls > \"$2\"' sh {binary} {output}",
               true, "", "countten\ncountten.c\n"},
        RunRow{"no_file_written", "true {binary} {output}", false, "wrote no file"},
        RunRow{"empty_file", "touch {output} {binary}", false, "is empty"},
        RunRow{"fails", "sh -c 'echo cannot read it >&2; exit 3' {binary} {output}", false, "exit status 3"},
        RunRow{"too_slow", "sh -c 'sleep 20' {binary} {output}", false, "timed out", "", std::chrono::milliseconds(300)},
        RunRow{"prints_too_much", "yes {binary}", false, "output"}),
    [](const auto& info) { return info.param.name; });

TEST(Decompiler, ThatCannotStartIsOneError) {
  TempDir here("decompiler-test");
  const fs::path binary = here.path() / "countten";
  { std::ofstream(binary) << "x"; }
  EXPECT_THROW(decompile(parse_decompiler_command("no-such-decompiler-anywhere {binary} {output}"), binary,
                         here.path() / "countten.c", {}),
               DecompilerNotStarted);
}

}  // namespace
}  // namespace suite
