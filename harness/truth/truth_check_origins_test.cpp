// The check that every function of the project's own code is "source", on
// the fixture program of harness/fixtures built as the suite builds one:
// its truth file as written passes, and one of its functions labelled with
// another origin is caught and named, from the debug information or from
// the project's objects and library.
#include <gtest/gtest.h>

#include <algorithm>

#include "binary_reader.h"
#include "isa_table.h"
#include "truth_check.h"
#include "truth_make.h"

namespace suite {
namespace {

constexpr const char* kSource = "harness/fixtures/truth_fixture_program.cpp";

TruthInput written(bool debug) {
  TruthInput in;
  in.binary = in.symbols = TRUTH_FIXTURE_PROGRAM;
  if (debug) {
    in.debug = in.binary;
    in.debug_name = "truth_fixture_program";
  }
  in.source = kSource;
  in.objects = {TRUTH_FIXTURE_OBJECT};
  in.libraries = {TRUTH_FIXTURE_LIBRARY};
  in.driver = TRUTH_FIXTURE_DRIVER;
  in.objdump = "objdump";
  in.isa = &isa_of_family("x86_64");
  return in;
}

TruthCheckInput checked(const TruthInput& w, bool project_code) {
  TruthCheckInput in;
  in.binary = in.symbols = w.binary;
  in.debug = w.debug;
  in.source = kSource;
  if (project_code) in.project_code = {TRUTH_FIXTURE_OBJECT, TRUTH_FIXTURE_LIBRARY};
  in.objdump = "objdump";
  in.isa = w.isa;
  return in;
}

TruthFunction& function(Truth& truth, const std::string& name) {
  for (auto& f : truth.functions)
    if (f.name == name) return f;
  throw std::runtime_error("the fixture has no function " + name);
}

TEST(TruthCheckOrigins, CatchesAProjectFunctionOfAnotherOrigin) {
  if (read_binary(TRUTH_FIXTURE_PROGRAM, "objdump").machine != "X86_64")
    GTEST_SKIP() << "the fixture program is read as x86_64 code";
  struct Row {
    const char* why;
    bool debug, project_code;
    std::string function;
  };
  const Row rows[] = {
      {"the library's function, from the DWARF", true, false, "_ZN7fixture6sum_ofEi"},
      {"its cold part, from the DWARF", true, false, "_ZN7fixture6sum_ofEi.cold"},
      {"an anonymous namespace's function, by its code's address", true, false, "_ZN12_GLOBAL__N_15halveEi"},
      {"a static function, by its code's address", true, false, "_ZL5thirdi"},
      {"the library's function, from the library", false, true, "_ZN7fixture13checked_twiceEi"},
      {"its cold part, from the library", false, true, "_ZN7fixture6sum_ofEi.cold"},
      {"main, from the program's object", false, true, "main"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const TruthInput w = written(row.debug);
    Truth truth = make_truth(w);
    // The types check compares a C source's declarations; a C++ function
    // declared in a namespace is out of its reach.
    truth.types.reset();
    EXPECT_EQ(function(truth, row.function).origin, origin::source);
    for (const auto& f : truth.functions)
      if (f.name.starts_with("_ZNSt6vector")) EXPECT_EQ(f.origin, origin::cxxruntime);
    const TruthCheckInput in = checked(w, row.project_code);
    auto as_written = check_truth(truth, in);
    EXPECT_TRUE(as_written.empty()) << as_written.front();
    function(truth, row.function).origin = origin::libc;
    auto problems = check_truth(truth, in);
    const std::string caught = "origins: " + row.function + " is \"libc\"";
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [&](const std::string& p) { return p.starts_with(caught); }))
        << "expected \"" << caught << "\"; got " << problems.size() << " problems"
        << (problems.empty() ? "" : ", the first: " + problems.front());
  }
}

}  // namespace
}  // namespace suite
