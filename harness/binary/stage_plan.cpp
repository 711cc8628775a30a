/*
 * Turns the JSON stage plan written by a target's build into a StagePlan, with one PlannedBinary
 * per deliverable. Keys read with at() are required and those read with value() have a default, so
 * a plan lacking an optional key still loads. Staging then walks the binaries and asks the plan
 * where each one goes.
 */
#include "stage_plan.h"

#include <fstream>
#include <stdexcept>

namespace suite {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::vector<fs::path> paths(const json& list) {
  std::vector<fs::path> out;
  for (const auto& p : list) out.push_back(p.get<std::string>());
  return out;
}

// Throws a JSON exception on a missing required key or a wrong type, which read_stage_plan turns
// into an error naming the file.
PlannedBinary planned_binary(const json& d) {
  PlannedBinary b;
  b.deliverable = d.at("deliverable");
  b.source = d.at("source");
  b.compiler = d.at("compiler");
  // The compiler must be read before this line, as it is the default linker.
  b.linker = d.value("linker", b.compiler);
  b.compile_flags = d.at("compile_flags").get<std::vector<std::string>>();
  b.link_flags = d.at("link_flags").get<std::vector<std::string>>();
  b.binary = d.at("binary").get<std::string>();
  // Empty when absent, and staging relies on that: a nonempty symbols_from marks a stripped copy,
  // and a nonempty primary asks for a comparison with that binary.
  b.symbols_from = d.value("symbols_from", std::string());
  b.primary = d.value("primary", std::string());
  if (d.contains("strip")) b.strip = d.at("strip").get<std::vector<std::string>>();
  b.objects = paths(d.at("objects"));
  b.libraries = paths(d.at("libraries"));
  return b;
}

}  // namespace

const PlannedBinary* StagePlan::find(const std::string& deliverable) const {
  for (const auto& b : binaries)
    if (b.deliverable == deliverable) return &b;
  return nullptr;
}

// Deliverable "hello" with suffix ".exe" is staged as hello.exe; an empty suffix leaves the name
// as it is.
fs::path StagePlan::staged(const PlannedBinary& binary) const { return stage_dir / (binary.deliverable + exe_suffix); }

// An empty variant means the primary build. Variant "o3" gives stage-plan-o3.json, so the plans of
// several variants can share one build directory.
fs::path stage_plan_path(const fs::path& build_dir, const std::string& variant) {
  return build_dir / (variant.empty() ? "stage-plan.json" : "stage-plan-" + variant + ".json");
}

StagePlan read_stage_plan(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string() + ": run ./suite build (the target's build writes it)");
  try {
    const json j = json::parse(in);
    StagePlan plan;
    plan.file = file;
    plan.target = j.at("target");
    // The default covers only an absent key; a present one of the wrong type, null included, still
    // throws.
    plan.variant = j.value("variant", "");
    plan.variant_declaration = j.value("variant_declaration", json::object());
    plan.triple = j.at("triple");
    plan.isa = j.value("isa", "");
    plan.newline = j.at("newline");
    plan.exe_suffix = j.value("exe_suffix", "");
    plan.objdump = j.value("objdump", "objdump");
    plan.nm = j.value("nm", "nm");
    plan.compiler = j.at("compiler");
    plan.compile_flags = j.at("compile_flags").get<std::vector<std::string>>();
    plan.link_flags = j.at("link_flags").get<std::vector<std::string>>();
    plan.root = j.at("root").get<std::string>();
    plan.build_dir = j.at("build_dir").get<std::string>();
    plan.stage_dir = j.at("stage_dir").get<std::string>();
    plan.read_cache = j.value("read_cache", "");
    for (const auto& d : j.at("deliverables")) plan.binaries.push_back(planned_binary(d));
    return plan;
  } catch (const json::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what() + " (rebuild it: ./suite build)");
  }
}

}  // namespace suite
