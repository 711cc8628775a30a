/*
 * Runs the cases of one built binary and, when the request asks for it, compares the binary itself
 * with what the case table and the build file declare. check_deliverable collects case results,
 * problems and notes in a CheckOutcome; print_outcome turns that into report lines, and
 * write_result stores a status and summary chosen by the caller as JSON. A mismatch found in the
 * binary becomes a string in the outcome, so the checks after it still run and all are reported
 * together. A missing binary, a malformed shape declaration or a misplaced rule throws instead,
 * and no outcome is returned.
 */
#include "check.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "call_graph.h"
#include "binary_facts.h"
#include "disassembly.h"
#include "isa_table.h"
#include "subprocess.h"
#include "symbol_check.h"

namespace suite {
// A narrowed shape does not count against the binary, and an empty list holds too, so
// print_outcome looks whether there are any shapes before it reports this.
bool CheckOutcome::shapes_hold() const {
  return std::none_of(shapes.begin(), shapes.end(),
                      [](const ShapeResult& r) { return r.verdict.status == ShapeVerdict::Status::fails; });
}

std::vector<ShapeResult> check_declared_shapes(const CheckRequest& request) {
  const Deliverable& deliverable = request.config.deliverable(request.deliverable);
  std::vector<Shape> shapes;
  try {
    shapes = declared_shapes(deliverable.build);
  } catch (const std::exception& e) {
    // The file and the build are put in front of the parser's message, so that whoever mistyped a
    // shape can find its declaration.
    throw std::runtime_error("test/builds/" + deliverable.stem + ".json, build " + request.deliverable + ": " + e.what());
  }
  std::vector<ShapeResult> out;
  // With no shapes declared, the binary is not disassembled here at all.
  if (shapes.empty()) return out;
  const TargetInfo& target = request.config.target(request.target);
  const Isa& isa = isa_for_target(request.target);
  Disassembly code = read_disassembly(target.objdump, request.binary);
  for (const auto& shape : shapes) out.push_back({shape.describe(), check_shape(shape, code, isa, request.target)});
  return out;
}

void print_shapes(std::ostream& out, const std::string& where, const std::vector<ShapeResult>& shapes) {
  for (const auto& r : shapes) {
    switch (r.verdict.status) {
      case ShapeVerdict::Status::holds:
        out << "shape   " << where << ": " << r.shape << ": holds\n";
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

CheckOutcome check_deliverable(const CheckRequest& request) {
  const SuiteConfig& config = request.config;
  const Deliverable& deliverable = config.deliverable(request.deliverable);
  if (!std::filesystem::is_regular_file(request.binary))
    throw std::runtime_error(request.binary.string() + " does not exist: run ./suite build");
  const TargetInfo& target = config.target(request.target);

  CheckOutcome outcome;
  outcome.table = load_case_table(config.case_table(deliverable), config.target_names());
  // The absolute path keeps pointing at the binary whatever working directory a case runs in.
  outcome.cases = run_cases(outcome.table, target, std::filesystem::absolute(request.binary).string(), request.jobs,
                            request.skip_labels);
  for (const auto& r : outcome.cases) {
    // A verdict other than pass and skipped counts as a failure, so a new kind of verdict is a
    // failure until it gets a branch here.
    if (r.verdict == CaseResult::Verdict::pass) ++outcome.passed;
    else if (r.verdict == CaseResult::Verdict::skipped) ++outcome.skipped;
    else ++outcome.failed;
  }
  // A rule that names a deliverable of another source would never apply.
  for (const auto& rule : outcome.table.binaries)
    for (const auto& name : rule.deliverables)
      if (auto d = config.deliverables.find(name); d == config.deliverables.end() || d->second.stem != deliverable.stem)
        throw std::runtime_error(outcome.table.path.string() + ": a binaries rule names " + name +
                                 ", which is not a build of this source");
  if (request.check_symbols) {
    // One reading of the binary serves the symbol, size, rule and library checks below.
    BinaryFacts facts = read_binary(request.binary, target.objdump);
    outcome.symbol_problems = check_symbols(outcome.table.symbols, facts, request.target);
    for (const auto& name : sizes_unchecked(outcome.table.symbols, facts))
      outcome.notes.push_back(name + ": size not compared: the binary's " +
                              (facts.format == "elf" ? std::string("ELF") : std::string("COFF")) +
                              " symbol table records none (linkage, kind and section are checked)");
    auto more = check_binary_rules(outcome.table.binaries, request.deliverable, facts, request.target);
    outcome.symbol_problems.insert(outcome.symbol_problems.end(), more.begin(), more.end());
    // A list in the case table replaces the target's default libraries; the two are not merged.
    more = check_needed(outcome.table.needed.empty() ? target.runtime_libraries : outcome.table.needed, facts);
    outcome.symbol_problems.insert(outcome.symbol_problems.end(), more.begin(), more.end());
    if (!outcome.table.calls.empty())
      outcome.call_problems = check_calls(outcome.table.calls, read_call_graph(target.objdump, request.binary));
    outcome.shapes = check_declared_shapes(request);
    // The target's own nm reads the symbol table a second time.
    try {
      // A runtime_error from running nm or from the comparison is recorded as a problem, so that
      // the case results and the findings above are not lost with it.
      more = check_symbols_nm(outcome.table.symbols, tool_output({target.nm, request.binary.string()}));
      outcome.symbol_problems.insert(outcome.symbol_problems.end(), more.begin(), more.end());
    } catch (const std::runtime_error& e) {
      outcome.symbol_problems.push_back(std::string("nm: ") + e.what());
    }
  }
  return outcome;
}

void print_outcome(std::ostream& out, const CheckRequest& request, const CheckOutcome& outcome, bool list_passes) {
  std::string where = request.target + "/" + request.deliverable;
  for (const auto& r : outcome.cases) {
    const Case& c = *r.test_case;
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
    // Indents the later lines of a detail under the first. The newline becomes five characters,
    // and pos steps over all of them, or the same newline would be found again without end. In
    // "a\nb" it is found at 1, four spaces follow it, and the search goes on at 6, where b now
    // stands.
    for (size_t pos = 0; (pos = detail.find('\n', pos)) != std::string::npos; pos += 5) detail.replace(pos, 1, "\n    ");
    out << "    " << detail << "\n";
  }
  for (const auto& p : outcome.symbol_problems) out << "FAIL    " << where << ": binary: " << p << "\n";
  for (const auto& p : outcome.call_problems) out << "FAIL    " << where << ": call graph: " << p << "\n";
  print_shapes(out, where, outcome.shapes);
  for (const auto& n : outcome.notes) out << "note    " << where << ": binary: " << n << "\n";
  out << where << ": " << outcome.passed << " passed, " << outcome.failed << " failed, " << outcome.skipped
      << " skipped";
  if (request.check_symbols)
    out << "; symbols and binary rules " << (outcome.symbol_problems.empty() ? "as expected" : "WRONG") << " ("
        << outcome.table.symbols.size() << " symbols, " << outcome.table.binaries.size() << " rules)";
  // The calls part appears only where the table states calls; otherwise the empty problem list
  // would read as a check that had passed.
  if (request.check_symbols && !outcome.table.calls.empty())
    out << "; calls " << (outcome.call_problems.empty() ? "as expected" : "WRONG");
  if (!outcome.shapes.empty())
    out << "; shapes " << (outcome.shapes_hold() ? "as declared" : "WRONG") << " (" << outcome.shapes.size() << ")";
  out << "\n";
}

void write_result(const SuiteConfig& config, const std::string& target, const std::string& deliverable,
                  const std::string& status, const std::string& summary, const std::vector<ShapeResult>& shapes) {
  auto dir = config.results_dir / target;
  std::filesystem::create_directories(dir);
  // The "narrowed" key is absent unless a shape was narrowed: the first push_back on the missing
  // key makes the array. A reader of the file must allow for both.
  nlohmann::json j = {{"target", target}, {"deliverable", deliverable}, {"status", status}, {"summary", summary}};
  // Shapes left unchecked on this target, each with the reason, for every
  // report that shows the result.
  for (const auto& r : shapes)
    if (r.verdict.status == ShapeVerdict::Status::narrowed)
      j["narrowed"].push_back({{"shape", r.shape}, {"reason", r.verdict.detail}});
  // A failed open leaves the stream in a failed state, so the test after the write reports that as
  // well. An earlier result of the same target and deliverable is overwritten.
  std::ofstream out(dir / (deliverable + ".json"));
  out << j.dump(2) << "\n";
  if (!out) throw std::runtime_error("cannot write the result of " + target + "/" + deliverable);
}

}  // namespace suite
