/*
 * Tests the shape checks by two routes that end in the same calls, declared_shapes and then
 * check_shape. One compiles small C programs with a target's cross compiler, disassembles the
 * binary and resolves its targets; the other parses objdump text kept here and attaches symbol and
 * data tables by hand, so it needs no compiler. For the first, rows() joins a shape, a source and
 * flags to a list of targets, and params() turns each pair of row and target into a test of its
 * own, skipped when that compiler is absent. Rows refer to sources and toolchains by string key
 * through at(), so a misspelt key throws.
 */
#include "shape_properties.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "instruction_facts.h"
#include "shape_check.h"
#include "test_isa.h"
#include "subprocess.h"

namespace suite {
namespace {

namespace fs = std::filesystem;

// Each target's compiler as the toolchain files name it, and its objdump.
struct Toolchain {
  // The program comes first, followed by flags the target always needs: on_path looks up cc[0]
  // alone, and the test appends a row's flags after these. For "sparc" the 64-bit compiler is run
  // with -m32, so that target needs no compiler of its own.
  std::vector<std::string> cc;
  // Passed to read_disassembly for the linked binary. The "sparc" entry names the sparc64 objdump,
  // to match its compiler, although the code it reads is 32-bit.
  std::string objdump;
};

// The keys are the target names used throughout: rows list them, and the test passes the same
// string to isa_of and check_shape. A new target therefore needs an entry here, a table that
// isa_of can return, and a place in the rows' target lists, kAll included if it is to run the rows
// meant for all.
const std::map<std::string, Toolchain>& toolchains() {
  // Built on the first call and kept until the program ends, so the references that the test takes
  // into it stay valid.
  static const std::map<std::string, Toolchain> all = {
      {"sparc", {{"sparc64-linux-gnu-gcc", "-m32"}, "sparc64-linux-gnu-objdump"}},
      {"i686", {{"i686-linux-gnu-gcc"}, "i686-linux-gnu-objdump"}},
      {"x86_64", {{"x86_64-linux-gnu-gcc"}, "x86_64-linux-gnu-objdump"}},
      {"ppc", {{"powerpc-linux-gnu-gcc"}, "powerpc-linux-gnu-objdump"}},
      {"mips", {{"mips-linux-gnu-gcc"}, "mips-linux-gnu-objdump"}},
      {"armhf", {{"arm-linux-gnueabihf-gcc"}, "arm-linux-gnueabihf-objdump"}},
      {"aarch64", {{"aarch64-linux-gnu-gcc"}, "aarch64-linux-gnu-objdump"}},
      {"riscv64", {{"riscv64-linux-gnu-gcc"}, "riscv64-linux-gnu-objdump"}},
      {"armel", {{"arm-linux-gnueabi-gcc"}, "arm-linux-gnueabi-objdump"}},
      {"mipsel", {{"mipsel-linux-gnu-gcc"}, "mipsel-linux-gnu-objdump"}},
      {"m68k", {{"m68k-linux-gnu-gcc"}, "m68k-linux-gnu-objdump"}},
      {"hppa", {{"hppa-linux-gnu-gcc"}, "hppa-linux-gnu-objdump"}},
      {"s390x", {{"s390x-linux-gnu-gcc"}, "s390x-linux-gnu-objdump"}},
      {"sh4", {{"sh4-linux-gnu-gcc"}, "sh4-linux-gnu-objdump"}},
      {"alpha", {{"alpha-linux-gnu-gcc"}, "alpha-linux-gnu-objdump"}},
      {"ppc64", {{"powerpc64-linux-gnu-gcc"}, "powerpc64-linux-gnu-objdump"}},
      {"ppc64el", {{"powerpc64le-linux-gnu-gcc"}, "powerpc64le-linux-gnu-objdump"}},
      {"mips64", {{"mips64-linux-gnuabi64-gcc"}, "mips64-linux-gnuabi64-objdump"}},
      {"mips64el", {{"mips64el-linux-gnuabi64-gcc"}, "mips64el-linux-gnuabi64-objdump"}},
      {"sparc64", {{"sparc64-linux-gnu-gcc"}, "sparc64-linux-gnu-objdump"}},
  };
  return all;
}

// Walks PATH itself, one directory at a time, and reports whether one of them has the program with
// execute permission. Nothing is run to find out, so a missing compiler leads to a skipped test
// and not to a failed command.
bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  // getenv returns null when PATH is unset, and a std::string may not be built from null, so that
  // case becomes the empty string.
  std::string dirs = path ? path : "";
  // end stops at the next colon and start resumes just past it. For "/a:/b" (length 5) the pieces
  // are [0,2) and [3,5), then start is 6 and the loop ends. The test is <= and not <, so an empty
  // piece after a trailing colon is tried too.
  for (size_t start = 0, end; start <= dirs.size(); start = end + 1) {
    end = dirs.find(':', start);
    // The last piece has no colon after it. Without this, end + 1 would wrap round to 0 and the
    // walk would start again from the beginning.
    if (end == std::string::npos) end = dirs.size();
    // An empty piece joined to the program gives the bare name, which access() looks up in the
    // current directory, as POSIX reads an empty PATH entry.
    if (::access((fs::path(dirs.substr(start, end - start)) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The fixture programs: each is small and has (or, built otherwise, lacks)
// one shape.
const std::map<std::string, std::string>& sources() {
  // Two sources are finished by a row's flags. "sum" does not compile until CONST is defined: as
  // nothing it leaves a writable array that must be loaded, as "static const" one the compiler can
  // fold. "two_calls" drops its second puts under -DONE. Others are near misses for one property:
  // "scalar" returns a long long, the same 8 bytes as "record", so size alone cannot tell them
  // apart, while "big_record" and "huge_record" return 8 and 9 ints, 32 and 36 bytes.
  static const std::map<std::string, std::string> all = {
      {"switch", R"(#include <stdio.h>
int main(int argc, char **argv) {
  switch (argc) {
  case 2: puts("a"); break; case 3: puts("b"); break; case 4: puts("c"); break;
  case 5: puts("d"); break; case 6: puts("e"); break; case 7: puts("f"); break;
  default: puts("g");
  }
  return 0;
})"},
      {"masked", R"(#include <stdio.h>
int main(int argc, char **argv) {
  switch (argc & 7) {
  case 0: puts("a"); break; case 1: puts("b"); break; case 2: puts("c"); break; case 3: puts("d"); break;
  case 4: puts("e"); break; case 5: puts("f"); break; case 6: puts("g"); break; case 7: puts("h"); break;
  }
  return 0;
})"},
      {"pointers", R"(void f1(void) {}
void f2(void) {}
void (*volatile keep)(void);
int main(int argc, char **argv) { keep = argc > 1 ? f1 : f2; return keep == f1; })"},
      {"record", R"(typedef struct { int cur, next; } rec;
rec step(int n) { rec r; if (n == 0) { r.cur = 0; r.next = 1; } else { r = step(n - 1); int t = r.cur; r.cur = r.next; r.next += t; } return r; }
int main(int argc, char **argv) { rec r = step(argc); return r.cur; })"},
      {"big_record", R"(typedef struct { int v[8]; } rec;
rec step(int n) { rec r = {{0}}; if (n > 0) r = step(n - 1); r.v[0] += n; return r; }
int main(int argc, char **argv) { rec r = step(argc); return r.v[0]; })"},
      {"huge_record", R"(typedef struct { int v[9]; } rec;
rec step(int n) { rec r = {{0}}; if (n > 0) r = step(n - 1); r.v[0] += n; return r; }
int main(int argc, char **argv) { rec r = step(argc); return r.v[0]; })"},
      {"scalar", R"(long long step(int n) { return n == 0 ? 1 : 2 * step(n - 1); }
int main(int argc, char **argv) { return (int)step(argc); })"},
      {"mutual", R"(int c2(int a);
int c1(int n) { int s = 0; for (int i = 0; i < n; i++) s += c2(i); return s; }
int c2(int a) { if (a & 1) return c1(a); return a; }
int main(int argc, char **argv) { return c1(argc); })"},
      {"two_calls", R"(#include <stdio.h>
int main(void) { puts("a");
#ifndef ONE
  puts("b");
#endif
  return 0; })"},
      {"do_while", R"(int main(int argc, char **argv) { int a = 0; do { a += argc; } while (a < 100); return a; })"},
      {"while", R"(int main(int argc, char **argv) { int a = 0; while (a < 100) { a += argc; } return a; })"},
      {"straight", R"(int main(int argc, char **argv) { return argc * 3 + 1; })"},
      {"sum", R"(#include <stdio.h>
CONST int a[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
int main(void) { int s = 0; for (int i = 0; i < 10; i++) s += a[i]; printf("%d\n", s); return 0; })"},
      {"got_only", R"(int x;
int *addr(void) { return &x; }
int main(void) { return addr() != 0; })"},
      {"store", R"(void put(int *p, int v) { *p = v; }
int get(int v) { int x = v; return x; }
int main(int argc, char **argv) { int r; put(&r, argc); return r + get(argc); })"},
      {"arith", R"(int neg(int a) { return -a; }
int inc(int a) { return a + 1; }
int sgn(int a) { if (a < 0) return 1; return 2; }
int uns(unsigned a) { if (a > 5u) return 1; return 2; }
signed char sc[2] = {-1, 2};
unsigned char uc[2] = {255, 2};
int wide(int i) { return sc[i]; }
int narrow(int i) { return uc[i]; }
int two(int a) { if (a > 1) a++; if (a > 7) a--; return a; }
int one(int a) { if (a > 1) a++; return a; }
int main(int argc, char **argv) { return neg(argc) + inc(argc) + sgn(argc) + uns(argc) + wide(0) + narrow(0) + two(argc) + one(argc); })"},
  };
  return all;
}

// One fixture, compiled once for each of its targets. The same source often serves two rows that
// differ in flags or in the shape asked for, one expected to hold and one to fail, which shows
// that the check tells them apart and does not merely accept the program.
struct Row {
  const char* about;
  // Parsed afresh by each test, and once more for the test's name, which takes the "property"
  // value from it; it must therefore be valid JSON with that key.
  const char* shape;   // the shape's JSON
  const char* source;  // a key of sources()
  // These decide which shape the compiler makes. For the table rows, -fno-tree-switch-conversion
  // keeps gcc from replacing the switch by a lookup in an array of strings, and a
  // case-values-threshold of 4 lets the six labels of "switch" become a table on targets whose own
  // threshold is higher. Each element is one argument, so "-DCONST=static const" stays whole in
  // spite of its space.
  std::vector<std::string> flags;
  // Only targets on which these flags give the expected answer belong here, since the row has a
  // single holds for them all. Where an instruction set differs it gets a row of its own, as s390x
  // does for the masked switch.
  std::vector<std::string> targets;
  // False asks for the status fails itself; a narrowed verdict does not satisfy it.
  bool holds;
};

// The same names as the keys of toolchains(). It stands ahead of rows(), which copies it into the
// rows that apply everywhere; objects at namespace scope in one source file are initialised in the
// order they are written, so it is filled before anything below it at that scope.
const std::vector<std::string> kAll = {"sparc", "i686", "x86_64", "ppc", "mips", "armhf", "aarch64", "riscv64",
                                       "armel", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"};

// Every property, shown holding and shown failing, on at least two
// instruction sets: each row a shape as a build declares it, checked as a
// staged binary's shapes are (declared_shapes, then check_shape).
const std::vector<Row>& rows() {
  // Param holds an index into this vector, and the test keeps a reference to a row, so the table
  // is built once and not changed afterwards. A row's position is also part of its test names: a
  // row put in the middle renumbers those after it, while one added at the end leaves the existing
  // names alone.
  static const std::vector<Row> all = {
      {"a dense switch made a table", R"({"property": "jump_table", "function": "main"})", "switch",
       {"-O2", "-fjump-tables", "-fno-tree-switch-conversion", "--param=case-values-threshold=4"}, kAll, true},
      {"a dense switch made compares", R"({"property": "jump_table", "function": "main"})", "switch",
       {"-O2", "-fno-jump-tables"}, kAll, false},
      {"a masked switch with no bounds test", R"({"property": "unchecked_mask", "function": "main", "mask": 7})",
       "masked", {"-O2", "-fjump-tables", "-fno-tree-switch-conversion"},
       {"sparc", "i686", "x86_64", "ppc", "mips", "riscv64", "mipsel", "m68k", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"a masked switch with no bounds test, value ranges off",
       R"({"property": "unchecked_mask", "function": "main", "mask": 7})", "masked",
       {"-O2", "-fjump-tables", "-fno-tree-switch-conversion", "-fno-tree-vrp"}, {"s390x"}, true},
      {"a masked switch whose first label the value ranges set apart, the rest compared with a bound",
       R"({"property": "unchecked_mask", "function": "main", "mask": 7})", "masked",
       {"-O2", "-fjump-tables", "-fno-tree-switch-conversion"}, {"s390x"}, false},
      {"a switch bounded by a comparison", R"({"property": "unchecked_mask", "function": "main", "mask": 7})",
       "switch", {"-O2", "-fjump-tables", "-fno-tree-switch-conversion", "--param=case-values-threshold=4"}, kAll,
       false},
      {"absolute addresses, position-dependent",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fno-pie", "-no-pie"}, {"sparc", "i686", "x86_64", "ppc", "mips", "armhf", "riscv64", "mipsel", "armel", "m68k", "sh4", "sparc64"}, true},
      {"absolute addresses, n64 code without abicalls",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fno-pie", "-no-pie", "-mno-abicalls", "-Wl,-Ttext-segment=0x10000000"}, {"mips64", "mips64el"}, true},
      {"absolute addresses above 4 GiB (static), n64 code without abicalls, optimised: %highest and %higher added to %hi and %lo",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O2", "-fno-pie", "-no-pie", "-mno-abicalls", "-static"}, {"mips64", "mips64el"}, true},
      {"absolute addresses wanted, n64 abicalls code loads them from the GOT",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fno-pie", "-no-pie"}, {"mips64", "mips64el"}, false},
      {"absolute addresses, large code model",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fno-pie", "-no-pie", "-mcmodel=large"}, {"aarch64"}, true},
      {"absolute addresses wanted, position-independent",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fPIE", "-pie"}, kAll, false},
      {"position-independent addresses", R"({"property": "position_independent_addresses", "function": "main", "of": ["f1", "f2"]})",
       "pointers", {"-O0", "-fPIE", "-pie"}, kAll, true},
      {"position-independent wanted, absolute made",
       R"({"property": "position_independent_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fno-pie", "-no-pie"}, {"sparc", "i686", "x86_64", "ppc", "mips", "armhf", "riscv64", "mipsel", "armel", "m68k", "hppa", "sh4", "sparc64"}, false},
      {"position-independent wanted, n64 code without abicalls",
       R"({"property": "position_independent_addresses", "function": "main", "of": ["f1", "f2"]})", "pointers",
       {"-O0", "-fno-pie", "-no-pie", "-mno-abicalls", "-Wl,-Ttext-segment=0x10000000"}, {"mips64", "mips64el"}, false},
      {"a two-int record by value", R"({"property": "record_return", "function": "step", "size": 8})", "record",
       {"-O0"}, kAll, true},
      {"a scalar where a record was declared", R"({"property": "record_return", "function": "step", "size": 8})",
       "scalar", {"-O0"}, {"sparc", "i686", "ppc", "mips", "armhf", "mipsel", "armel", "s390x", "alpha", "ppc64"}, false},
      {"a record too big for registers", R"({"property": "record_return", "function": "step", "size": 8})",
       "big_record", {"-O0"}, {"sparc", "x86_64", "aarch64", "riscv64", "m68k", "hppa", "sh4", "ppc64el", "mips64", "mips64el"}, false},
      // 64-bit SPARC returns a record of up to 32 bytes in %o0..%o3; one
      // larger comes back through a pointer the caller passes in %o0.
      {"a record beyond the registers' 32 bytes", R"({"property": "record_return", "function": "step", "size": 8})",
       "huge_record", {"-O0"}, {"sparc64", "x86_64"}, false},
      {"mutual calls kept", R"({"property": "calls", "from": "c2", "to": "c1"})", "mutual",
       {"-O1", "-fno-inline", "-fno-optimize-sibling-calls"}, {"x86_64", "aarch64", "riscv64", "ppc", "m68k", "hppa", "s390x", "sh4", "alpha", "mips64", "sparc64"}, true},
      {"a sibling call is a jump, not a call", R"({"property": "calls", "from": "c2", "to": "c1"})", "mutual",
       {"-O2", "-fno-inline"}, {"x86_64", "aarch64", "riscv64", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "sparc64"}, false},
      {"two calls counted", R"({"property": "call_count", "function": "main", "count": 2})", "two_calls", {"-O0"},
       {"mips", "ppc", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"one call where two were declared", R"({"property": "call_count", "function": "main", "count": 2})",
       "two_calls", {"-O0", "-DONE"}, {"mips", "ppc", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, false},
      {"calls in order", R"({"property": "call_sequence", "function": "main", "calls": ["put", "get"]})", "store",
       {"-O0"}, {"mips", "armhf", "mipsel", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"calls out of order", R"({"property": "call_sequence", "function": "main", "calls": ["get", "put"]})", "store",
       {"-O0"}, {"mips", "armhf", "mipsel", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64", "mips64el", "sparc64"}, false},
      {"a do-while loop", R"({"property": "loop_test_after_body", "function": "main"})", "do_while", {"-O0"},
       {"sparc", "armhf", "riscv64", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "mips64", "sparc64"}, true},
      {"a while loop is tested first", R"({"property": "loop_test_after_body", "function": "main"})", "while",
       {"-O0"}, {"sparc", "armhf", "riscv64", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "mips64", "sparc64"}, false},
      {"a while loop", R"({"property": "loop_test_before_body", "function": "main"})", "while", {"-O0"},
       {"sparc", "armhf", "riscv64", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "mips64", "sparc64"}, true},
      {"a do-while loop is not tested first", R"({"property": "loop_test_before_body", "function": "main"})",
       "do_while", {"-O0"}, {"sparc", "armhf", "riscv64", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "mips64", "sparc64"}, false},
      {"a loop", R"({"property": "loop", "function": "main"})", "do_while", {"-O0"}, {"ppc", "i686", "m68k", "hppa", "s390x", "sh4", "mips64el", "sparc64"}, true},
      {"no loop", R"({"property": "loop", "function": "main"})", "straight", {"-O0"}, {"ppc", "i686", "m68k", "hppa", "s390x", "sh4", "mips64el", "sparc64"}, false},
      {"loads of writable data kept", R"({"property": "data_loads", "function": "main"})", "sum",
       {"-O2", "-DCONST="}, {"ppc", "i686", "aarch64", "mips", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"loads of constant data folded away", R"({"property": "data_loads", "function": "main"})", "sum",
       {"-O2", "-DCONST=static const"}, {"ppc", "i686", "aarch64", "mips", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, false},
      {"loads of the GOT only, its address in a register of the function's choice",
       R"({"property": "data_loads", "function": "addr"})", "got_only", {"-O0"}, {"mips", "mips64", "mips64el"}, false},
      {"a store through a pointer", R"({"property": "data_stores", "function": "put"})", "store", {"-O0"},
       {"mips", "x86_64", "sparc", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"stores to the frame only", R"({"property": "data_stores", "function": "get"})", "store", {"-O0"},
       {"mips", "x86_64", "sparc", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64", "mips64el", "sparc64"}, false},
      {"a leaf in registers", R"({"property": "no_stores", "function": "inc"})", "arith", {"-O1"},
       {"sparc", "aarch64", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64", "sparc64"}, true},
      {"a leaf with a frame", R"({"property": "no_stores", "function": "inc"})", "arith", {"-O0"},
       {"sparc", "aarch64", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64", "sparc64"}, false},
      // m68k's arguments arrive on the stack: its unoptimised inc reads one
      // there and stores nothing, so a store through a pointer shows it.
      {"a leaf that stores through a pointer", R"({"property": "no_stores", "function": "put"})", "store", {"-O1"},
       {"sparc", "aarch64", "m68k"}, false},
      {"a negation", R"({"property": "negates", "function": "neg"})", "arith", {"-O0"}, {"ppc", "riscv64", "armhf", "mips", "mipsel", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"},
       true},
      {"no negation", R"({"property": "negates", "function": "inc"})", "arith", {"-O0"}, {"ppc", "riscv64", "armhf", "mips", "mipsel", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"},
       false},
      {"a signed comparison", R"({"property": "signed_comparison", "function": "sgn"})", "arith", {"-O0"},
       {"ppc", "riscv64", "armhf", "x86_64", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"an unsigned comparison", R"({"property": "signed_comparison", "function": "uns"})", "arith", {"-O0"},
       {"ppc", "riscv64", "armhf", "x86_64", "armel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, false},
      {"a byte widened with its sign", R"({"property": "widens_byte_with_sign", "function": "wide"})", "arith",
       {"-O0"}, {"mips", "x86_64", "ppc", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, true},
      {"a byte widened with zeros", R"({"property": "widens_byte_with_sign", "function": "narrow"})", "arith",
       {"-O0"}, {"mips", "x86_64", "ppc", "mipsel", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64", "ppc64el", "mips64", "mips64el", "sparc64"}, false},
      {"two conditional branches", R"({"property": "conditional_branches", "function": "two", "min": 2})", "arith",
       {"-O0"}, {"sparc", "aarch64", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64el", "sparc64"}, true},
      {"one conditional branch", R"({"property": "conditional_branches", "function": "one", "min": 2})", "arith",
       {"-O0"}, {"sparc", "aarch64", "m68k", "hppa", "s390x", "sh4", "alpha", "ppc64el", "mips64el", "sparc64"}, false},
  };
  return all;
}

// A pair small enough to copy for each test: the row is named by its index, so its flags and
// target list are not copied along with it.
struct Param {
  size_t row;
  std::string target;
};

// Flattens the table into one entry per row and target, in table order. A row with three targets
// yields three tests, so a failure names the one instruction set it concerns and a missing
// compiler skips only its own pairs. A row with an empty target list would yield none and so never
// run.
std::vector<Param> params() {
  std::vector<Param> out;
  for (size_t i = 0; i < rows().size(); ++i)
    for (const auto& t : rows()[i].targets) out.push_back({i, t});
  return out;
}

// Carries nothing but the parameter: each test makes its own directory, binary and disassembly, so
// no test depends on another having run first.
class ShapeFixture : public ::testing::TestWithParam<Param> {};

// Follows a staged binary's path from source to verdict: write the C file, compile and link it,
// read the disassembly, resolve its targets, then declare and check the shape. The order is fixed,
// because each step reads what the one before it produced.
TEST_P(ShapeFixture, CompiledFixtureHasOrLacksTheShape) {
  const Row& row = rows()[GetParam().row];
  const std::string& target = GetParam().target;
  const Toolchain& tc = toolchains().at(target);
  // GTEST_SKIP returns from the test body, so nothing below runs and no directory is made. It is
  // reported as skipped, not passed, which keeps an uninstalled compiler visible in the results.
  if (!on_path(tc.cc[0])) GTEST_SKIP() << tc.cc[0] << " is not installed: ./suite build installs the cross compilers";
  // The process id keeps test programs that run at the same time, such as shards, out of each
  // other's directory; within one process the tests run one after another and reuse the name.
  fs::path dir = fs::temp_directory_path() / ("shape-fixture-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path src = dir / (std::string(row.source) + ".c");
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before the compiler opens it. Held in a named variable, it could still have
  // text in its buffer when the compiler runs.
  std::ofstream(src) << sources().at(row.source) << "\n";
  // Target and row index together are unique to the pair, for example "mips-0" for the first row
  // on mips.
  fs::path bin = dir / (target + "-" + std::to_string(GetParam().row));
  std::vector<std::string> cmd = tc.cc;
  // The row's flags follow the toolchain's own, so -m32 is already there for "sparc" and a row
  // need not know of it.
  cmd.insert(cmd.end(), row.flags.begin(), row.flags.end());
  cmd.insert(cmd.end(), {"-o", bin.string(), src.string()});
  tool_output(cmd);
  // The binary has to exist until this returns; from here on the test works from the Disassembly
  // in memory.
  Disassembly code = read_disassembly(tc.objdump, bin);
  // Goes between reading and checking, and needs the target's instruction-set table. The text rows
  // further down do without this step.
  resolve_targets(code, testing::isa_of(target));
  // Removed before the verdict is asked for, so a failed expectation leaves no files behind
  // either.
  fs::remove_all(dir);

  // Wraps the shape as the only entry of a build's "shapes" list, so that it goes through
  // declared_shapes as a real declaration does. A row thus exercises the reading of its arguments
  // as well as the check.
  nlohmann::json build = {{"shapes", nlohmann::json::array({nlohmann::json::parse(row.shape)})}};
  Shape shape = declared_shapes(build).at(0);
  ShapeVerdict v = check_shape(shape, code, testing::isa_of(target), {target});
  // A verdict has three states and a row allows for two, so narrowed fails the test whichever way
  // the row points.
  if (row.holds) {
    EXPECT_EQ(v.status, ShapeVerdict::Status::holds) << row.about << " on " << target << ": " << v.detail;
  } else {
    EXPECT_EQ(v.status, ShapeVerdict::Status::fails) << row.about << " on " << target << " passed";
    // A check could return fails with nothing to explain it and still match the status, so the
    // detail is tested separately.
    EXPECT_FALSE(v.detail.empty()) << "a failure must say what was found instead";
  }
}

// The generator gives each pair a readable name in place of a bare number. GoogleTest wants these
// names unique and made of letters, digits and underscores, so a property or target name spelt
// with a hyphen could not be used here as it stands.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeFixture, ::testing::ValuesIn(params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           // Row 0 on sparc becomes "0_jump_table_holds_sparc". The index keeps
                           // apart rows with the same property and outcome, and the target keeps
                           // apart the tests of one row, provided the row lists no target twice.
                           std::string name = std::to_string(info.param.row) + "_" +
                                              nlohmann::json::parse(rows()[info.param.row].shape)
                                                  .at("property")
                                                  .get<std::string>() +
                                              (rows()[info.param.row].holds ? "_holds_" : "_fails_") +
                                              info.param.target;
                           return name;
                         });

// Forms of each shape that another compiler makes (clang, or a static C
// library's names), as the target's objdump prints them: each row holds or
// lacks the shape by one instruction or one symbol.
struct TextRow {
  // A label beginning with "..." continues the row above it: usually the counterpart that lacks
  // the shape, sometimes a second property read from the same text.
  const char* about;
  // Chooses the instruction-set table through isa_of. The text must be in that target's objdump
  // syntax, because it is parsed and not assembled.
  const char* target;
  const char* shape;
  // Not owned: it has to point to a string that outlives the table, a literal or one of the static
  // strings in text_rows().
  const char* code;  // objdump -d --no-show-raw-insn text of one function
  bool holds;
  // Left empty by most rows, for which the labels in the text are enough. The printf rows fill it
  // because there the answer depends on two names sharing an address.
  std::map<std::string, uint64_t> functions = {};  // the symbol table's functions
  // Each entry is a name, an address and a size in bytes, in that order.
  std::vector<DataObject> objects = {};
  // The key is the address of the word in the data, the value the code address stored there.
  std::map<uint64_t, uint64_t> pointers = {};  // the data's code addresses, in 8-byte words
};

// Returns the table by value, while its texts are only pointed to, so whatever they point to must
// outlive this call. Most texts come in pairs that differ in an instruction or two, and the
// difference is what the check must see; an edit to one of a pair has to keep the rest alike.
std::vector<TextRow> text_rows() {
  // In this syntax the destination comes last, so sub takes the memory operand away from eax. The
  // xor has just made eax 0, so an operand of 5 gives 0 - 5 = -5.
  const char* negation = "0000000000001140 <main>:\n    1140:\txor    %eax,%eax\n    1142:\tsub    -0x8(%rbp),%eax\n"
                         "    1145:\tret\n";
  // The same subtraction from a register holding 1: an operand of 5 gives -4, which is no
  // negation. Seeing a sub is therefore not enough; what the register held before it decides.
  const char* no_negation = "0000000000001140 <main>:\n    1140:\tmov    $0x1,%eax\n    1145:\tsub    -0x8(%rbp),%eax\n"
                            "    1148:\tret\n";
  // i386 PIC: a call of the next instruction is the code's own address, not a call.
  const char* pc_fetch = "00001190 <main>:\n    1190:\tcall   1195 <main+0x5>\n    1195:\tpop    %ebx\n"
                         "    1196:\tadd    $0x2e5b,%ebx\n    119c:\tmov    0x20(%ebx),%eax\n"
                         "    11a2:\tcall   1040 <printf@plt>\n    11a7:\tret\n";
  // MIPS, unoptimised by clang: the test at the head skips a jump out, and a
  // plain jump closes the loop.
  const char* head_tested = "00000778 <f>:\n 778:\tlw\tat,8(s8)\n 77c:\tbgtz\tat,78c <f+0x14>\n 780:\tnop\n"
                            " 784:\tb\t79c <f+0x24>\n 788:\tnop\n 78c:\taddiu\tat,at,-1\n 790:\tsw\tat,8(s8)\n"
                            " 794:\tb\t778 <f>\n 798:\tnop\n 79c:\tjr\tra\n 7a0:\tnop\n";
  // Differs from head_tested only in the jump at 794, which goes on to 79c and not back to 778.
  // Every branch in the text now goes forwards, so nothing repeats.
  const char* no_loop = "00000778 <f>:\n 778:\tlw\tat,8(s8)\n 77c:\tbgtz\tat,78c <f+0x14>\n 780:\tnop\n"
                        " 784:\tb\t79c <f+0x24>\n 788:\tnop\n 78c:\taddiu\tat,at,-1\n 790:\tsw\tat,8(s8)\n"
                        " 794:\tb\t79c <f+0x24>\n 798:\tnop\n 79c:\tjr\tra\n 7a0:\tnop\n";
  // The text prints the callee as _IO_printf while the shape asks for printf, so the symbol table
  // has to settle it. One row puts both names at 0x404b70, and the call counts as printf; the
  // other puts printf at 0x404b80, and the same text must fail.
  const char* static_call = "0000000000401745 <main>:\n  401745:\tcall   401736 <proc1>\n"
                            "  40174a:\tcall   404b70 <_IO_printf>\n  40174f:\tret\n";
  // The first load fetches a pointer from the GOT, which is not yet a load of data; the second
  // reads a byte at r3 + r4 through that pointer, and that one counts.
  const char* ppc_indexed = "00000604 <main>:\n 604:\tlwz     r3,-32768(r30)\n 608:\tlbzx    r3,r3,r4\n 60c:\tblr\n";
  // The byte now comes from 8(r31), a slot in the frame, so the pointer fetched before it is never
  // followed and no load of data is left.
  const char* ppc_frame_only = "00000604 <main>:\n 604:\tlwz     r3,-32768(r30)\n 608:\tlbz     r3,8(r31)\n 60c:\tblr\n";
  // Thumb-2, as clang makes a masked switch: the wide and.w keeps 3 bits.
  const char* thumb_mask = "00000504 <main>:\n 512:\tadds\tr1, #6\n 514:\tand.w\tr1, r1, #7\n"
                           " 518:\tadd\tr0, pc\n 51a:\ttbb\t[pc, r1]\n 51e:\t.short\t0x0712\n";
  // The mask is still there and leaves 0 to 7 in r1, but a compare with 5 now stands between it
  // and the table branch on the same register. A mask in the text is thus not enough: the property
  // also requires that no bound follows it.
  const char* thumb_bounded = "00000504 <main>:\n 512:\tadds\tr1, #6\n 514:\tand.w\tr1, r1, #7\n"
                              " 518:\tcmp\tr1, #5\n 51a:\ttbb\t[pc, r1]\n 51e:\t.short\t0x0712\n";
  // A call through a table slot that the compiler first compares with the
  // override it expects (and calls directly when it is that one): the call
  // is reached by a branch, past a return, from the slot's load.
  const char* speculated = "0000000000007cb0 <_ZNK3Dlg3mapEv>:\n    7cb0:\tret\n"
                           "000000000000a020 <find>:\n    a020:\tmov    (%rdi),%rax\n"
                           "    a023:\tlea    -0x2f(%rip),%rcx        # a000 <base_map>\n"
                           "    a02a:\tmov    0x18(%rax),%rdx\n    a02e:\tcmp    %rcx,%rdx\n"
                           "    a031:\tjne    a03a <find+0x1a>\n    a033:\tcall   a000 <base_map>\n"
                           "    a038:\txor    %eax,%eax\n    a039:\tret\n"
                           "    a03a:\tcall   *%rdx\n    a03c:\tjmp    a038 <find+0x18>\n";
  // ... and the same call where another path loads the register through a
  // pointer that is no object's.
  const char* two_paths = "0000000000007cb0 <_ZNK3Dlg3mapEv>:\n    7cb0:\tret\n"
                          "000000000000a020 <find>:\n    a020:\tmov    (%rdi),%rax\n"
                          "    a023:\tlea    -0x2f(%rip),%rcx        # a000 <base_map>\n"
                          "    a02a:\tmov    0x18(%rax),%rdx\n    a02e:\tcmp    %rcx,%rdx\n"
                          "    a031:\tjne    a03a <find+0x1a>\n    a033:\tmov    0x18(%rsi),%rdx\n"
                          "    a037:\tnop\n    a038:\txor    %eax,%eax\n"
                          "    a03a:\tcall   *%rdx\n    a03c:\tret\n";
  // PA-RISC, as gcc makes a masked switch: the extract keeps the low 3 bits,
  // and the table's address is formed by ldil and ldo, printed in hex.
  const char* hppa_mask = "00010378 <main>:\n   10378:\textrw,u r26,31,3,r26\n   1037c:\tldil L%10000,ret0\n"
                          "   10380:\tldo 778(ret0),ret0\n   10384:\tldw,s r26(ret0),ret0\n   10388:\tbv,n r0(ret0)\n";
  // The extract leaves 0 to 7, the ldo takes 1 away, and cmpib goes on to the table only if 6 is
  // at least the result, compared unsigned. So 1 to 7 become 0 to 6 and pass, while 0 becomes
  // 0xffffffff and returns through rp. The mask is the same as in hppa_mask, but the index is
  // bounded after it.
  const char* hppa_bounded = "00010378 <main>:\n   10378:\textrw,u r26,31,3,r26\n   1037c:\tldo -1(r26),r26\n"
                             "   10380:\tcmpib,>>=,n 6,r26,1038c <main+0x14>\n   10384:\tbv r0(rp)\n   10388:\tnop\n"
                             "   1038c:\tldil L%10000,ret0\n   10390:\tldo 778(ret0),ret0\n"
                             "   10394:\tldw,s r26(ret0),ret0\n   10398:\tbv,n r0(ret0)\n";
  // ... a function's address formed by ldil and ldo (0x10000 + 0x740), a
  // branch that links r0 (a jump), and one that links r20 to the next but
  // one instruction (the code's own address).
  const char* hppa_code = "00010740 <f1>:\n   10740:\tbv r0(rp)\n   10744:\tnop\n"
                          "00010748 <main>:\n   10748:\tldil L%10000,r26\n   1074c:\tldo 740(r26),r26\n"
                          "   10750:\tb,l 10740 <f1>,rp\n   10754:\tnop\n   10758:\tb,l 10760 <main+0x18>,r20\n"
                          "   1075c:\tdepwi 0,31,2,r20\n   10760:\tb,l 10768 <main+0x20>,r0\n   10764:\tnop\n"
                          "   10768:\tbv r0(rp)\n   1076c:\tnop\n";
  // 1856 is 0x740 in decimal, but the displacement is read as hex, so this forms 0x10000 + 0x1856
  // = 0x11856 and not f1 at 0x10740. Read as decimal by mistake, this text would hold and
  // hppa_code, whose 740 would become 0x2e4, would fail.
  const char* hppa_decimal = "00010740 <f1>:\n   10740:\tbv r0(rp)\n   10744:\tnop\n"
                             "00010748 <main>:\n   10748:\tldil L%10000,r26\n   1074c:\tldo 1856(r26),r26\n"
                             "   10750:\tbv r0(rp)\n   10754:\tnop\n";
  // z/Architecture, as clang makes a masked switch: risbgz keeps bits 61 to
  // 63 of the index (its last three); gcc's risbgz that keeps 32 bits of it,
  // scaled by 8, only widens it for the table's load.
  const char* z_mask = "00000000000007d0 <main>:\n 7da:\tahik\t%r0,%r2,6\n 7e0:\trisbgz\t%r0,%r0,61,63,0\n"
                       " 7e6:\tsllg\t%r1,%r0,2\n 7ec:\tlarl\t%r3,880 <main+0xb0>\n"
                       " 7f2:\tagf\t%r3,0(%r3,%r1)\n 7f8:\tbr\t%r3\n";
  // Bits are numbered from 0 at the top, so 29 to 60 is a field of 32 bits, and the rotation by 3
  // multiplies by 8: index 5 becomes byte offset 40 for the 8-byte load. In z_mask the field 61 to
  // 63 is 3 bits with no rotation, which is the mask 7.
  const char* z_widened = "00000000000007d0 <main>:\n 7da:\tahik\t%r0,%r2,6\n 7e0:\trisbgz\t%r1,%r0,29,60,3\n"
                          " 7ec:\tlarl\t%r3,880 <main+0xb0>\n"
                          " 7f2:\tlg\t%r3,0(%r1,%r3)\n 7f8:\tb\t0(%r3,%r1)\n";
  // z/Architecture's 32-bit constant in halves, llilh then iill into the
  // same register; a lower half put into another register forms nothing.
  const char* z_halves = "0000000001000600 <f1>:\n 1000600:\tbr\t%r14\n0000000001000610 <f2>:\n 1000610:\tbr\t%r14\n"
                         "0000000001000620 <main>:\n 1000620:\tllilh\t%r1,256\n 1000624:\tiill\t%r1,1536\n"
                         " 1000628:\tllilh\t%r2,256\n 100062c:\tiill\t%r2,1552\n 1000630:\tbr\t%r14\n";
  // 256 in the upper half is 0x1000000, and 1536 (0x600) below it makes f1's address, 0x1000600.
  // The 1552 (0x610) meant for f2 goes into r3 while its upper half is in r2, so 0x1000610 is
  // formed nowhere. f1 still is, which shows that one missing function of the list is enough to
  // fail.
  const char* z_halves_apart = "0000000001000600 <f1>:\n 1000600:\tbr\t%r14\n0000000001000610 <f2>:\n 1000610:\tbr\t%r14\n"
                               "0000000001000620 <main>:\n 1000620:\tllilh\t%r1,256\n 1000624:\tiill\t%r1,1536\n"
                               " 1000628:\tllilh\t%r2,256\n 100062c:\tiill\t%r3,1552\n 1000630:\tbr\t%r14\n";
  // n64 MIPS without abicalls, by clang at -O0: two addresses, each formed
  // from %highest, %higher, %hi and %lo with a shift of 16 between them,
  // their steps interleaved; without the last shift the parts make no address.
  const char* n64_absolute = "00000001200009d0 <main>:\n   1200009f4:\tlui\tat,0x0\n   1200009f8:\tdaddiu\tat,at,1\n"
                             "   1200009fc:\tdsll\tat,at,0x10\n   120000a00:\tdaddiu\tat,at,8192\n"
                             "   120000a04:\tdsll\tat,at,0x10\n   120000a08:\tdaddiu\tat,at,2472\n"
                             "   120000a0c:\tslti\tv1,v0,2\n   120000a10:\tlui\tv0,0x0\n"
                             "   120000a14:\tdaddiu\tv0,v0,1\n   120000a18:\tdsll\tv0,v0,0x10\n"
                             "   120000a1c:\tdaddiu\tv0,v0,8192\n   120000a20:\tdsll\tv0,v0,0x10\n"
                             "   120000a24:\tdaddiu\tv0,v0,2432\n   120000a28:\tmovz\tat,v0,v1\n"
                             "   120000a2c:\tjr\tra\n";
  // With every shift in place the parts give 1, then 0x10000 + 0x2000 = 0x12000, then 0x120000000
  // + 0x9a8 (2472) = 0x1200009a8, which is f2; 2432 (0x980) gives f1 in the same way. Here the
  // second dsll of each chain is gone, so the sums stop at 0x129a8 and 0x12980, and neither is a
  // function's address.
  const char* n64_unshifted = "00000001200009d0 <main>:\n   1200009f4:\tlui\tat,0x0\n   1200009f8:\tdaddiu\tat,at,1\n"
                              "   1200009fc:\tdsll\tat,at,0x10\n   120000a00:\tdaddiu\tat,at,8192\n"
                              "   120000a08:\tdaddiu\tat,at,2472\n   120000a10:\tlui\tv0,0x0\n"
                              "   120000a14:\tdaddiu\tv0,v0,1\n   120000a18:\tdsll\tv0,v0,0x10\n"
                              "   120000a1c:\tdaddiu\tv0,v0,8192\n   120000a24:\tdaddiu\tv0,v0,2432\n"
                              "   120000a2c:\tjr\tra\n";
  // The n64 rows supply no symbol table, so the addresses of f1 and f2 come from these two labels,
  // placed ahead of main in the same text. They must agree with the sums that main forms.
  const std::string n64_callees = "0000000120000980 <f1>:\n   120000980:\tjr\tra\n   120000984:\tnop\n"
                                  "00000001200009a8 <f2>:\n   1200009a8:\tjr\tra\n   1200009ac:\tnop\n";
  // These two texts are joined at run time and so are no literals. Being static they outlive the
  // call, and the c_str() pointers kept in the returned rows stay valid; as plain locals they
  // would be gone before the rows were read.
  static const std::string n64_formed = n64_callees + n64_absolute, n64_not_formed = n64_callees + n64_unshifted;
  // Shared by the row that holds and the one that fails, so that only the text differs between
  // them apart from the target name. Both functions must be formed for the shape to hold.
  const char* n64_shape = R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})";
  // 64-bit SPARC, as gcc optimises `a < 0 ? b : 7` and `(signed char)x` of
  // a long: a move on the register's sign, and a byte shifted to the top
  // and back with its sign; beside them a move on a register's being
  // non-zero, and a shift back that fills with zeros.
  const char* sparc64_on_sign = "0000000000000020 <h>:\n  20:\tsave  %sp, -176, %sp\n  24:\tmovrgez  %i0, 7, %i1\n"
                                "  28:\treturn  %i7 + 8\n  2c:\tmov  %o1, %o0\n";
  // Only the condition changes. Whether a register is non-zero has the same answer for signed and
  // unsigned values, so this move says nothing of a sign, whereas movrgez in the text above asks
  // whether the value is at least 0.
  const char* sparc64_on_zero = "0000000000000020 <h>:\n  20:\tsave  %sp, -176, %sp\n  24:\tmovrnz  %i0, 7, %i1\n"
                                "  28:\treturn  %i7 + 8\n  2c:\tmov  %o1, %o0\n";
  // 0x38 is 56, or 64 - 8: the low byte goes to the top and comes back, so 0xff becomes -1. The
  // second shift stands in the delay slot of return, which has already given back the register
  // window, so its %o0 is the %i0 of the first shift. A check that paired the two shifts by
  // register name alone would miss them.
  const char* sparc64_srax = "0000000000000000 <f>:\n   0:\tsave  %sp, -176, %sp\n   4:\tsllx  %i0, 0x38, %i0\n"
                             "   8:\treturn  %i7 + 8\n   c:\tsrax  %o0, 0x38, %o0\n";
  // The shift back fills with zeros, so 0xff stays 255. The pair of shifts and its distance are as
  // before, and only the last mnemonic decides.
  const char* sparc64_srlx = "0000000000000000 <f>:\n   0:\tsave  %sp, -176, %sp\n   4:\tsllx  %i0, 0x38, %i0\n"
                             "   8:\treturn  %i7 + 8\n   c:\tsrlx  %o0, 0x38, %o0\n";
  // _ZTV is the C++ ABI's prefix for a class's virtual table, so this object is the table of Dlg,
  // 0x40 bytes from 0x2c950.
  const std::vector<DataObject> dlg_table = {{"_ZTV3Dlg", 0x2c950, 0x40}};
  // An object's table pointer points 0x10 past the start of the symbol, beyond the two leading
  // words, and the code loads from 0x18 off that pointer. The slot is therefore at 0x2c978, inside
  // the table, and holds 0x7cb0, the address of Dlg::map in both texts.
  const std::map<uint64_t, uint64_t> dlg_slots = {{0x2c950 + 0x10 + 0x18, 0x7cb0}};
  // Names the class and method as they are written in C++, while the table and the text carry the
  // mangled _ZTV3Dlg and _ZNK3Dlg3mapEv; the check has to bring the two together.
  const char* dlg_map = R"({"property": "virtual_call", "function": "find", "class": "Dlg", "method": "Dlg::map"})";
  // For the displacement rows that use pc_fetch, the pop yields 0x1195, the add makes 0x3ff0, and
  // the load at 0x20 reads 0x4010. An object placed there holds the shape; one at 0x4030 does not
  // contain the address, and the load must not count. The same text has two call instructions, of
  // which only the printf one counts.
  return {
      {"a slot's call reached by a branch past a return", "x86_64", dlg_map, speculated, true, {}, dlg_table, dlg_slots},
      {"... and reached on another path from a plain pointer", "x86_64", dlg_map, two_paths, false, {}, dlg_table,
       dlg_slots},
      {"a wide Thumb-2 mask before the table", "armhf", R"({"property": "unchecked_mask", "function": "main", "mask": 7})",
       thumb_mask, true},
      {"... and a bound compared after it", "armhf", R"({"property": "unchecked_mask", "function": "main", "mask": 7})",
       thumb_bounded, false},
      {"a z/Architecture mask that keeps the last three bits", "s390x",
       R"({"property": "unchecked_mask", "function": "main", "mask": 7})", z_mask, true},
      {"... and one that keeps 32 bits, scaled: a widening", "s390x",
       R"({"property": "unchecked_mask", "function": "main", "mask": 7})", z_widened, false},
      {"a z/Architecture constant in halves", "s390x",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", z_halves, true},
      {"... and a lower half put into another register", "s390x",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1", "f2"]})", z_halves_apart, false},
      {"a subtraction from a register just zeroed", "x86_64", R"({"property": "negates", "function": "main"})",
       negation, true},
      {"a subtraction from a register that is not zero", "x86_64", R"({"property": "negates", "function": "main"})",
       no_negation, false},
      {"a call of the next instruction is no call", "i686", R"({"property": "call_count", "function": "main", "count": 1})",
       pc_fetch, true},
      {"... and derives the code's own address", "i686",
       R"({"property": "position_independent_addresses", "function": "main", "of": []})", pc_fetch, true},
      {"a load at the GOT base plus a displacement that is a data object", "i686",
       R"({"property": "data_loads", "function": "main"})", pc_fetch, true, {}, {{"a", 0x1195 + 0x2e5b + 0x20, 40}}},
      {"... and one that is none", "i686", R"({"property": "data_loads", "function": "main"})", pc_fetch, false, {},
       {{"a", 0x1195 + 0x2e5b + 0x40, 40}}},
      {"a loop tested at its head and closed by a plain jump", "mips", R"({"property": "loop_test_before_body", "function": "f"})",
       head_tested, true},
      {"... is no loop tested after its body", "mips", R"({"property": "loop_test_after_body", "function": "f"})",
       head_tested, false},
      {"a jump forwards closes no loop", "mips", R"({"property": "loop", "function": "f"})", no_loop, false},
      {"a static C library's alias of printf", "x86_64",
       R"({"property": "call_sequence", "function": "main", "calls": ["proc1", "printf"]})", static_call, true,
       {{"proc1", 0x401736}, {"printf", 0x404b70}, {"_IO_printf", 0x404b70}}},
      {"... and another function", "x86_64",
       R"({"property": "call_sequence", "function": "main", "calls": ["proc1", "printf"]})", static_call, false,
       {{"proc1", 0x401736}, {"printf", 0x404b80}, {"_IO_printf", 0x404b70}}},
      {"a PA-RISC extract of the low bits before the table", "hppa",
       R"({"property": "unchecked_mask", "function": "main", "mask": 7})", hppa_mask, true},
      {"... and a bound compared after it", "hppa", R"({"property": "unchecked_mask", "function": "main", "mask": 7})",
       hppa_bounded, false},
      {"a function's address from ldil and ldo, read in hex", "hppa",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1"]})", hppa_code, true},
      {"... and a displacement that makes another address", "hppa",
       R"({"property": "absolute_addresses", "function": "main", "of": ["f1"]})", hppa_decimal, false},
      {"a branch that links r0 and one to the next but one instruction are no calls", "hppa",
       R"({"property": "call_count", "function": "main", "count": 1})", hppa_code, true},
      {"... which derives the code's own address", "hppa",
       R"({"property": "position_independent_addresses", "function": "main", "of": []})", hppa_code, true},
      {"n64 addresses formed in four parts", "mips64", n64_shape, n64_formed.c_str(), true},
      {"... and parts never shifted into place", "mips64el", n64_shape, n64_not_formed.c_str(), false},
      {"an indexed load through a pointer", "ppc", R"({"property": "data_loads", "function": "main"})", ppc_indexed, true},
      {"loads from the GOT and the frame only", "ppc", R"({"property": "data_loads", "function": "main"})",
       ppc_frame_only, false},
      {"a move on a register's sign", "sparc64", R"({"property": "signed_comparison", "function": "h"})",
       sparc64_on_sign, true},
      {"a move on a register's being non-zero", "sparc64", R"({"property": "signed_comparison", "function": "h"})",
       sparc64_on_zero, false},
      {"a byte widened by 64-bit shifts with its sign", "sparc64",
       R"({"property": "widens_byte_with_sign", "function": "f"})", sparc64_srax, true},
      {"a byte widened by 64-bit shifts with zeros", "sparc64",
       R"({"property": "widens_byte_with_sign", "function": "f"})", sparc64_srlx, false},
  };
}

// Runs everywhere, as it needs neither compiler nor objdump. It is one test over all the rows, so
// a failure is told apart by its message and not by a name of its own.
TEST(ShapeForms, OtherCompilersFormsHoldOrFail) {
  // The table is returned by value; the range loop keeps that temporary alive until the last row
  // is done, so the reference to a row is valid throughout.
  for (const auto& row : text_rows()) {
    Disassembly code = parse_objdump(row.code);
    // The text alone carries no symbol table and no data, so these are filled in after parsing and
    // before the check. They are assigned, not merged: a row that gives none leaves its map or
    // list empty, whatever its target.
    code.function_addresses = row.functions;
    code.data_objects = row.objects;
    code.code_pointers = row.pointers;
    // Set for every row, 32-bit targets included. The size goes with the pointers, and the only
    // rows that supply those are the two x86_64 virtual calls.
    code.pointer_bytes = 8;
    nlohmann::json build = {{"shapes", nlohmann::json::array({nlohmann::json::parse(row.shape)})}};
    // The list that declared_shapes returns need only last until the end of this statement,
    // because the verdict is a value that owns its detail.
    ShapeVerdict v = check_shape(declared_shapes(build).at(0), code, testing::isa_of(row.target), {row.target});
    // An EXPECT and not an ASSERT, so one row that goes wrong is reported and the rest are still
    // checked.
    EXPECT_EQ(v.status, row.holds ? ShapeVerdict::Status::holds : ShapeVerdict::Status::fails)
        << row.about << " on " << row.target << ": " << v.detail;
  }
}

}  // namespace
}  // namespace suite
