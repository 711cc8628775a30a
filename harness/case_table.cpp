/*
 * Turns a JSON case table into a CaseTable and answers the per-target questions put to its
 * entries. load_case_table parses the whole document, then hands each case, symbol and binaries
 * rule to its own parser, which throws on unknown keys and on missing or contradictory values.
 * Those parsers know only their own entry, so the loader keeps track of the place being read and
 * puts it in front of their message; one bad entry fails the whole load. In the lookup methods, a
 * value given for one target replaces the general one.
 */
#include "case_table.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite {

using nlohmann::json;

// An explicit skip wins over the target list, and an empty list means every target. run_cases
// takes an empty answer as leave to run, which is why parse_case insists on a non-empty
// targets_reason: with an empty one, an excluded target would run the case after all.
std::string Case::skip_reason(const std::string& target) const {
  if (!skip.empty()) return skip;
  if (!targets.empty() && std::find(targets.begin(), targets.end(), target) == targets.end())
    return targets_reason;
  return {};
}

// A target's own list is not merged with the general one, so it must repeat any import they share.
// The reference points into this rule and lasts no longer than the rule does.
const std::vector<std::string>& BinaryRule::imports_on(const std::string& target) const {
  auto it = target_imports.find(target);
  return it == target_imports.end() ? imports : it->second;
}

std::string SymbolExpectation::section_on(const std::string& target) const {
  auto it = target_sections.find(target);
  return it == target_sections.end() ? section : it->second;
}

namespace {

const std::vector<std::string> kCaseKeys = {"name",    "args",    "argc",           "stdin",         "stdout",
                                            "status",  "labels",  "skip",           "targets",       "targets_reason",
                                            "timeout", "env",     "note",           "fixture",       "stdout_template",
                                            "stat"};

bool names_fixture(const std::string& s) { return s.find("{fixture}") != std::string::npos; }

Case parse_case(const json& j, const std::map<std::string, std::string>& templates) {
  for (const auto& [key, value] : j.items())
    if (std::find(kCaseKeys.begin(), kCaseKeys.end(), key) == kCaseKeys.end())
      throw std::runtime_error("unknown key '" + key + "'");
  Case c;
  c.name = j.at("name").get<std::string>();
  if (j.contains("args") && j.contains("argc")) throw std::runtime_error("give either args or argc, not both");
  if (j.contains("args")) c.args = j.at("args").get<std::vector<std::string>>();
  if (j.contains("argc")) {
    // An argc of 3 gives the words a1 and a2; 0 and 1 both give none, as the program's name is not
    // kept in args.
    int argc = j.at("argc").get<int>();
    if (argc < 0) throw std::runtime_error("argc must not be negative");
    // The count includes the program's name; the words are numbered so
    // that a mix-up of two of them would still show.
    for (int i = 1; i < argc; ++i) c.args.push_back("a" + std::to_string(i));
  }
  c.stdin_bytes = j.value("stdin", "");
  c.skip = j.value("skip", "");
  if (j.contains("targets")) {
    c.targets = j.at("targets").get<std::vector<std::string>>();
    c.targets_reason = j.at("targets_reason").get<std::string>();
    if (c.targets_reason.empty()) throw std::runtime_error("targets_reason must say why");
  }
  if (j.contains("labels")) c.labels = j.at("labels").get<std::vector<std::string>>();
  if (j.contains("env")) c.env = j.at("env").get<std::map<std::string, std::string>>();
  c.timeout_seconds = j.value("timeout", c.timeout_seconds);
  if (j.contains("fixture")) c.fixture = parse_fixture(j.at("fixture"));
  if (j.contains("stat")) c.stat_path = j.at("stat").get<std::string>();
  // These are the two places where the runner's prepare puts the fixture's path in. Without a
  // fixture it would leave the placeholder alone, and the program would be given the literal text.
  bool uses_fixture = (c.stat_path && names_fixture(*c.stat_path)) ||
                      std::any_of(c.args.begin(), c.args.end(), names_fixture);
  if (uses_fixture && !c.fixture) throw std::runtime_error("'{fixture}' is named but the case makes none");
  if (j.contains("stdout_template")) {
    auto name = j.at("stdout_template").get<std::string>();
    auto it = templates.find(name);
    if (it == templates.end()) throw std::runtime_error("no stdout template named '" + name + "'");
    if (j.contains("stdout")) throw std::runtime_error("give either stdout or stdout_template, not both");
    c.stdout_template = it->second;
  } else if (c.stat_path) {
    // A stat path is used only while a template is expanded, so beside a fixed stdout it would
    // have no effect.
    throw std::runtime_error("'stat' fills a stdout_template, and the case has none");
  }
  // A skipped case is never judged, so it may leave out stdout and status. Any other case must
  // have the status key, where null leaves expected_status unset and judge then accepts whatever
  // exit status comes; stdout is demanded only when no template supplies it.
  if (c.skip.empty()) {
    if (c.stdout_template.empty()) c.expected_stdout = j.at("stdout").get<std::string>();
    const json& status = j.at("status");
    if (!status.is_null()) c.expected_status = status.get<int>();
  }
  return c;
}

SymbolExpectation parse_symbol(const std::string& name, const json& j) {
  static const std::vector<std::string> keys = {"linkage", "kind",          "size",
                                                "section", "target_sections", "target_sections_reason", "note"};
  for (const auto& [key, value] : j.items())
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) throw std::runtime_error("unknown key '" + key + "'");
  SymbolExpectation s;
  s.name = name;
  s.linkage = j.at("linkage").get<std::string>();
  if (s.linkage != "external" && s.linkage != "internal")
    throw std::runtime_error("linkage must be external or internal");
  s.kind = j.at("kind").get<std::string>();
  if (s.kind != "function" && s.kind != "object") throw std::runtime_error("kind must be function or object");
  if (j.contains("size")) s.size = j.at("size").get<unsigned long>();
  s.section = j.value("section", "");
  if (j.contains("target_sections")) {
    s.target_sections = j.at("target_sections").get<std::map<std::string, std::string>>();
    s.target_sections_reason = j.at("target_sections_reason").get<std::string>();
    if (s.target_sections_reason.empty()) throw std::runtime_error("target_sections_reason must say why");
  }
  return s;
}

const std::vector<std::string> kRuleKeys = {"deliverables", "imports", "not_imports", "pie",
                                            "distinct_addresses", "target_imports", "target_imports_reason", "note"};

BinaryRule parse_rule(const json& j) {
  for (const auto& [key, value] : j.items())
    if (std::find(kRuleKeys.begin(), kRuleKeys.end(), key) == kRuleKeys.end())
      throw std::runtime_error("unknown key '" + key + "'");
  BinaryRule r;
  // An absent key yields an empty list, and a key given as [] is refused, so the checks below can
  // read an empty list as "not given".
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
  // Unlike the lists above, an empty list for a target is accepted here: imports_on then returns
  // no imports for that target in place of the general ones.
  if (j.contains("target_imports")) {
    r.target_imports = j.at("target_imports").get<std::map<std::string, std::vector<std::string>>>();
    r.target_imports_reason = j.value("target_imports_reason", "");
    if (r.target_imports_reason.empty()) throw std::runtime_error("target_imports_reason must say why");
  }
  // Neither deliverables nor target_imports counts as a check, so a rule that has only those is
  // refused.
  if (r.imports.empty() && r.not_imports.empty() && !r.pie && r.distinct_addresses.empty())
    throw std::runtime_error("the rule checks nothing");
  if (r.distinct_addresses.size() == 1) throw std::runtime_error("distinct_addresses needs two names or more");
  return r;
}

}  // namespace

CaseTable load_case_table(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read case table " + path.string());
  CaseTable table;
  table.path = path;
  json j;
  try {
    // A syntax error is caught apart from the rest, as there is no entry to name yet and only the
    // path can go in front.
    j = json::parse(in);
  } catch (const json::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
  // Moved on before each entry is parsed, so that the handler below names the one that failed, as
  // in "table.json, binaries rule 2: the rule checks nothing".
  std::string where = path.string();
  try {
    // A mistyped key ("symbls") would otherwise drop its checks without a word.
    static const std::vector<std::string> keys = {"source", "note",     "symbols", "calls",
                                                  "needed", "binaries", "stdout_templates", "cases"};
    for (const auto& [key, value] : j.items())
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) throw std::runtime_error("unknown key '" + key + "'");
    table.source = j.at("source").get<std::string>();
    // Must be filled before the cases are read, since parse_case looks up the templates they name
    // here.
    std::map<std::string, std::string> templates;
    if (j.contains("stdout_templates")) templates = j.at("stdout_templates").get<std::map<std::string, std::string>>();
    for (const auto& c : j.at("cases")) {
      where = path.string() + ", case " + c.value("name", "(unnamed)");
      table.cases.push_back(parse_case(c, templates));
    }
    if (j.contains("calls")) {
      where = path.string() + ", calls";
      table.calls = j.at("calls").get<std::map<std::string, std::vector<std::string>>>();
    }
    if (j.contains("needed")) table.needed = j.at("needed").get<std::vector<std::string>>();
    if (j.contains("symbols")) {
      // The library's default object type keeps its keys sorted, so symbols come out by name,
      // while cases and rules keep the order of the file.
      for (const auto& [name, value] : j.at("symbols").items()) {
        where = path.string() + ", symbol " + name;
        table.symbols.push_back(parse_symbol(name, value));
      }
    }
    if (j.contains("binaries")) {
      size_t i = 0;
      for (const auto& rule : j.at("binaries")) {
        where = path.string() + ", binaries rule " + std::to_string(++i);
        table.binaries.push_back(parse_rule(rule));
      }
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(where + ": " + e.what());
  }
  // A missing cases key has already thrown above; this refuses an empty array, which would load as
  // a table that tests nothing.
  if (table.cases.empty()) throw std::runtime_error(path.string() + ": no cases");
  return table;
}

}  // namespace suite
