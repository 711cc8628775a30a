/*
 * Loads the user's known failures and hands out those that concern one binary. The text is parsed
 * twice: once into a document that the entries are read from, and once as events that give each
 * entry's line, which the document does not keep. read_entry checks an entry against the suite and
 * throws without a position, and load_expectations adds the file and line. for_binary then settles
 * which entry wins when several cover the same binary.
 */
#include "expectations.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "json_keys.h"

namespace suite {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// An input iterator over the file's text that notes where the parser last
// read, so that a SAX event can be given the line it starts on.
struct TrackedChars {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* at = nullptr;
  // Points at a variable of the caller, so the copies that the parser makes of the iterator all
  // note their position in the same place.
  const char** last_read = nullptr;
  reference operator*() const {
    *last_read = at;
    return *at;
  }
  TrackedChars& operator++() {
    ++at;
    return *this;
  }
  TrackedChars operator++(int) {
    TrackedChars before = *this;
    ++at;
    return before;
  }
  bool operator==(const TrackedChars& other) const { return at == other.at; }
  bool operator!=(const TrackedChars& other) const { return at != other.at; }
};

// The line of each element of the top-level "expectations" array: a SAX
// pass that follows the nesting and notes where each such value starts.
class EntryLines : public nlohmann::json_sax<json> {
 public:
  // Keeps references to the text and to the position, so both must outlive the parse.
  EntryLines(const std::string& text, const char** last_read) : text_(text), last_read_(last_read) {}
  std::vector<int> lines;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open('{'); }
  bool start_array(std::size_t) override { return open('['); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    // Depth 1 is the document's own object. Keys inside the entries must not replace the name, or
    // in_entries would lose track after the first entry.
    if (nesting_.size() == 1) top_key_ = name;
    return true;
  }
  // Returning false stops the parse. The text has already been parsed once by then, so syntax
  // errors are reported from there.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool in_entries() const { return nesting_.size() == 2 && nesting_[1] == '[' && top_key_ == "expectations"; }
  bool value() {
    if (in_entries()) lines.push_back(line_now());
    return true;
  }
  bool open(char kind) {
    // Called before the push, while the nesting is still that of the parent. For an entry's
    // opening brace the nesting is "{[", so its line is noted; for an object inside the entry it
    // is "{[{", which in_entries turns down.
    value();
    nesting_.push_back(kind);
    return true;
  }
  bool close() {
    nesting_.pop_back();
    return true;
  }
  int line_now() const {
    // Counts the newlines before the character last read, not that character itself. A number is
    // read one character past its end, and if that is a newline the number still gets its own
    // line.
    return 1 + static_cast<int>(std::count(text_.data(), *last_read_, '\n'));
  }
  const std::string& text_;
  const char** last_read_;
  std::string nesting_;
  std::string top_key_;
};

CaseExpectation::Kind kind_named(const std::string& name) {
  if (name == "fail") return CaseExpectation::Kind::fail;
  if (name == "skip") return CaseExpectation::Kind::skip;
  if (name == "flaky") return CaseExpectation::Kind::flaky;
  throw std::invalid_argument("\"expect\" is \"" + name + "\"; it must be \"fail\", \"skip\" or \"flaky\"");
}

// An optional key that is absent gives "", which the entries take to mean every build or every
// case. A key that is present but empty is refused, so that wide meaning cannot come from a value
// left blank.
std::string text_of(const json& entry, const char* key, bool required) {
  if (!entry.contains(key)) {
    if (required) throw std::invalid_argument(std::string("no \"") + key + "\"");
    return "";
  }
  if (!entry.at(key).is_string() || entry.at(key).get<std::string>().empty())
    throw std::invalid_argument(std::string("\"") + key + "\" must be a non-empty string");
  return entry.at(key).get<std::string>();
}

// One entry, checked against the suite: every name it gives must exist.
Expectation read_entry(const json& entry, const SuiteConfig& config, std::map<fs::path, CaseTable>& tables) {
  require_known_keys(entry, {"target", "variant", "deliverable", "case", "expect", "reason"}, "an entry");
  Expectation e;
  e.target = text_of(entry, "target", true);
  e.variant = text_of(entry, "variant", false);
  e.deliverable = text_of(entry, "deliverable", true);
  e.case_name = text_of(entry, "case", false);
  e.expect.kind = kind_named(text_of(entry, "expect", true));
  e.expect.reason = text_of(entry, "reason", true);
  const TargetInfo& target = config.target(e.target);
  if (!e.variant.empty()) {
    config.variant(e.variant);
    // Being a variant of the suite is not enough: x86_64 with clang is refused when just armhf
    // lists clang.
    if (std::find(target.variants.begin(), target.variants.end(), e.variant) == target.variants.end())
      throw std::invalid_argument(e.target + " has no build variant " + e.variant);
  }
  const Deliverable& deliverable = config.deliverable(e.deliverable);
  if (auto why = deliverable.not_built_on(e.target); !why.empty())
    throw std::invalid_argument(e.deliverable + " is not built for " + e.target + ": " + why);
  // The case table is loaded when an entry names a case, and kept by path, so further entries on
  // the same table do not read it again.
  if (!e.case_name.empty()) {
    const fs::path path = config.case_table(deliverable);
    auto table = tables.find(path);
    if (table == tables.end()) table = tables.emplace(path, load_case_table(path, config.target_names())).first;
    const auto& cases = table->second.cases;
    if (std::none_of(cases.begin(), cases.end(), [&](const Case& c) { return c.name == e.case_name; }))
      throw std::invalid_argument("no case named \"" + e.case_name + "\" in " + e.deliverable + "'s case table (" +
                                  path.string() + ")");
  }
  return e;
}

}  // namespace

Expectations load_expectations(const fs::path& file, const SuiteConfig& config) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot read the expectation file");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    throw std::runtime_error(file.string() + ": not JSON: " + e.what());
  }
  // Comes before the key check and the loops below, which rely on an object that holds an array.
  if (!document.is_object() || !document.contains("expectations") || !document.at("expectations").is_array())
    throw std::runtime_error(file.string() + ":1: the file must be {\"expectations\": [...]}");
  try {
    require_known_keys(document, {"expectations"}, "the expectation file");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(file.string() + ":1: " + e.what());
  }

  // Shared by the iterators, which write it, and EntryLines, which reads it when an event arrives.
  const char* last_read = text.data();
  EntryLines lines(text, &last_read);
  TrackedChars first{text.data(), &last_read}, end{text.data() + text.size(), &last_read};
  json::sax_parse(first, end, &lines);

  Expectations out;
  out.file = file;
  std::map<fs::path, CaseTable> tables;
  std::map<std::tuple<std::string, std::string, std::string, std::string>, int> seen;  // -> line
  const json& entries = document.at("expectations");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The lines come in the order of the array, so entry i has line i.
    const int line = i < lines.lines.size() ? lines.lines[i] : 0;
    try {
      Expectation e = read_entry(entries[i], config, tables);
      e.line = line;
      // The key leaves out what is expected, so two entries for the same cases clash even if one
      // says "fail" and the other "skip". An entry for every build and one for clang have
      // different keys and may stand together.
      auto [at, added] = seen.emplace(std::make_tuple(e.target, e.variant, e.deliverable, e.case_name), line);
      if (!added) throw std::invalid_argument("names the same cases as the entry at line " + std::to_string(at->second));
      out.entries.push_back(std::move(e));
    } catch (const std::exception& e) {
      // Puts the position before errors of any kind from the entry, those of the suite lookups and
      // the case table included.
      throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + e.what());
    }
  }
  return out;
}

ExpectedCases Expectations::for_binary(const std::string& target, const std::string& variant,
                                       const std::string& deliverable) const {
  ExpectedCases out;
  // Entries for every build first, so that those for this build replace them.
  for (bool this_build : {false, true})
    for (const auto& e : entries) {
      // The first pass drops entries that name a build, the second those that name none. With the
      // variant "" the second pass matches nothing, so the primary build gets the entries for
      // every build.
      if (e.target != target || e.deliverable != deliverable || e.variant.empty() == this_build) continue;
      if (this_build && e.variant != variant) continue;
      // The two are stored apart, so a clang entry for the whole deliverable replaces every_case
      // but leaves a single case's entry from the first pass in by_case.
      if (e.case_name.empty()) out.every_case = e.expect;
      else out.by_case[e.case_name] = e.expect;
    }
  return out;
}

}  // namespace suite
