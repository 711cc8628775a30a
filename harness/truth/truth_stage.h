// Writes the ground truth beside every binary that a target's stage plans
// staged: each variant's file from the unstripped build of its code and
// the debug build of its deliverable.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suite {

// The project's own code that a deliverable's binary links, as its entry in
// a stage plan lists it: the deliverable's objects ("objects") and the
// project's libraries its build links in ("libraries": archives, or the
// objects of an object library). Throws when the entry lacks either.
struct ProjectCode {
  std::vector<std::filesystem::path> objects, libraries;
};
ProjectCode project_code(const nlohmann::json& plan_entry);

// The stage plan a target's build writes in `build_dir` for a variant
// ("": the primary build's stage-plan.json).
std::filesystem::path stage_plan_path(const std::filesystem::path& build_dir, const std::string& variant);

// A deliverable's project code from that plan; throws when the plan cannot
// be read or does not plan the deliverable.
ProjectCode planned_project_code(const std::filesystem::path& build_dir, const std::string& variant,
                                 const std::string& deliverable);

// `plans`: every stage plan of one staging (the primary build's and its
// variants'), after their binaries are staged. Returns the number of files
// written or found current; throws on any failure.
int write_truth_files(const std::vector<std::filesystem::path>& plans);

}  // namespace suite
