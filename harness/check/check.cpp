#include "check.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "binary_view.h"
#include "call_graph.h"
#include "dwarf_info.h"
#include "elf_file.h"
#include "isa_table.h"
#include "labels.h"
#include "manifest.h"
#include "read_cache.h"
#include "sha256.h"
#include "shape_code.h"
#include "symbol_check.h"
#include "variant_checks.h"

namespace suite {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The two vectors must be different objects: inserting a vector's own range into itself is
// undefined.
template <typename T>
void append(std::vector<T>& to, const std::vector<T>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The shapes the deliverable's build declares; throws naming the declaration
// when one is malformed.
std::vector<Shape> shapes_declared(const CheckRequest& request) {
  const SuiteConfig& config = request.config;
  const Deliverable& deliverable = request.deliverable;
  std::vector<std::string> variant_names;
  for (const auto& [name, v] : config.variants) variant_names.push_back(name);
  try {
    return declared_shapes(deliverable.build, variant_names, config.target_names());
  } catch (const std::exception& e) {
    // Shapes are parsed anew by each caller of this function, so the place of the declaration is
    // added here once for all of them.
    throw std::runtime_error("test/builds/" + deliverable.stem + ".json, build " + deliverable.name + ": " + e.what());
  }
}

// The view of the primary build's binary of the request's deliverable.
BinaryView primary_view(const CheckRequest& request) {
  return BinaryView(request.target.staged_binary(request.deliverable.name), request.target.objdump,
                    isa_for(request.target), request.deliverable.name);
}

// `shapes` checked on the code of `binary` (the request's, or for a stripped
// one the primary binary with the same bytes).
std::vector<ShapeResult> check_shapes_in(const CheckRequest& request, const std::vector<Shape>& shapes,
                                         const BinaryView& binary) {
  const Variant* variant = request.variant;
  ShapeBuild build{request.target.target, request.variant_name(), !variant || variant->compiler == "gcc"};
  const Disassembly code = shape_code(binary.path(), binary.code(), binary.facts());
  std::vector<ShapeResult> out;
  for (const auto& shape : shapes) out.push_back({shape.describe(), check_shape(shape, code, binary.isa(), build)});
  return out;
}

// The declared shapes of the request's binary. A stripped binary has no
// names to find a function by: its loaded bytes must be the primary
// binary's, whose disassembly then shows its shapes.
std::vector<ShapeResult> declared_shapes_of(const CheckRequest& request, const BinaryView& binary,
                                            const BinaryView& primary) {
  const std::vector<Shape> shapes = shapes_declared(request);
  if (shapes.empty()) return {};
  if (!request.variant || !request.variant->strip) return check_shapes_in(request, shapes, binary);
  auto differ = check_same_code(read_loaded_sections(binary.path()), read_loaded_sections(primary.path()));
  if (differ.empty()) return check_shapes_in(request, shapes, primary);
  std::vector<ShapeResult> out;
  for (const auto& shape : shapes)
    out.push_back({shape.describe(),
                   {ShapeVerdict::Status::fails, "not shown: its code is not the primary binary's (" + differ.front() + ")"}});
  return out;
}

// What the variant leaves out on the target (its rules as well as its
// cases), as notes.
void note_variant(const CheckRequest& request, std::vector<std::string>& notes) {
  const Variant* variant = request.variant;
  if (!variant) return;
  const std::string& target = request.target.target;
  for (const auto& [label, left_out] : variant->leaves_out_labels)
    if (left_out.applies_on(target, request.quick_run))
      notes.push_back("cases labelled " + label + " left out: " + left_out.reason);
  for (const auto& [rule, off] : variant->rules_off)
    if (off.applies_on(target)) notes.push_back("binary rules on " + rule + " not applied: " + off.reason);
}

// A rule that names a deliverable of another source would never apply.
void require_rules_of_this_source(const CheckRequest& request, const CaseTable& table) {
  // The name must be a configured deliverable and share this one's stem. Either failure throws,
  // since a rule that matches nothing would otherwise go unnoticed and seem to be met.
  const SuiteConfig& config = request.config;
  for (const auto& rule : table.binaries)
    for (const auto& name : rule.deliverables)
      if (auto d = config.deliverables.find(name);
          d == config.deliverables.end() || d->second.stem != request.deliverable.stem)
        throw std::runtime_error(table.path.string() + ": a binaries rule names " + name +
                                 ", which is not a build of this source");
}

// One binary being checked, as the rules below read it: the request, the
// view of its binary (and, made when first asked for, of the primary build's
// binary of the deliverable), and what one rule leaves for those after it.
class CheckedBinary {
 public:
  CheckedBinary(const CheckRequest& request, const BinaryView& binary, const CaseTable& table)
      : request(request), binary(binary),
        symbols(request.variant ? symbols_for_variant(table.symbols, *request.variant, request.target.target)
                                : table.symbols) {}

  const CheckRequest& request;
  const BinaryView& binary;
  // The case table's symbols that the variant keeps; at a level, less the
  // functions its compiler folded into their callers.
  std::vector<SymbolExpectation> symbols;

  const BinaryView& primary() const {
    if (!primary_) primary_.emplace(primary_view(request));
    return *primary_;
  }
  const std::vector<Shape>& shapes() const {
    if (!shapes_) shapes_ = shapes_declared(request);
    return *shapes_;
  }
  // The calls and the shapes read one disassembly: how long its reading
  // took, which counts as the shapes' time where the build declares any.
  const Disassembly& code() const {
    if (!code_seconds_) {
      const auto started = Clock::now();
      binary.code();
      code_seconds_ = seconds_between(started, Clock::now());
    }
    return binary.code();
  }
  double code_seconds() const { return code_seconds_.value_or(0); }

 private:
  mutable std::optional<BinaryView> primary_;
  mutable std::optional<std::vector<Shape>> shapes_;
  mutable std::optional<double> code_seconds_;
};

bool stripped(const CheckRequest& r) { return r.variant && r.variant->strip; }
bool at_level(const CheckRequest& r) { return r.variant && !r.variant->level.empty(); }
// What a binary that keeps its symbol table is checked for.
bool keeps_symbols(const CheckRequest& r) { return !stripped(r); }

// --- variant rules

// A stripped binary: the names that the manifest keeps (and the case table
// expects) must be gone from it, and the manifest must describe this very
// binary.
void stripped_names_gone(const CheckedBinary& b, CheckOutcome& outcome) {
  const nlohmann::json& entry = b.binary.manifest_entry();
  std::vector<std::string> names;
  for (const auto& s : entry.at(manifest_key::symbols)) names.push_back(s.at("name"));
  for (const auto& s : outcome.table.symbols)
    if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
  if (entry.at(manifest_key::sha256) != sha256_file(b.binary.path()))
    outcome.variant_problems.push_back("the manifest describes another binary than this one (sha256 differs)");
  // The unstripped binary is the primary build's.
  const BinaryFacts& facts = b.binary.facts();
  append(outcome.variant_problems, check_stripped(names, facts, b.primary().facts()));
  outcome.notes.push_back("symbol table and calls not read: the binary is stripped; its manifest keeps its " +
                          std::to_string(entry.at(manifest_key::symbols).size()) + " symbols, checked gone from it");
  std::string kept;
  for (const auto& name : names)
    if (std::binary_search(facts.exports.begin(), facts.exports.end(), name)) kept += (kept.empty() ? "" : ", ") + name;
  if (!kept.empty())
    outcome.notes.push_back("kept in the dynamic symbol table for the loader, as in the unstripped binary: " + kept);
}

// A stripped binary's shapes, read from the primary binary's disassembly
// once its loaded sections are found to be this binary's bytes.
void stripped_shapes_of_the_same_bytes(const CheckedBinary& b, CheckOutcome& outcome) {
  const auto started = Clock::now();
  outcome.shapes = declared_shapes_of(b.request, b.binary, b.primary());
  outcome.shape_seconds = seconds_between(started, Clock::now());
  if (!outcome.shapes.empty())
    outcome.notes.push_back("shapes read from the primary binary's disassembly: its loaded sections are checked "
                            "to be this binary's bytes");
}

void static_binary(const CheckedBinary& b, CheckOutcome& outcome) {
  append(outcome.variant_problems, check_static(b.binary.facts()));
}

void debug_information(const CheckedBinary& b, CheckOutcome& outcome) {
  append(outcome.variant_problems, check_debug_info(outcome.table.symbols, "test/source/" + b.request.deliverable.source,
                                                    read_dwarf(b.binary.path())));
}

// --- level rules

// A level's build: the manifest's word on whether it is the primary binary
// byte for byte, held to the bytes.
void level_same_bytes(const CheckedBinary& b, CheckOutcome& outcome) {
  const nlohmann::json& entry = b.binary.manifest_entry();
  std::optional<bool> claimed;
  if (auto it = entry.find(manifest_key::same_as_primary); it != entry.end() && it->is_boolean())
    claimed = it->get<bool>();
  append(outcome.variant_problems, check_same_as_primary(claimed, sha256_file(b.binary.path()),
                                                         sha256_file(b.primary().path())));
}

// A level's build: the case table's symbols less the functions its compiler
// emitted no code of its own for at this level (folded into their callers:
// its objects define no such name, and staging lists every name they
// define), each of those reported as a fact.
void level_functions_folded(CheckedBinary& b, CheckOutcome& outcome) {
  std::set<std::string> defined;
  for (const auto& s : b.binary.manifest_entry().at(manifest_key::symbols)) defined.insert(s.at("name").get<std::string>());
  std::erase_if(b.symbols, [&](const SymbolExpectation& s) {
    if (s.kind != "function") return false;
    const bool made = defined.contains(s.name);
    outcome.shapes.push_back(
        {"function " + s.name + " of its own",
         {made ? ShapeVerdict::Status::holds : ShapeVerdict::Status::fails,
          made ? "" : "at " + b.request.variant->level + " the compiler folded it into its callers"}});
    return !made;
  });
}

// The case table's calls as facts of a level's build, one per call.
void level_calls_reported(const CheckedBinary& b, CheckOutcome& outcome) {
  const CallGraph graph = call_graph(b.code());
  for (const auto& [caller, callees] : outcome.table.calls)
    for (const auto& callee : callees) {
      auto it = graph.find(caller);
      const bool made = it != graph.end() && it->second.contains(callee);
      outcome.shapes.push_back(
          {"call " + caller + " -> " + callee,
           {made ? ShapeVerdict::Status::holds : ShapeVerdict::Status::fails,
            made ? "" : (it == graph.end() ? caller + " is no function of its own" : "inlined or gone")}});
    }
}

// --- symbols, binary rules, libraries, calls and shapes

void symbols_by_libelf(const CheckedBinary& b, CheckOutcome& outcome) {
  const BinaryFacts& facts = b.binary.facts();
  outcome.symbol_problems = check_symbols(b.symbols, facts, b.request.target.target);
  for (const auto& name : sizes_unchecked(outcome.table.symbols, facts))
    outcome.notes.push_back(name + ": size not compared: the binary's " +
                            (facts.format == "elf" ? std::string("ELF") : std::string("COFF")) +
                            " symbol table records none (linkage, kind and section are checked)");
}

void binary_rules(const CheckedBinary& b, CheckOutcome& outcome) {
  const CheckRequest& request = b.request;
  const auto& table = outcome.table;
  auto rules = request.variant ? rules_for_variant(table.binaries, *request.variant, request.target.target)
                               : table.binaries;
  append(outcome.symbol_problems, check_binary_rules(rules, request.deliverable.name, b.binary.facts(),
                                                     request.target.target));
}

void needed_libraries(const CheckedBinary& b, CheckOutcome& outcome) {
  const auto& needed = outcome.table.needed;
  append(outcome.symbol_problems,
         check_needed(needed.empty() ? b.request.target.runtime_libraries : needed, b.binary.facts()));
}

void calls(const CheckedBinary& b, CheckOutcome& outcome) {
  outcome.call_problems = check_calls(outcome.table.calls, call_graph(b.code()));
}

void shapes(const CheckedBinary& b, CheckOutcome& outcome) {
  b.code();  // timed as the shapes' own reading where the calls have not read it
  const auto started = Clock::now();
  append(outcome.shapes, check_shapes_in(b.request, b.shapes(), b.binary));
  outcome.shape_seconds = b.code_seconds() + seconds_between(started, Clock::now());
}

// The target's own nm reads the symbol table a second time: at a level,
// for the symbols the level keeps; else for every symbol of the table.
void symbols_by_nm(const CheckedBinary& b, CheckOutcome& outcome) {
  try {
    append(outcome.symbol_problems, check_symbols_nm(at_level(b.request) ? b.symbols : outcome.table.symbols,
                                                     nm_listing(b.request.target.nm, b.binary.path())));
  } catch (const std::runtime_error& e) {
    outcome.symbol_problems.push_back(std::string("nm: ") + e.what());
  }
}

struct CheckRow {
  const char* name;
  std::function<bool(const CheckRequest&, const CaseTable&)> applies;
  std::function<void(CheckedBinary&, CheckOutcome&)> run;
};

// The rules a binary is checked by, in the order they run and report. Each
// row runs where it applies to the request (and its case table):
//   level: the same bytes     a level's build is the primary binary byte for
//                             byte exactly where its manifest says so
//   level: functions folded   the table's functions the compiler folded into
//                             their callers at the level are left out of the
//                             symbol checks, each reported as a fact
//   symbols (libelf)          the symbol table as libelf (or objdump, PE)
//                             reads it holds the table's symbols the variant
//                             keeps, with their linkage, kind, section, size
//   binary rules              the table's rules on the binary that the
//                             variant keeps
//   needed libraries          a dynamic binary needs exactly the table's
//                             libraries (or the target's runtime ones)
//   static                    a static binary has no program interpreter and
//                             no dynamic section
//   debug information         the variant's DWARF holds the table's functions
//                             in the sample's source
//   level: calls reported     at a level, the table's calls are facts of the
//                             build, reported, not checked
//   calls                     the call graph holds the table's calls
//   shapes                    the build's declared shapes hold on its code
//   symbols (nm)              the target's nm reads the same symbols
//   stripped: names gone      the manifest describes this binary, and the
//                             names it keeps are gone from it
//   stripped: the same bytes  the shapes, read from the primary binary once
//                             its loaded sections are this binary's bytes
// A rule for a new kind of variant is one more row, behind its key.
const std::vector<CheckRow>& check_rows() {
  static const std::vector<CheckRow> rows = {
      {"level: the same bytes", [](const CheckRequest& r, const CaseTable&) { return at_level(r); }, level_same_bytes},
      {"level: functions folded", [](const CheckRequest& r, const CaseTable&) { return at_level(r); },
       level_functions_folded},
      {"symbols (libelf)", [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r); }, symbols_by_libelf},
      {"binary rules", [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r); }, binary_rules},
      {"needed libraries",
       [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r) && !(r.variant && r.variant->is_static); },
       needed_libraries},
      {"static", [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r) && r.variant && r.variant->is_static; },
       static_binary},
      {"debug information",
       [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r) && r.variant && r.variant->debug_info; },
       debug_information},
      {"level: calls reported",
       [](const CheckRequest& r, const CaseTable& t) { return keeps_symbols(r) && at_level(r) && !t.calls.empty(); },
       level_calls_reported},
      {"calls", [](const CheckRequest& r, const CaseTable& t) { return keeps_symbols(r) && !at_level(r) && !t.calls.empty(); },
       calls},
      {"shapes", [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r) && !shapes_declared(r).empty(); },
       shapes},
      {"symbols (nm)", [](const CheckRequest& r, const CaseTable&) { return keeps_symbols(r); }, symbols_by_nm},
      {"stripped: names gone", [](const CheckRequest& r, const CaseTable&) { return stripped(r); },
       stripped_names_gone},
      {"stripped: the same bytes", [](const CheckRequest& r, const CaseTable&) { return stripped(r); },
       stripped_shapes_of_the_same_bytes},
  };
  return rows;
}

}  // namespace

bool CheckOutcome::shapes_hold() const {
  return shapes_reported || std::none_of(shapes.begin(), shapes.end(),
                      [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
}

std::vector<std::string> rules_applying(const CheckRequest& request, const CaseTable& table) {
  std::vector<std::string> names;
  for (const auto& row : check_rows())
    if (row.applies(request, table)) names.push_back(row.name);
  return names;
}

std::vector<ShapeResult> check_declared_shapes(const CheckRequest& request) {
  const BinaryView binary(request.binary, request.target.objdump, isa_for(request.target), request.deliverable.name);
  return declared_shapes_of(request, binary, primary_view(request));
}

size_t shapes_made(const std::vector<ShapeResult>& shapes) {
  return std::ranges::count_if(shapes,
                               [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::holds; });
}

std::vector<std::string> labels_left_out(const CheckRequest& request, std::vector<std::string>& notes) {
  std::vector<std::string> labels = request.skip_labels;
  note_variant(request, notes);
  if (request.variant) append(labels, request.variant->labels_left_out(request.target.target, request.quick_run));
  if (request.quick_run)
    for (const auto& label : request.target.full_run_labels) {
      if (std::ranges::find(labels, label) != labels.end()) continue;  // left out already, saying why
      labels.push_back(label);
      notes.push_back("cases labelled " + label + " left out: " + request.target.target +
                      " runs them only in a full run (./suite test --all), its emulator taking minutes over each");
    }
  return labels;
}

std::string same_bytes_build(const CheckRequest& request) {
  if (!request.quick_run || !request.variant) return "";
  const TargetInfo& target = request.target;
  const auto mine_at = std::ranges::find(target.variants, request.variant->name);
  if (mine_at == target.variants.end()) return "";  // a user's variant, built apart from the target's
  std::vector<std::string> earlier{""};  // the primary build, then the variants before this one
  earlier.insert(earlier.end(), target.variants.begin(), mine_at);
  const auto size = std::filesystem::file_size(request.binary);
  std::string mine;
  for (const auto& build : earlier) {
    const std::filesystem::path other = target.staged_binary(request.deliverable.name, build);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(other, ec) || std::filesystem::file_size(other, ec) != size) continue;
    if (std::filesystem::equivalent(other, request.binary, ec)) continue;
    if (mine.empty()) mine = sha256_file(request.binary);
    if (sha256_file(other) == mine) return run_label(target.target, build, request.deliverable.name);
  }
  // A stripped copy, or a build with debug information, whose program is
  // the primary build's: the same load image runs the same instructions.
  const std::filesystem::path primary = target.staged_binary(request.deliverable.name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(primary, ec) || std::filesystem::equivalent(primary, request.binary, ec))
    return "";
  try {
    if (read_load_image(primary) == read_load_image(request.binary))
      return run_label(target.target, "", request.deliverable.name) + " (the same load image)";
  } catch (const std::runtime_error&) {
    // Not ELF (a Windows program): only the same bytes count.
  }
  return "";
}

std::string nm_listing(const std::string& nm, const std::filesystem::path& binary) {
  // With the synthetic symbols: the code entries (".main") that 64-bit
  // PowerPC ELFv1 derives from its function descriptors, which
  // check_symbols_nm reads beside the descriptors' own symbols.
  return file_tool_output({nm, "--synthetic", binary.string()}, binary);
}

std::string CheckRequest::label() const { return run_label(target.target, variant_name(), deliverable.name); }

CheckOutcome check_deliverable(const CheckRequest& request, std::optional<CaseTable> table) {
  const BinaryView binary(request.binary, request.target.objdump, isa_for(request.target), request.deliverable.name);
  return check_deliverable(request, binary, std::move(table));
}

CheckOutcome check_deliverable(const CheckRequest& request, const BinaryView& binary, std::optional<CaseTable> table) {
  const SuiteConfig& config = request.config;
  if (!std::filesystem::is_regular_file(request.binary))
    throw std::runtime_error(request.binary.string() + " does not exist: run ./suite build");
  CheckOutcome outcome;
  const std::vector<std::string> skip_labels = labels_left_out(request, outcome.notes);
  outcome.table = table ? std::move(*table)
                        : load_case_table(config.case_table(request.deliverable), config.target_names());
  if (const std::string twin = same_bytes_build(request); !twin.empty()) {
    const std::string why = "not run in a quick run: the binary is " + twin + " byte for byte, whose check runs it";
    outcome.notes.push_back("cases " + why + " (a full run, ./suite test --all, runs them here too)");
    for (const auto& c : outcome.table.cases) outcome.cases.push_back(CaseResult{&c, CaseResult::Verdict::skipped, why, 0, {}});
  } else {
    outcome.cases = run_cases(outcome.table, request.target, std::filesystem::absolute(request.binary).string(),
                              request.jobs, skip_labels, RunLimits{}, request.expected);
  }
  for (const auto& r : outcome.cases) {
    switch (case_status(r)) {
      case CaseStatus::pass: ++outcome.passed; break;
      case CaseStatus::fail: ++outcome.failed; break;
      case CaseStatus::expected_fail: ++outcome.expected_failed; break;
      case CaseStatus::unexpected_pass: ++outcome.unexpected_passed; break;
      case CaseStatus::skipped: ++outcome.skipped; break;
    }
  }
  require_rules_of_this_source(request, outcome.table);
  if (!request.check_symbols) return outcome;
  outcome.shapes_reported = request.variant && keeps_symbols(request) && request.variant->shapes_reported;
  CheckedBinary checked(request, binary, outcome.table);
  for (const auto& row : check_rows())
    if (row.applies(request, outcome.table)) row.run(checked, outcome);
  return outcome;
}

}  // namespace suite
