/*
 * Turns a JSON case table into plain Case, SymbolExpectation and BinaryRule values, or throws on a
 * malformed entry. load_case_table first fills a TableContext with the directory, targets,
 * templates, reasons and defaults, then passes it to parse_case for each case. That order matters,
 * since a case may name a reason or template and takes its missing keys from the defaults. The
 * helpers mostly throw bare messages, and the loader's catch puts the file and entry in front. The
 * three lookup methods at the top serve callers later, when the target is known.
 */
#include "case_table.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "json_keys.h"

namespace suite {

using nlohmann::json;

// A skip applies to all targets and so wins over not_on. An empty result means the case runs,
// which works because the loader refuses empty reasons.
std::string Case::skip_reason(const std::string& target) const {
  if (!skip.empty()) return skip;
  auto it = not_on.find(target);
  return it == not_on.end() ? std::string() : it->second;
}

// A target's own list replaces the general one and is not added to it: with imports {a, b} and
// target_imports {t: {c}}, target t requires c alone. The reference points into this rule, so the
// rule must outlive it.
const std::vector<std::string>& BinaryRule::imports_on(const std::string& target) const {
  auto it = target_imports.find(target);
  return it == target_imports.end() ? imports : it->second;
}

// The target's entry wins over the general section, which may itself be empty, meaning that no
// section is checked.
std::string SymbolExpectation::section_on(const std::string& target) const {
  auto it = target_sections.find(target);
  return it == target_sections.end() ? section : it->second;
}

namespace {

namespace fs = std::filesystem;

// Longer texts are a mistyped count, not a test.
constexpr std::size_t kMaxRepeatBytes = std::size_t{64} << 20;

// What a case needs from its table besides its own entry.
struct TableContext {
  fs::path dir;                                // where the table's files are
  std::vector<std::string> targets;            // every target the suite knows
  json defaults = json::object();              // merged under every case
  std::map<std::string, std::string> reasons;  // the table's own named reasons
  std::map<std::string, std::string> shared_reasons;
  std::map<std::string, std::string> templates;
};

bool names_fixture(const std::string& s) { return s.find("{fixture}") != std::string::npos; }

// A text of a case: a JSON string, or {"repeat": "x", "count": 10000} for
// "x" written 10000 times.
std::string text(const json& j, const std::string& what) {
  if (j.is_string()) return j.get<std::string>();
  if (!j.is_object()) throw std::runtime_error(what + " must be a string or {\"repeat\": ..., \"count\": ...}");
  require_known_keys(j, {"repeat", "count"}, "a repeated text");
  const auto piece = j.at("repeat").get<std::string>();
  const json& count = j.at("count");
  if (piece.empty()) throw std::runtime_error("a repeated text must repeat something");
  // The parser stores 5 as unsigned but -5 as signed and 5.0 as floating point, so this one test
  // refuses both negative and fractional counts.
  if (!count.is_number_unsigned()) throw std::runtime_error("a repeat count must be a whole number, 0 or more");
  const auto n = count.get<std::uint64_t>();
  // Dividing the limit avoids a product that could overflow. For a piece of 3 bytes the quotient
  // is 22369621: that count gives 67108863 bytes and passes, one more is refused. The check for an
  // empty piece must come first, or this would divide by zero.
  if (n > kMaxRepeatBytes / piece.size()) throw std::runtime_error("a repeated text of more than 64 MiB");
  std::string out;
  out.reserve(piece.size() * n);
  for (std::uint64_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Why a case is not run: the text itself, or {"reason": "<name>"} for one
// of the table's "reasons" or of the shared reasons file.
std::string reason(const json& j, const TableContext& table) {
  std::string why;
  if (j.is_string()) {
    why = j.get<std::string>();
  } else {
    require_known_keys(j, {"reason"}, "a named reason");
    const auto name = j.at("reason").get<std::string>();
    // The table's own reasons are searched first, so a table can override a shared reason by using
    // the same name.
    if (auto own = table.reasons.find(name); own != table.reasons.end()) {
      why = own->second;
    } else if (auto shared = table.shared_reasons.find(name); shared != table.shared_reasons.end()) {
      why = shared->second;
    } else {
      throw std::runtime_error("no reason named '" + name + "' in the table's \"reasons\" or in " +
                               (table.dir / kSharedReasonsFile).string());
    }
  }
  // This covers literal and named reasons alike. An empty text must not get through, because an
  // empty skip or skip_reason means that the case is run.
  if (why.empty()) throw std::runtime_error("a reason must say why");
  return why;
}

// {"sparc": why, "i686 mips": why}: a key may name several targets, apart by
// spaces, that share one reason. Every name must be a target the suite knows.
std::map<std::string, std::string> parse_not_on(const json& j, const TableContext& table) {
  if (!j.is_object()) throw std::runtime_error("not_on must map targets to the reason the case is not run there");
  const auto& known = table.targets;
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : j.items()) {
    // The reason is resolved once for the whole key, then stored under each target the key names.
    const std::string why = reason(value, table);
    std::istringstream names(key);
    bool any = false;
    // The step that sets any runs only after a name has been read and accepted, so a key that is
    // empty or all spaces leaves it false and is refused below.
    for (std::string target; names >> target; any = true) {
      if (std::find(known.begin(), known.end(), target) == known.end()) {
        std::string list;
        for (const auto& t : known) list += (list.empty() ? "" : ", ") + t;
        throw std::runtime_error("not_on names '" + target + "', which is not a target (" + list + ")");
      }
      // emplace keeps the first entry and reports the clash, which catches a repeat within one key
      // ("mips mips") as well as across two keys ("mips" and "i686 mips").
      if (!out.emplace(target, why).second) throw std::runtime_error("not_on names " + target + " twice");
    }
    if (!any) throw std::runtime_error("not_on has a key that names no target");
  }
  return out;
}

// The expected output kept in a file beside the table: its exact bytes.
std::string read_expected_output(const fs::path& dir, const std::string& name) {
  const fs::path path = dir / name;
  // Binary mode keeps line endings as they are, since the output is compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  // The check for a regular file is needed besides the stream's state, because on some platforms a
  // directory can be opened as a stream and fails only when read.
  if (!fs::is_regular_file(path) || !in) throw std::runtime_error("cannot read the expected output " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read the expected output " + path.string());
  return bytes;
}

// Takes the JSON by value because the defaults are written into it. Unknown keys are checked
// before that merge, so a complaint concerns what the case itself wrote.
Case parse_case(json j, const TableContext& table) {
  require_known_keys(j,
                     {"name", "args", "argc", "stdin", "stdout", "stdout_file", "stdout_template", "status", "labels",
                      "skip", "not_on", "timeout", "env", "note", "fixture", "stat"},
                     "a case");
  // A case's own value replaces the default whole (an env is not merged).
  for (const auto& [key, value] : table.defaults.items())
    if (key != "note" && !j.contains(key)) j[key] = value;
  // From here on j is the case with its defaults filled in. A key written as null counts as
  // present, so a case can undo a default status of 0 with "status": null.
  Case c;
  c.name = j.at("name").get<std::string>();
  if (j.contains("args") && j.contains("argc")) throw std::runtime_error("give either args or argc, not both");
  if (j.contains("args")) {
    if (!j.at("args").is_array()) throw std::runtime_error("args must be a list of words");
    for (const auto& word : j.at("args")) c.args.push_back(text(word, "an argument word"));
  }
  // An argc of 3 gives the words a1 and a2. Both 0 and 1 give no words.
  if (j.contains("argc")) {
    int argc = j.at("argc").get<int>();
    if (argc < 0) throw std::runtime_error("argc must not be negative");
    // The count includes the program's name; the words are numbered so
    // that a mix-up of two of them would still show.
    for (int i = 1; i < argc; ++i) c.args.push_back("a" + std::to_string(i));
  }
  if (j.contains("stdin")) c.stdin_bytes = text(j.at("stdin"), "stdin");
  if (j.contains("skip")) c.skip = reason(j.at("skip"), table);
  if (j.contains("not_on")) c.not_on = parse_not_on(j.at("not_on"), table);
  if (j.contains("labels")) c.labels = j.at("labels").get<std::vector<std::string>>();
  if (j.contains("env")) c.env = j.at("env").get<std::map<std::string, std::string>>();
  // Without a timeout in the case or the defaults, the value already in Case stays: 20 seconds.
  c.timeout_seconds = j.value("timeout", c.timeout_seconds);
  if (j.contains("fixture")) c.fixture = parse_fixture(j.at("fixture"));
  if (j.contains("stat")) c.stat_path = j.at("stat").get<std::string>();
  // Only the arguments and the stat path are searched for the placeholder. A fixture that nothing
  // names is allowed; a name without a fixture is not.
  bool uses_fixture = (c.stat_path && names_fixture(*c.stat_path)) ||
                      std::any_of(c.args.begin(), c.args.end(), names_fixture);
  if (uses_fixture && !c.fixture) throw std::runtime_error("'{fixture}' is named but the case makes none");
  // Each contains yields 0 or 1, so the sum counts the forms given. None at all passes here, and a
  // case that is not skipped is then stopped by the missing stdout below.
  if (j.contains("stdout") + j.contains("stdout_file") + j.contains("stdout_template") > 1)
    throw std::runtime_error("give one of stdout, stdout_file and stdout_template, not two");
  if (j.contains("stdout_template")) {
    // The case gives a template's name, and the text is copied from the table's stdout_templates.
    // Its {field} marks stay in place, since their values are known only at run time.
    auto name = j.at("stdout_template").get<std::string>();
    auto it = table.templates.find(name);
    if (it == table.templates.end()) throw std::runtime_error("no stdout template named '" + name + "'");
    c.stdout_template = it->second;
  } else if (c.stat_path) {
    throw std::runtime_error("'stat' fills a stdout_template, and the case has none");
  }
  // A case skipped everywhere needs neither output nor status, and its stdout_file is not even
  // opened. One barred by not_on still needs them, because it runs on the other targets.
  if (c.skip.empty()) {
    if (j.contains("stdout_file"))
      c.expected_stdout = read_expected_output(table.dir, j.at("stdout_file").get<std::string>());
    else if (c.stdout_template.empty())
      c.expected_stdout = text(j.at("stdout"), "stdout");
    // The status has to be written, here or in the defaults. Only an explicit null means that any
    // status will do, so a forgotten one stops the load.
    const json& status = j.at("status");
    if (!status.is_null()) c.expected_status = status.get<int>();
  }
  return c;
}

SymbolExpectation parse_symbol(const std::string& name, const json& j) {
  require_known_keys(j, {"linkage", "kind", "size", "section", "target_sections", "target_sections_reason", "note"},
                     "a symbol");
  SymbolExpectation s;
  s.name = name;
  s.linkage = j.at("linkage").get<std::string>();
  if (s.linkage != "external" && s.linkage != "internal")
    throw std::runtime_error("linkage must be external or internal");
  s.kind = j.at("kind").get<std::string>();
  if (s.kind != "function" && s.kind != "object") throw std::runtime_error("kind must be function or object");
  // The size stays unset when the key is absent, which keeps "not fixed" apart from a fixed size
  // of 0.
  if (j.contains("size")) s.size = j.at("size").get<unsigned long>();
  s.section = j.value("section", "");
  // Per-target sections are exceptions to the rule, so they are accepted only with a reason that
  // is not empty.
  if (j.contains("target_sections")) {
    s.target_sections = j.at("target_sections").get<std::map<std::string, std::string>>();
    s.target_sections_reason = j.at("target_sections_reason").get<std::string>();
    if (s.target_sections_reason.empty()) throw std::runtime_error("target_sections_reason must say why");
  }
  return s;
}

BinaryRule parse_rule(const json& j) {
  require_known_keys(j, {"deliverables", "imports", "not_imports", "pie", "distinct_addresses", "target_imports",
                         "target_imports_reason", "note"},
                     "a binaries rule");
  BinaryRule r;
  // A missing key gives an empty list, but a list written out as empty is refused. For
  // deliverables this matters most: an empty list there means every build, the opposite of what []
  // would suggest.
  auto names = [&](const char* key) {
    auto list = j.value(key, std::vector<std::string>{});
    if (j.contains(key) && list.empty()) throw std::runtime_error(std::string(key) + " must name something");
    return list;
  };
  r.deliverables = names("deliverables");
  r.imports = names("imports");
  r.not_imports = names("not_imports");
  r.distinct_addresses = names("distinct_addresses");
  if (j.contains("pie")) r.pie = j.at("pie").get<bool>();
  if (j.contains("target_imports")) {
    r.target_imports = j.at("target_imports").get<std::map<std::string, std::vector<std::string>>>();
    r.target_imports_reason = j.value("target_imports_reason", "");
    if (r.target_imports_reason.empty()) throw std::runtime_error("target_imports_reason must say why");
  }
  // pie is tested for presence, not for its value, so a rule that only says "pie": false does
  // check something. deliverables merely selects builds and target_imports merely replaces
  // imports, so neither counts as a check.
  if (r.imports.empty() && r.not_imports.empty() && !r.pie && r.distinct_addresses.empty())
    throw std::runtime_error("the rule checks nothing");
  // A single name has nothing to be distinct from, so such a rule would hold for any binary.
  if (r.distinct_addresses.size() == 1) throw std::runtime_error("distinct_addresses needs two names or more");
  return r;
}

// The reasons several tables share, from the file beside them; none where
// there is no such file.
std::map<std::string, std::string> load_shared_reasons(const fs::path& dir) {
  const fs::path path = dir / kSharedReasonsFile;
  // Only a file that does not exist counts as having no shared reasons. One that exists but cannot
  // be opened or parsed is an error.
  if (!fs::exists(path)) return {};
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Errors get this file's path here, because the loader calls this function outside the block
  // that adds the table's place to a message.
  try {
    json j = json::parse(in);
    require_known_keys(j, {"note", "reasons"}, "the shared reasons file");
    return j.at("reasons").get<std::map<std::string, std::string>>();
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

}  // namespace

CaseTable load_case_table(const std::filesystem::path& path, const std::vector<std::string>& targets) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read case table " + path.string());
  CaseTable table;
  table.path = path;
  json j;
  try {
    j = json::parse(in);
  } catch (const json::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
  TableContext context;
  context.dir = path.parent_path();
  context.targets = targets;
  context.shared_reasons = load_shared_reasons(context.dir);
  // Moved on before each group of entries is parsed, so that the catch at the end can say which
  // case, symbol or rule was at fault.
  std::string where = path.string();
  try {
    require_known_keys(j,
                       {"generated_by", "source", "note", "symbols", "calls", "needed", "binaries",
                        "stdout_templates", "defaults", "reasons", "cases"},
                       "a case table");
    // Names the tool that writes the table (edit the tool, not the table); a
    // unit test runs the tool and compares what it writes with the file.
    if (j.contains("generated_by") && !j.at("generated_by").is_string())
      throw std::runtime_error("generated_by must name the tool that writes the table");
    table.source = j.at("source").get<std::string>();
    if (j.contains("stdout_templates"))
      context.templates = j.at("stdout_templates").get<std::map<std::string, std::string>>();
    // Must be read before the cases, whose skip and not_on entries look names up in this map.
    if (j.contains("reasons")) context.reasons = j.at("reasons").get<std::map<std::string, std::string>>();
    if (j.contains("defaults")) {
      where = path.string() + ", defaults";
      // Kept as raw JSON and interpreted anew with each case, so a bad value in it, such as an
      // unknown target in not_on, is reported under the first case that takes it.
      context.defaults = j.at("defaults");
      // Settings that many cases share and that no other key of a case
      // contradicts (unlike args and argc, or stdout and stdout_file); a
      // note here speaks of the defaults, not of each case.
      require_known_keys(context.defaults, {"status", "stdin", "env", "timeout", "labels", "not_on", "note"},
                         "the defaults");
    }
    // An entry that is not an object has no name to ask for, and asking would throw before the
    // place is recorded, hence the test for an object first.
    for (const auto& c : j.at("cases")) {
      where = path.string() + ", case " + (c.is_object() ? c.value("name", "(unnamed)") : "(not an object)");
      table.cases.push_back(parse_case(c, context));
    }
    if (j.contains("calls")) {
      where = path.string() + ", calls";
      table.calls = j.at("calls").get<std::map<std::string, std::vector<std::string>>>();
    }
    if (j.contains("needed")) table.needed = j.at("needed").get<std::vector<std::string>>();
    if (j.contains("symbols")) {
      // The JSON object is walked in the order of its sorted keys, so the symbols come out by name
      // and not in the order of the file.
      for (const auto& [name, value] : j.at("symbols").items()) {
        where = path.string() + ", symbol " + name;
        table.symbols.push_back(parse_symbol(name, value));
      }
    }
    if (j.contains("binaries")) {
      size_t i = 0;
      // Rules have no names, so messages number them from 1 in the order of the file.
      for (const auto& rule : j.at("binaries")) {
        where = path.string() + ", binaries rule " + std::to_string(++i);
        table.binaries.push_back(parse_rule(rule));
      }
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(where + ": " + e.what());
  }
  // A missing "cases" key has already thrown above. This stops a table whose list is present but
  // empty, which would otherwise pass without running anything.
  if (table.cases.empty()) throw std::runtime_error(path.string() + ": no cases");
  return table;
}

}  // namespace suite
