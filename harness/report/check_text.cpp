#include "check_text.h"

#include "labels.h"

namespace suite {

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

}  // namespace suite
