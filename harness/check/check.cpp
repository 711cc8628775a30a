#include "check.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "call_graph.h"
#include "binary_reader.h"
#include "disassembly.h"
#include "dwarf_info.h"
#include "elf_file.h"
#include "elf_image.h"
#include "hex.h"
#include "instruction_facts.h"
#include "isa_table.h"
#include "jump_tables.h"
#include "labels.h"
#include "manifest.h"
#include "read_cache.h"
#include "result_file.h"
#include "subprocess.h"
#include "sha256.h"
#include "shape_code.h"
#include "symbol_check.h"
#include "variant_checks.h"

namespace suite {
namespace {

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

template <typename T>
void append(std::vector<T>& to, const std::vector<T>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// A stripped binary: the names that the manifest keeps (and the case table
// expects) must be gone from it, and the manifest must describe this very
// binary.
void check_stripped_binary(const CheckRequest& request, const nlohmann::json& entry, const BinaryFacts& facts,
                           CheckOutcome& outcome) {
  std::vector<std::string> names;
  for (const auto& s : entry.at(manifest_key::symbols)) names.push_back(s.at("name"));
  for (const auto& s : outcome.table.symbols)
    if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
  if (entry.at(manifest_key::sha256) != sha256_file(request.binary))
    outcome.variant_problems.push_back("the manifest describes another binary than this one (sha256 differs)");
  // The unstripped binary is the primary build's.
  BinaryFacts primary = read_elf(request.target.staged_binary(request.deliverable.name));
  append(outcome.variant_problems, check_stripped(names, facts, primary));
  outcome.notes.push_back("symbol table and calls not read: the binary is stripped; its manifest keeps its " +
                          std::to_string(entry.at(manifest_key::symbols).size()) + " symbols, checked gone from it");
  std::string kept;
  for (const auto& name : names)
    if (std::binary_search(facts.exports.begin(), facts.exports.end(), name)) kept += (kept.empty() ? "" : ", ") + name;
  if (!kept.empty())
    outcome.notes.push_back("kept in the dynamic symbol table for the loader, as in the unstripped binary: " + kept);
}

// For a static binary, objdump options that limit the disassembly to the
// program's own functions (as its manifest lists them, sizes included):
// the rest is the C library, which no check reads and which would cost
// seconds to take apart. Nothing for any other binary.
std::vector<std::string> own_code_only(const std::filesystem::path& binary, const std::string& deliverable,
                                       const BinaryFacts& facts) {
  if (facts.format != "elf" || !facts.is_static) return {};
  uint64_t start = UINT64_MAX, stop = 0;
  for (const auto& s : require_manifest(binary.parent_path()).require(deliverable).at(manifest_key::symbols)) {
    if (s.at("kind") != "function") continue;
    if (!s.contains("size") || !s.contains("address")) return {};
    uint64_t address = s.at("address").get<uint64_t>() & ~uint64_t{1};  // Thumb marks bit 0
    start = std::min(start, address);
    stop = std::max(stop, address + s.at("size").get<uint64_t>() + 1);
  }
  if (stop == 0) return {};
  return {"--start-address=" + hex(start), "--stop-address=" + hex(stop)};
}

}  // namespace
bool CheckOutcome::shapes_hold() const {
  return shapes_reported || std::none_of(shapes.begin(), shapes.end(),
                      [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
}

namespace {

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
    throw std::runtime_error("test/builds/" + deliverable.stem + ".json, build " + deliverable.name + ": " + e.what());
  }
}

// The tables of offsets that the target's code places after their jumps,
// read as data (see read_offset_tables), so that the code after each is
// read from its true start.
void read_offset_tables(Disassembly& code, const TargetInfo& target, const std::filesystem::path& binary) {
  const ElfImage image = read_elf_image(binary);
  ProgramMemory memory{image.big_endian, image.bits, {}, {}};
  for (const auto& s : image.sections) memory.regions.push_back({s.address, s.bytes, s.executable});
  read_offset_tables(code, isa_for(target), memory, [&](uint64_t from, uint64_t to) {
    return disassembly_text(target.objdump, binary, {"--start-address=" + hex(from), "--stop-address=" + hex(to)});
  });
}

// What the calls and shape checks read of a binary, each once: its facts
// and objdump's disassembly of its code (of the program's own functions
// only, for a static binary).
struct BinaryCode {
  std::filesystem::path path;
  BinaryFacts facts;
  Disassembly disassembly;
};

BinaryCode read_code(const TargetInfo& target, const std::filesystem::path& binary, const std::string& deliverable,
                     BinaryFacts facts) {
  Disassembly code = parse_objdump(disassembly_text(target.objdump, binary, own_code_only(binary, deliverable, facts)));
  if (facts.format == "elf" && isa_for(target).m68k) read_offset_tables(code, target, binary);
  resolve_targets(code, isa_for(target));
  return {binary, std::move(facts), std::move(code)};
}

// `shapes` checked on the code of the request's binary (or, for a stripped
// one, of the primary binary with the same bytes).
std::vector<ShapeResult> check_shapes_in(const CheckRequest& request, const std::vector<Shape>& shapes,
                                         const BinaryCode& binary) {
  const Variant* variant = request.variant;
  ShapeBuild build{request.target.target, request.variant_name(), !variant || variant->compiler == "gcc"};
  const Disassembly code = shape_code(binary.path, binary.disassembly, binary.facts);
  const Isa& isa = isa_for(request.target);
  std::vector<ShapeResult> out;
  for (const auto& shape : shapes) out.push_back({shape.describe(), check_shape(shape, code, isa, build)});
  return out;
}

}  // namespace

std::vector<ShapeResult> check_declared_shapes(const CheckRequest& request) {
  const std::vector<Shape> shapes = shapes_declared(request);
  if (shapes.empty()) return {};
  const TargetInfo& target = request.target;
  // A stripped binary has no names to find a function by. Its loaded bytes
  // must be the primary binary's, whose disassembly then shows its shapes.
  std::filesystem::path disassembled = request.binary;
  if (request.variant && request.variant->strip) {
    disassembled = target.staged_binary(request.deliverable.name);
    auto differ = check_same_code(read_loaded_sections(request.binary), read_loaded_sections(disassembled));
    if (!differ.empty()) {
      std::vector<ShapeResult> out;
      for (const auto& shape : shapes)
        out.push_back({shape.describe(), {ShapeVerdict::Status::fails,
                                          "not shown: its code is not the primary binary's (" + differ.front() + ")"}});
      return out;
    }
  }
  return check_shapes_in(request, shapes,
                         read_code(target, disassembled, request.deliverable.name,
                                   read_binary(disassembled, target.objdump)));
}

size_t shapes_made(const std::vector<ShapeResult>& shapes) {
  return std::ranges::count_if(shapes,
                               [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::holds; });
}

void print_shapes(std::ostream& out, const std::string& where, const std::vector<ShapeResult>& shapes,
                  bool reported) {
  for (const auto& r : shapes) {
    if (reported && r.verdict.status == ShapeVerdict::Status::fails) {
      out << "shape   " << where << ": " << r.shape << ": not made here: " << r.verdict.detail << "\n";
      continue;
    }
    switch (r.verdict.status) {
      case ShapeVerdict::Status::holds:
        out << "shape   " << where << ": " << r.shape << ": holds" << (r.verdict.detail.empty() ? "" : ": ")
            << r.verdict.detail << "\n";
        break;
      case ShapeVerdict::Status::narrowed:
        out << "shape   " << where << ": " << r.shape << ": not checked on this target: " << r.verdict.detail << "\n";
        break;
      case ShapeVerdict::Status::fails:
        out << "FAIL    " << where << ": shape " << r.shape << ": " << r.verdict.detail << "\n";
        break;
    }
  }
}

namespace {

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
  const SuiteConfig& config = request.config;
  for (const auto& rule : table.binaries)
    for (const auto& name : rule.deliverables)
      if (auto d = config.deliverables.find(name);
          d == config.deliverables.end() || d->second.stem != request.deliverable.stem)
        throw std::runtime_error(table.path.string() + ": a binaries rule names " + name +
                                 ", which is not a build of this source");
}

// A level's build: the manifest's word on whether it is the primary binary
// byte for byte, held to the bytes; and the case table's symbols less the
// functions its compiler emitted no code of its own for at this level
// (folded into their callers: its objects define no such name, and staging
// lists every name they define), each of those reported as a fact.
std::vector<SymbolExpectation> check_level_build(const CheckRequest& request, std::vector<SymbolExpectation> symbols,
                                                 CheckOutcome& outcome) {
  const Manifest manifest = require_manifest(request.binary.parent_path());
  const nlohmann::json& entry = manifest.require(request.deliverable.name);
  std::optional<bool> claimed;
  if (auto it = entry.find(manifest_key::same_as_primary); it != entry.end() && it->is_boolean())
    claimed = it->get<bool>();
  append(outcome.variant_problems, check_same_as_primary(claimed, sha256_file(request.binary),
                                                         sha256_file(request.target.staged_binary(request.deliverable.name))));
  std::set<std::string> defined;
  for (const auto& s : entry.at(manifest_key::symbols)) defined.insert(s.at("name").get<std::string>());
  std::erase_if(symbols, [&](const SymbolExpectation& s) {
    if (s.kind != "function") return false;
    const bool made = defined.contains(s.name);
    outcome.shapes.push_back(
        {"function " + s.name + " of its own",
         {made ? ShapeVerdict::Status::holds : ShapeVerdict::Status::fails,
          made ? "" : "at " + request.variant->level + " the compiler folded it into its callers"}});
    return !made;
  });
  return symbols;
}

// The case table's calls as facts of a level's build, one per call.
std::vector<ShapeResult> reported_calls(const std::map<std::string, std::vector<std::string>>& expected,
                                        const CallGraph& graph) {
  std::vector<ShapeResult> out;
  for (const auto& [caller, callees] : expected)
    for (const auto& callee : callees) {
      auto it = graph.find(caller);
      const bool made = it != graph.end() && it->second.contains(callee);
      out.push_back({"call " + caller + " -> " + callee,
                     {made ? ShapeVerdict::Status::holds : ShapeVerdict::Status::fails,
                      made ? "" : (it == graph.end() ? caller + " is no function of its own" : "inlined or gone")}});
    }
  return out;
}

// The symbol table as libelf (or objdump) and as the target's nm read it,
// the binary rules, the libraries it needs (or, static, none), its debug
// information where the variant carries it, its calls and its shapes.
void check_binary(const CheckRequest& request, CheckOutcome& outcome) {
  const TargetInfo& target = request.target;
  const Variant* variant = request.variant;
  const CaseTable& table = outcome.table;
  BinaryFacts facts = read_binary(request.binary, target.objdump);
  auto symbols = variant ? symbols_for_variant(table.symbols, *variant, target.target) : table.symbols;
  const bool level = variant && !variant->level.empty();
  if (level) symbols = check_level_build(request, std::move(symbols), outcome);
  outcome.shapes_reported = variant && variant->shapes_reported;
  outcome.symbol_problems = check_symbols(symbols, facts, target.target);
  for (const auto& name : sizes_unchecked(table.symbols, facts))
    outcome.notes.push_back(name + ": size not compared: the binary's " +
                            (facts.format == "elf" ? std::string("ELF") : std::string("COFF")) +
                            " symbol table records none (linkage, kind and section are checked)");
  auto rules = variant ? rules_for_variant(table.binaries, *variant, target.target) : table.binaries;
  append(outcome.symbol_problems, check_binary_rules(rules, request.deliverable.name, facts, target.target));
  if (variant && variant->is_static)
    append(outcome.variant_problems, check_static(facts));
  else
    append(outcome.symbol_problems, check_needed(table.needed.empty() ? target.runtime_libraries : table.needed, facts));
  if (variant && variant->debug_info)
    append(outcome.variant_problems, check_debug_info(table.symbols, "test/source/" + request.deliverable.source,
                                                      read_dwarf(request.binary)));
  // The calls and the shapes read one disassembly; its reading counts as
  // the shapes' time where the build declares any.
  const std::vector<Shape> shapes = shapes_declared(request);
  if (!table.calls.empty() || !shapes.empty()) {
    const auto started = std::chrono::steady_clock::now();
    const BinaryCode code = read_code(target, request.binary, request.deliverable.name, std::move(facts));  // its last use
    const auto read = std::chrono::steady_clock::now();
    if (!table.calls.empty() && level) append(outcome.shapes, reported_calls(table.calls, call_graph(code.disassembly)));
    else if (!table.calls.empty()) outcome.call_problems = check_calls(table.calls, call_graph(code.disassembly));
    const auto shapes_started = std::chrono::steady_clock::now();
    append(outcome.shapes, check_shapes_in(request, shapes, code));
    if (!shapes.empty())
      outcome.shape_seconds =
          seconds_between(started, read) + seconds_between(shapes_started, std::chrono::steady_clock::now());
  }
  // The target's own nm reads the symbol table a second time.
  try {
    append(outcome.symbol_problems, check_symbols_nm(level ? symbols : table.symbols, nm_listing(target.nm, request.binary)));
  } catch (const std::runtime_error& e) {
    outcome.symbol_problems.push_back(std::string("nm: ") + e.what());
  }
}

}  // namespace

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
  if (request.variant && request.variant->strip) {
    const Manifest manifest = require_manifest(request.binary.parent_path());
    check_stripped_binary(request, manifest.require(request.deliverable.name), read_elf(request.binary), outcome);
    const auto started = std::chrono::steady_clock::now();
    outcome.shapes = check_declared_shapes(request);
    outcome.shape_seconds = seconds_between(started, std::chrono::steady_clock::now());
    if (!outcome.shapes.empty())
      outcome.notes.push_back("shapes read from the primary binary's disassembly: its loaded sections are checked "
                              "to be this binary's bytes");
  } else {
    check_binary(request, outcome);
  }
  return outcome;
}

void print_outcome(std::ostream& out, const CheckRequest& request, const CheckOutcome& outcome, bool list_passes) {
  const std::string where = request.label();
  for (const auto& note : outcome.notes) out << "note    " << where << ": " << note << "\n";
  for (const auto& r : outcome.cases) {
    const Case& c = *r.test_case;
    const CaseStatus status = case_status(r);
    if (status == CaseStatus::unexpected_pass) {
      out << "XPASS   " << where << ": " << c.name << ": passed, but expected to fail: " << r.expected->reason << "\n";
      continue;
    }
    if (status == CaseStatus::expected_fail) {
      out << "xfail   " << where << ": " << c.name << ": " << verdict_name(r.verdict) << ", as expected ("
          << (r.expected->kind == CaseExpectation::Kind::flaky ? "flaky" : "known failure") << ": "
          << r.expected->reason << ")\n";
      continue;
    }
    if (r.verdict == CaseResult::Verdict::pass) {
      if (list_passes) out << "pass    " << where << ": " << c.name << "\n";
      continue;
    }
    if (r.verdict == CaseResult::Verdict::skipped) {
      out << "skipped " << where << ": " << c.name << " (" << r.detail << ")\n";
      continue;
    }
    out << "FAIL    " << where << ": " << c.name << ": " << verdict_name(r.verdict) << "\n";
    out << "    arguments: " << c.args.size() << " word(s) after the program name";
    if (!c.stdin_bytes.empty()) out << ", " << c.stdin_bytes.size() << " byte(s) on standard input";
    out << "\n";
    std::string detail = r.detail;
    for (size_t pos = 0; (pos = detail.find('\n', pos)) != std::string::npos; pos += 5) detail.replace(pos, 1, "\n    ");
    out << "    " << detail << "\n";
  }
  for (const auto& p : outcome.symbol_problems) out << "FAIL    " << where << ": binary: " << p << "\n";
  for (const auto& p : outcome.call_problems) out << "FAIL    " << where << ": call graph: " << p << "\n";
  for (const auto& p : outcome.variant_problems)
    out << "FAIL    " << where << ": " << request.variant_name() << " binary: " << p << "\n";
  print_shapes(out, where, outcome.shapes, outcome.shapes_reported);
  out << where << ": "
      << (request.expected.empty() && outcome.expected_failed == 0 && outcome.unexpected_passed == 0
              ? counts_text(outcome.passed, outcome.failed, outcome.skipped)
              : counts_text(outcome.passed, outcome.failed, outcome.expected_failed, outcome.unexpected_passed,
                            outcome.skipped));
  bool stripped = request.variant && request.variant->strip;
  if (request.check_symbols && !stripped)
    out << "; symbols and binary rules " << (outcome.symbol_problems.empty() ? "as expected" : "WRONG") << " ("
        << outcome.table.symbols.size() << " symbols, " << outcome.table.binaries.size() << " rules)";
  if (request.check_symbols && !stripped && !outcome.table.calls.empty() && !outcome.shapes_reported)
    out << "; calls " << (outcome.call_problems.empty() ? "as expected" : "WRONG");
  if (request.check_symbols && request.variant)
    out << "; " << request.variant->name << " binary " << (outcome.variant_problems.empty() ? "as expected" : "WRONG");
  if (!outcome.shapes.empty() && outcome.shapes_reported)
    out << "; shapes made " << shapes_made(outcome.shapes) << " of " << outcome.shapes.size() << " (reported)";
  else if (!outcome.shapes.empty())
    out << "; shapes " << (outcome.shapes_hold() ? "as declared" : "WRONG") << " (" << outcome.shapes.size() << ")";
  out << "\n";
}

std::filesystem::path write_result(const SuiteConfig& config, const std::string& run, const std::string& target,
                                   const std::string& variant, const std::string& deliverable,
                                   const std::string& status, const std::string& summary, const Runner& runner,
                                   const CheckOutcome* outcome) {
  TestResult r;
  r.target = target;
  r.variant = variant;
  r.deliverable = deliverable;
  r.status = status;
  r.summary = summary;
  r.runner = runner;
  r.run = run;
  r.checked = utc_now();
  if (outcome) {
    r.shape_seconds = outcome->shape_seconds;
    // Shapes left unchecked on this binary, each with the reason, for every
    // report that shows the result.
    for (const auto& s : outcome->shapes) {
      if (outcome->shapes_reported)
        r.shapes.push_back({s.shape, s.verdict.status == ShapeVerdict::Status::holds,
                            (s.verdict.status == ShapeVerdict::Status::narrowed ? "not checked on this target: " : "") +
                                s.verdict.detail});
      else if (s.verdict.status == ShapeVerdict::Status::narrowed)
        r.narrowed.push_back({s.shape, s.verdict.detail});
    }
  }
  return write_result_file(config.results_dir, r);
}

}  // namespace suite
