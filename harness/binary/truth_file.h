// Reads a staged binary's ground-truth file (<deliverable>.truth.json beside
// it): the address convention, every function of the binary's code with its
// origin, and every jump table with its targets. The facts a user's tool is
// scored against; the file's calls, types and lines are not read here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

struct TruthFunction {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::string section;
  std::string origin;  // one of truth_origins()
};

struct TruthJumpTable {
  std::string function;  // the function whose indirect jump uses it
  std::uint64_t jump = 0;  // the indirect jump's address
  std::uint64_t table = 0;
  std::uint64_t entry_size = 0;
  std::string form;
  std::uint64_t count = 0;
  std::vector<std::uint64_t> targets;  // one per entry, in table order
};

struct Truth {
  std::filesystem::path path;  // where it was read from
  std::string binary;          // the binary's file name (argcase2, argcase2.exe)
  std::string convention;      // how its addresses are given
  std::uint64_t image_base = 0;
  bool pie = false;
  std::vector<TruthFunction> functions;
  std::vector<TruthJumpTable> jump_tables;

  // The function a jump table belongs to: the one whose code holds its
  // jump, else the first of its name (a name may be given to several local
  // functions of a static C library); nullptr when neither is listed.
  const TruthFunction* owner(const TruthJumpTable& table) const;
};

// Where a function's code comes from (truth/origin.h gives the rule): the
// project's own sources, the C++ runtime, the start files, the compiler's
// helpers, the C library. The one spelling of each, and the list of all of
// them, for the writer, this reader and the scorer alike.
namespace origin {
inline constexpr char source[] = "source";
inline constexpr char cxxruntime[] = "cxxruntime";
inline constexpr char startfiles[] = "startfiles";
inline constexpr char compiler[] = "compiler";
inline constexpr char libc[] = "libc";
}  // namespace origin
const std::vector<std::string>& truth_origins();
// The list as a message gives it: "source, cxxruntime, startfiles, compiler, libc".
std::string truth_origins_text();

// stage_dir/<deliverable>.truth.json: the truth file of the binary staged in
// `stage_dir` as `deliverable` (named without the target's program suffix:
// argcase1.truth.json beside argcase1.exe).
std::filesystem::path truth_path(const std::filesystem::path& stage_dir, const std::string& deliverable);

// The deliverable whose truth file is named `file_name` ("argcase1" for
// "argcase1.truth.json"), or "" for any other name.
std::string truth_file_deliverable(const std::string& file_name);

// What a truth file's name adds to its deliverable's.
inline constexpr std::string_view kTruthFileSuffix = ".truth.json";

// Reads and checks a truth file. Throws, naming the file and what is wrong
// with it (missing, not JSON, a key missing or of the wrong type, an unknown
// origin, a jump table whose target count is not its entry count).
Truth read_truth(const std::filesystem::path& path);

}  // namespace suite
