/*
 * Walks the primary build and then the variants of a target, and for each binary in a manifest
 * gathers the inputs, reads its ground-truth file and hands both to check_truth. A plan that
 * cannot be read, a hash that differs, a bad truth file or a failed check becomes text in that
 * binary's own list, so the walk goes on to the next one. The lists are printed as they fill and
 * their lengths add up to the return value.
 */
#include "truth_target.h"

#include <fstream>
#include <optional>

#include "binary_view.h"
#include "isa_table.h"
#include "manifest.h"
#include "sha256.h"
#include "stage_plan.h"
#include "truth_check.h"
#include "truth_stage.h"

namespace suite {

// Replaces just the last 7 characters, the length of "objdump", so a directory or prefix stays:
// "mips-linux-gnu-objdump" gives "mips-linux-gnu-readelf". A name that ends otherwise, such as
// "objdump-2", gives plain "readelf".
std::string readelf_of(const std::string& objdump) {
  return objdump.ends_with("objdump") ? objdump.substr(0, objdump.size() - 7) + "readelf" : "readelf";
}

int check_target_truth(const TargetInfo& target, std::ostream& out) {
  namespace fs = std::filesystem;
  const Isa& isa = isa_for(target);
  int problems = 0, files = 0, functions = 0, tables = 0, calls = 0;
  // The empty name stands for the primary build, which is therefore checked first.
  std::vector<std::string> variants = {""};
  variants.insert(variants.end(), target.variants.begin(), target.variants.end());
  for (const auto& variant : variants) {
    Manifest manifest = require_manifest(target.stage_dir_of(variant));
    // The plan the build staged the variant by: the project's code each
    // binary links.
    std::optional<StagePlan> plan;
    // Holds why the plan could not be read, to be reported under each binary of this variant. An
    // exception from require_manifest above is not caught and ends the whole check.
    std::string no_plan;
    try {
      plan = read_stage_plan(stage_plan_path(target.build_dir, variant));
    } catch (const std::exception& e) {
      no_plan = e.what();
    }
    for (const auto& entry : manifest.binaries()) {
      const std::string deliverable = entry.at(manifest_key::deliverable);
      TruthCheckInput in;
      in.binary = target.staged_binary(deliverable, variant);
      in.symbols = in.binary;
      std::vector<std::string> found;
      // A stripped binary's functions are its unstripped build's: the
      // primary binary, as its manifest's hash of it confirms.
      if (entry.contains(manifest_key::unstripped_sha256)) {
        in.symbols = target.staged_binary(deliverable);
        if (sha256_file(in.symbols) != entry.at(manifest_key::unstripped_sha256))
          found.push_back(in.symbols.string() + " is not the build that " + in.binary.string() + " was stripped from");
      }
      fs::path debug = target.staged_binary(deliverable, "debug");
      if (fs::exists(debug)) in.debug = debug;
      if (const PlannedBinary* planned = plan ? plan->find(deliverable) : nullptr) {
        in.project_code = planned->objects;
        in.project_code.insert(in.project_code.end(), planned->libraries.begin(), planned->libraries.end());
      } else {
        // Counts as a problem, but the remaining checks still run, with project_code left empty.
        found.push_back("cannot tell the project's code it links: " +
                        (plan ? plan->file.string() + " plans no " + deliverable : no_plan));
      }
      in.source = entry.at(manifest_key::source);
      in.objdump = target.objdump;
      in.readelf = readelf_of(target.objdump);
      in.isa = &isa;
      const fs::path path = truth_path(target.stage_dir_of(variant), deliverable);
      std::optional<Truth> truth;
      // Tried first so that a file that cannot be opened gets the advice to build, and one that
      // read_truth rejects gets its own message.
      if (!std::ifstream(path)) {
        found.push_back("no ground-truth file " + path.string() + ": run ./suite build");
      } else {
        try {
          truth = read_truth(path);
        } catch (const std::exception& e) {
          found.push_back(e.what());  // names the file
        }
      }
      if (truth) {
        try {
          const BinaryView binary(in.binary, in.objdump, isa);
          std::optional<BinaryView> unstripped;
          // A second view is opened only when the symbols come from another file; otherwise one
          // view serves as both arguments of check_truth.
          if (in.symbols != in.binary) unstripped.emplace(in.symbols, in.objdump, isa);
          auto more = check_truth(*truth, in, binary, unstripped ? *unstripped : binary);
          found.insert(found.end(), more.begin(), more.end());
          // Reached only when check_truth returns, so a file whose check throws is counted in
          // files but not in these totals.
          functions += static_cast<int>(truth->functions.size());
          tables += static_cast<int>(truth->jump_tables.size());
          calls += static_cast<int>(truth->calls.size());
        } catch (const std::exception& e) {
          found.push_back(path.string() + ": " + e.what());
        }
      }
      ++files;
      if (found.empty()) continue;
      out << "FAIL " << path.string() << "\n";
      for (const auto& p : found) out << "  " << p << "\n";
      // Adds messages, not binaries: one binary with three messages adds 3.
      problems += static_cast<int>(found.size());
    }
  }
  out << target.target << ": " << files << " ground-truth files, " << functions << " functions, " << tables
      << " jump tables, " << calls << " calls; " << problems << " problems\n";
  return problems;
}

}  // namespace suite
