// release.json, the release's index: what it is (name, version, commit,
// date, a quick or a full build), per target the emulator it declares, its
// run-time libraries' root, why it is not run, and per build the number of
// binaries and their bytes, counted against the build's manifest; and the
// suite's configuration as the checker loads it, with every path relative
// to the release's root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "release_identity.h"
#include "suite_config.h"

namespace suite {

inline constexpr char kIndexFile[] = "release.json";
// Where the checker writes what its runs leave (results, temporary
// directories, wine's prefix): made when it runs, never part of the release.
inline constexpr char kResultsDir[] = "results";

// Whether `file_name` in a build's directory records its binaries (the
// manifest, a truth file, licences.json) rather than being one.
bool is_record_file(const std::string& file_name);

struct BuildCount {
  std::size_t binaries = 0;
  std::uintmax_t bytes = 0;
  std::map<std::string, std::string> left_out;  // files staged apart from the manifest, with why
};

// The binaries of one staged build directory, counted: every manifest
// entry must have its file and every file there (but the manifest, truth
// files, licences.json and the variants' directories) its entry, but for
// `staged_apart` (file name -> why: a deliverable the target's build stages
// by its own means, with no manifest entry or truth file), which are left
// out of the release and named. Throws naming the file that breaks that.
BuildCount count_build(const std::filesystem::path& stage_dir, const std::string& exe_suffix,
                       const std::map<std::string, std::string>& staged_apart = {});

// "quick" when some target left variants to a full build, else "full".
std::string build_kind(const SuiteConfig& config);

// What a release says of one target beside its builds' counts.
struct ReleasedTarget {
  const TargetInfo* target = nullptr;
  std::string sysroot;       // "sysroot/<target>", or "" when it ships none
  std::string library_path;  // LD_LIBRARY_PATH its programs need, as they see it ("": none)
  std::map<std::string, BuildCount> builds;  // "" is the primary build
};

// The emulator's words for a release: the program by its bare name, the
// fixed words kept, the C library root's (-L) and library path's (-E
// LD_LIBRARY_PATH=) replaced by the release's own.
std::vector<std::string> release_emulator(const ReleasedTarget& t, bool with_root);

// The index of a release of `targets`. `suite_json` is build/host/suite.json
// as the host build wrote it; its configuration keeps every target (the
// case tables name them), those not released with no sysroot and no binaries.
nlohmann::json release_index(const ReleaseIdentity& id, const std::string& kind,
                             const std::vector<ReleasedTarget>& targets, const nlohmann::json& suite_json);

// The same index with only `target` listed (a per-target archive's); its
// configuration keeps every target, which the case tables name.
nlohmann::json narrowed_index(const nlohmann::json& index, const std::string& target);

}  // namespace suite
