/*
 * Tests the variant checks on compiled fixtures (normal, stripped and without DWARF) and on
 * hand-built facts where no fixture gives the case. The later tests parse small JSON declarations
 * and follow them into the trimmed rules and symbols, so they depend on parse_variant as well as
 * on the functions under test. Expected messages are compared in full.
 */
#include "variant_checks.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

const std::vector<std::string> kNames = {"main", "fixture_counter"};
const std::vector<SymbolExpectation> kMain = {{"main", "external", "function", std::nullopt, ""}};

TEST(StrippedCheck, FailsWhileTheNamesAreThereAndPassesOnceTheyAreGone) {
  BinaryFacts primary = read_elf(FIXTURE_PROGRAM);
  // The unstripped fixture serves as both binary and primary. Its dynamic names are then the same
  // on both sides and raise nothing, which leaves three problems: the symbol table itself and the
  // two names in it.
  auto unstripped = check_stripped(kNames, primary, primary);
  ASSERT_EQ(unstripped.size(), 3u);
  EXPECT_EQ(unstripped[0], "the binary still has a symbol table (.symtab)");
  EXPECT_EQ(unstripped[1], "main: still named in the symbol table");
  BinaryFacts stripped = read_elf(FIXTURE_PROGRAM_STRIPPED);
  EXPECT_TRUE(check_stripped(kNames, stripped, primary).empty());
  // A name the loader needs stays in the dynamic symbol table; one that the
  // unstripped binary did not export there is a fault.
  stripped.exports = {"main"};
  // A copy, so that the unchanged primary can still be used below. The same stripped facts pass
  // against the copy that exports main and fail against the original that does not.
  BinaryFacts exporting = primary;
  exporting.exports = {"main"};
  EXPECT_TRUE(check_stripped(kNames, stripped, exporting).empty());
  EXPECT_EQ(check_stripped(kNames, stripped, primary),
            std::vector<std::string>{
                "main: named in the dynamic symbol table, where the unstripped binary does not name it"});
}

TEST(DebugInfoCheck, FindsTheFunctionsInTheDwarfOfTheSource) {
  DwarfFacts dwarf = read_dwarf(FIXTURE_PROGRAM);
  const DwarfUnit* unit = dwarf.unit_for("fixture_program.c");
  // ASSERT stops the test here on a null unit, which the next lines dereference.
  ASSERT_NE(unit, nullptr);
  // The range 2 to 5 leaves the host compiler free to choose its default DWARF version.
  EXPECT_GE(unit->version, 2);
  EXPECT_LE(unit->version, 5);
  EXPECT_TRUE(check_debug_info(kMain, "fixture_program.c", dwarf).empty());
  // An object is no subprogram; a missing function and another source are reported.
  std::vector<SymbolExpectation> more = {{"fixture_counter", "external", "object", std::nullopt, ""},
                                         {"absent", "external", "function", std::nullopt, ""}};
  EXPECT_EQ(check_debug_info(more, "fixture_program.c", dwarf),
            std::vector<std::string>{"absent: no subprogram of that name in the DWARF of " + unit->name});
  EXPECT_EQ(check_debug_info(kMain, "other.c", dwarf),
            std::vector<std::string>{"the DWARF has no compilation unit for other.c"});
}

TEST(DebugInfoCheck, FailsOnABinaryWithoutDwarf) {
  DwarfFacts dwarf = read_dwarf(FIXTURE_PROGRAM_NO_DWARF);
  EXPECT_TRUE(dwarf.units.empty());
  EXPECT_EQ(check_debug_info(kMain, "fixture_program.c", dwarf),
            std::vector<std::string>{"the binary has no DWARF debug information"});
}

TEST(StaticCheck, FailsOnADynamicBinary) {
  auto problems = check_static(read_elf(FIXTURE_PROGRAM));
  // At least two, because the fixture is dynamic and also needs a shared library. The exact number
  // depends on how many libraries it needs.
  ASSERT_GE(problems.size(), 2u);
  EXPECT_EQ(problems[0], "the binary is not static: it has a program interpreter or a dynamic section");
  // Built by hand, with a needed list that is empty by default, so is_static is the only field
  // that has to be set.
  BinaryFacts static_binary;
  static_binary.is_static = true;
  EXPECT_TRUE(check_static(static_binary).empty());
}

TEST(LevelBuild, ItsManifestsWordOnThePrimaryMustBeTheBytesFact) {
  struct Row {
    std::optional<bool> claimed;
    const char* binary;
    const char* primary;
    const char* problem;  // "" when the claim holds
  };
  // Covers both claims against equal and unequal bytes, and the missing claim once, with equal
  // bytes: silence is a problem even when the binary is the primary. Short strings can stand for
  // digests because they are only compared for equality.
  const Row rows[] = {
      {true, "aa", "aa", ""},
      {false, "aa", "bb", ""},
      {true, "aa", "bb", "its manifest says it is the primary binary byte for byte, but the bytes differ"},
      {false, "aa", "aa", "its manifest says it differs from the primary binary, but the two are byte for byte the same"},
      {std::nullopt, "aa", "aa",
       "its manifest does not say whether it is the primary binary byte for byte (same_as_primary): run ./suite build"},
  };
  for (const auto& row : rows) {
    auto problems = check_same_as_primary(row.claimed, row.binary, row.primary);
    // The first character tells whether a problem is expected, as "" starts with the terminating
    // zero. In the else branch, front() is evaluated only if the expectation fails, when the
    // vector is not empty, so a passing row never calls it on an empty vector.
    if (*row.problem) EXPECT_EQ(problems, std::vector<std::string>{row.problem}) << row.binary << " " << row.primary;
    else EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST(LevelBuild, ItsDeclarationGivesTheLevelAndReportsShapes) {
  Variant level = parse_variant(nlohmann::json::parse(
      R"({"name": "gcc_o2", "declaration": {"compiler": "gcc", "level": "-O2", "shapes": "reported"}})"));
  EXPECT_EQ(level.level, "-O2");
  EXPECT_TRUE(level.shapes_reported);
  // A declaration without level or shapes leaves them at "" and false.
  Variant plain = parse_variant(nlohmann::json::parse(R"({"name": "debug", "declaration": {"debug_info": true}})"));
  EXPECT_EQ(plain.level, "");
  EXPECT_FALSE(plain.shapes_reported);
  // An unknown value for shapes must be refused at parsing and not be taken for the default.
  EXPECT_THROW(parse_variant(nlohmann::json::parse(R"({"name": "v", "declaration": {"shapes": "ignored"}})")),
               std::runtime_error);
}

TEST(VariantRules, LeaveOutOnlyTheKindsTheVariantNames) {
  BinaryRule rule;
  rule.imports = {"puts"};
  rule.not_imports = {"printf"};
  rule.pie = true;
  rule.distinct_addresses = {"f", "g"};
  // Shows the two forms of an entry: an object with targets limits it to those targets, while a
  // plain reason string turns the rule off everywhere.
  Variant variant = parse_variant(nlohmann::json::parse(R"({"name": "v", "declaration": {"rules_off": {
      "imports": {"targets": ["sparc"], "reason": "why"}, "pie": "why"}}})"));
  auto rules = rules_for_variant({rule}, variant, "sparc");
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_TRUE(rules[0].imports.empty());
  EXPECT_TRUE(rules[0].not_imports.empty());
  EXPECT_FALSE(rules[0].pie.has_value());
  // distinct_addresses is not named in the declaration, so both names must survive.
  EXPECT_EQ(rules[0].distinct_addresses.size(), 2u);
  // On a target the entry does not list, only the rule for every target is off.
  rules = rules_for_variant({rule}, variant, "mips");
  EXPECT_EQ(rules[0].imports, std::vector<std::string>{"puts"});
  EXPECT_FALSE(rules[0].pie.has_value());
  // The symbol has a general section and one for ppc, so the empty result shows that neither is
  // left. Its size must stay at 5.
  auto symbols = symbols_for_variant({{"g", "external", "object", 5, ".data", {{"ppc", ".sdata"}}, "abi"}},
                                     parse_variant(nlohmann::json::parse(R"({"name": "v", "declaration":
                                         {"rules_off": {"section": {"targets": ["ppc"], "reason": "why"}}}})")),
                                     "ppc");
  EXPECT_TRUE(symbols[0].section_on("ppc").empty());
  EXPECT_EQ(symbols[0].size, 5u);
  // except_targets works the other way round from targets: slow is left out everywhere but on
  // x86_64, and huge, with only a reason, is left out everywhere.
  Variant labels = parse_variant(nlohmann::json::parse(R"({"name": "v", "declaration": {"leaves_out_labels": {
      "slow": {"except_targets": ["x86_64"], "reason": "why"}, "huge": "why"}}})"));
  EXPECT_EQ(labels.labels_left_out("x86_64"), std::vector<std::string>{"huge"});
  // The labels are expected in alphabetical order, although slow is declared first.
  EXPECT_EQ(labels.labels_left_out("mips"), (std::vector<std::string>{"huge", "slow"}));
  // A symbol's size is not a rule that a variant may turn off, so naming it is an error and is not
  // silently ignored.
  EXPECT_THROW(parse_variant(nlohmann::json::parse(R"({"name": "v", "declaration": {"rules_off": {"size": "why"}}})")),
               std::runtime_error);
}

}  // namespace
}  // namespace suite
