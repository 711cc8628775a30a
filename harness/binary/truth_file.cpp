/*
 * Converts truth files between JSON and the Truth structure. Reading goes top down: read_document
 * calls one reader per part, and these use small typed accessors that throw Malformed with the
 * place in the document; read_truth adds the file's name. Writing mirrors this with one function
 * per part, gathered by document_of. The two halves must agree on key names, on which keys may be
 * left out and on what their absence means, so a change to one needs the same change in the other.
 */
#include "truth_file.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "atomic_file.h"

namespace suite {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What a truth file's name adds to its deliverable's.
constexpr std::string_view kTruthFileSuffix = ".truth.json";

// --- reading ----------------------------------------------------------------

// What is wrong with a file, said where in it.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Returns a reference into `object`, so the document must outlive its use. `where` is the place as
// the message shows it, as in: functions[2] has no "name".
const json& member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object()) throw Malformed(where + " is not an object");
  auto it = object.find(key);
  if (it == object.end()) throw Malformed(where + " has no \"" + key + "\"");
  return *it;
}

std::string text(const json& value, const std::string& where) {
  if (!value.is_string()) throw Malformed(where + " is not a string");
  return value.get<std::string>();
}

// Extends the place with the key, so a wrong type is reported as "functions[2].name is not a
// string".
std::string text(const json& object, const char* key, const std::string& where) {
  return text(member(object, key, where), where + "." + key);
}

// A key the file gives only when it has something to say: "" without it.
std::string optional_text(const json& object, const char* key, const std::string& where) {
  return object.contains(key) ? text(object, key, where) : "";
}

std::uint64_t number(const json& value, const std::string& where) {
  // The parser stores a plain non-negative integer as unsigned; the second test also takes a
  // signed value that is not negative. So -1 and 1.0 are both refused, and the conversion below
  // cannot wrap.
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
    throw Malformed(where + " is not a non-negative integer");
  return value.get<std::uint64_t>();
}

std::uint64_t number(const json& object, const char* key, const std::string& where) {
  return number(member(object, key, where), where + "." + key);
}

// Only an absent key gives nullopt. A key that is present must hold a valid number, so null is
// refused.
std::optional<std::uint64_t> optional_number(const json& object, const char* key, const std::string& where) {
  if (!object.contains(key)) return std::nullopt;
  return number(object, key, where);
}

bool boolean(const json& object, const char* key, const std::string& where) {
  const json& value = member(object, key, where);
  if (!value.is_boolean()) throw Malformed(where + "." + key + " is not true or false");
  return value.get<bool>();
}

// Each element of the list object[key], read by `read` and named in a
// message as <name>[i] (name: where the list is, "functions" at the top).
template <class Read>
auto each(const json& object, const char* key, const std::string& where, const std::string& name, Read read) {
  const json& value = member(object, key, where);
  if (!value.is_array()) throw Malformed(where + "." + key + " is not a list");
  // The element type is whatever `read` returns; the call inside decltype is never run.
  std::vector<decltype(read(value, name))> out;
  for (size_t i = 0; i < value.size(); ++i) out.push_back(read(value[i], name + "[" + std::to_string(i) + "]"));
  return out;
}

// A list within an object: named <where>.<key>[i].
template <class Read>
auto each(const json& object, const char* key, const std::string& where, Read read) {
  return each(object, key, where, where + "." + key, read);
}

std::vector<std::string> texts(const json& object, const char* key, const std::string& where) {
  // `text` is overloaded, so its bare name could not be deduced as Read; the lambda picks the
  // overload for a single value.
  return each(object, key, where, [](const json& v, const std::string& w) { return text(v, w); });
}

TruthFunction read_function(const json& f, const std::string& where) {
  TruthFunction out;
  out.name = text(f, "name", where);
  out.start = number(f, "start", where);
  out.size = number(f, "size", where);
  out.section = text(f, "section", where);
  out.origin = text(f, "origin", where);
  if (f.contains("aliases")) out.aliases = texts(f, "aliases", where);
  out.size_from = optional_text(f, "size_from", where);
  // The origin must be one of the fixed set, so a misspelt one is refused here, and the message
  // lists the accepted ones.
  const auto& origins = truth_origins();
  if (std::find(origins.begin(), origins.end(), out.origin) == origins.end())
    throw Malformed(where + ".origin is \"" + out.origin + "\", not one of " + truth_origins_text());
  return out;
}

TruthJumpTable read_jump_table(const json& t, const std::string& where) {
  TruthJumpTable out;
  out.function = text(t, "function", where);
  out.jump = number(t, "jump", where);
  out.table = number(t, "table", where);
  out.entry_size = number(t, "entry_size", where);
  out.form = text(t, "form", where);
  out.base = optional_number(t, "base", where);
  out.base_symbol = optional_text(t, "base_symbol", where);
  // The writer leaves out a scale of 1, so an absent key means 1.
  out.scale = optional_number(t, "scale", where).value_or(1);
  out.targets = each(t, "targets", where, [](const json& v, const std::string& w) { return number(v, w); });
  // The count repeats the length of the target list as a check: a count of 4 with three targets is
  // refused as "3 targets for 4 entries".
  const std::uint64_t count = number(t, "count", where);
  if (out.targets.size() != count)
    throw Malformed(where + " has " + std::to_string(out.targets.size()) + " targets for " + std::to_string(count) +
                    " entries");
  return out;
}

TruthCall read_call(const json& c, const std::string& where) {
  TruthCall out;
  out.function = text(c, "function", where);
  out.address = number(c, "address", where);
  out.callee = text(c, "callee", where);
  out.target = optional_number(c, "target", where);
  // Without the key the member keeps its default; the writer gives the key only for a tail call.
  if (c.contains("tail")) out.tail = boolean(c, "tail", where);
  return out;
}

TruthTypes::Variable read_variable(const json& v, const std::string& where) {
  return {text(v, "name", where), text(v, "type", where)};
}

std::optional<TruthTypes> read_types(const json& document) {
  // The key is required even when there are no types: null says there are none, while a missing
  // key is an error.
  const json& t = member(document, "types", "the file");
  if (t.is_null()) return std::nullopt;
  const std::string where = "types";
  TruthTypes types;
  types.from = text(t, "from", where);
  // The braces fill the structure by position, so the order here must follow that of its members.
  // It is also the order in which the keys are checked.
  types.functions = each(t, "functions", where, [](const json& f, const std::string& w) {
    return TruthTypes::Function{text(f, "name", w), text(f, "result", w), each(f, "parameters", w, read_variable),
                                boolean(f, "variadic", w)};
  });
  types.globals = each(t, "globals", where, read_variable);
  types.records = each(t, "records", where, [](const json& r, const std::string& w) {
    // `w` names the record and `fw` the field within it, so a message can say
    // "types.records[1].fields[0]".
    return TruthTypes::Record{text(r, "name", w), number(r, "size", w), texts(r, "typedefs", w),
                              each(r, "fields", w, [](const json& f, const std::string& fw) {
                                return TruthTypes::Field{text(f, "name", fw), text(f, "type", fw),
                                                         number(f, "offset", fw), number(f, "size", fw)};
                              })};
  });
  return types;
}

// Follows the rule of read_types: the key must be there, and null means no line table.
std::optional<TruthLines> read_lines(const json& document) {
  const json& l = member(document, "lines", "the file");
  if (l.is_null()) return std::nullopt;
  const std::string where = "lines";
  TruthLines lines;
  lines.from = text(l, "from", where);
  lines.file = text(l, "file", where);
  lines.note = text(l, "note", where);
  lines.functions = texts(l, "functions", where);
  lines.not_carried = each(l, "not_carried", where, [](const json& n, const std::string& w) {
    return TruthLines::NotCarried{text(n, "function", w), text(n, "why", w)};
  });
  lines.rows = each(l, "rows", where, [](const json& r, const std::string& w) {
    // The cast is spelled out because braces refuse an implicit narrowing from uint64_t to int.
    return TruthLines::Row{number(r, "start", w), number(r, "end", w), static_cast<int>(number(r, "line", w))};
  });
  return lines;
}

TruthMissing read_missing(const json& document) {
  TruthMissing missing;
  // Unlike "types" and "lines", this key may be absent, which leaves every reason empty. The
  // writer adds it only when there is a reason to give.
  if (!document.contains("missing")) return missing;
  const json& m = document.at("missing");
  const std::string where = "missing";
  if (!m.is_object()) throw Malformed("missing is not an object");
  if (m.contains("jump_tables")) missing.jump_tables = texts(m, "jump_tables", where);
  missing.types = optional_text(m, "types", where);
  missing.lines = optional_text(m, "lines", where);
  missing.function_sizes = optional_text(m, "function_sizes", where);
  return missing;
}

Truth read_document(const json& document, const fs::path& path) {
  Truth truth;
  truth.path = path;
  const std::string top = "the file";
  // Checked before the other keys, so a file of another format is reported as such and not as one
  // with some key missing.
  if (number(document, "format", top) != 1)
    throw Malformed("format " + member(document, "format", top).dump() + " is not 1, the one this harness reads");
  truth.binary = text(document, "binary", top);
  const json& addresses = member(document, "addresses", top);
  truth.convention = text(addresses, "convention", "addresses");
  truth.image_base = number(addresses, "image_base", "addresses");
  truth.pie = boolean(addresses, "pie", "addresses");
  truth.functions = each(document, "functions", top, "functions", read_function);
  truth.jump_tables = each(document, "jump_tables", top, "jump_tables", read_jump_table);
  // Must follow the reading of both lists, since owner() searches truth.functions. Callers of
  // read_truth can thus count on an owner for each table, as long as they leave the lists alone.
  for (const auto& t : truth.jump_tables)
    if (!truth.owner(t))
      throw Malformed("the jump table of the jump at " + std::to_string(t.jump) + " belongs to " + t.function +
                      ", which the file does not list");
  truth.calls = each(document, "calls", top, "calls", read_call);
  truth.types = read_types(document);
  truth.lines = read_lines(document);
  truth.missing = read_missing(document);
  return truth;
}

// --- writing ----------------------------------------------------------------

template <class T, class Write>
json list_of(const std::vector<T>& items, Write write) {
  // Starts as an array so that an empty list is written as [] and not null, which `each` would
  // refuse on reading.
  json out = json::array();
  for (const auto& item : items) out.push_back(write(item));
  return out;
}

json function_json(const TruthFunction& f) {
  json j = {{"name", f.name}, {"start", f.start}, {"size", f.size}, {"section", f.section}, {"origin", f.origin}};
  // Optional keys are left out when empty, and read_function leaves the members empty when it does
  // not find them.
  if (!f.aliases.empty()) j["aliases"] = f.aliases;
  if (!f.size_from.empty()) j["size_from"] = f.size_from;
  return j;
}

// The count is taken from the targets themselves, so the check in read_jump_table holds for
// whatever is written here.
json jump_table_json(const TruthJumpTable& t) {
  json j = {{"function", t.function},     {"jump", t.jump}, {"table", t.table},
            {"entry_size", t.entry_size}, {"form", t.form}, {"count", t.targets.size()},
            {"targets", t.targets}};
  if (t.base) j["base"] = *t.base;
  if (!t.base_symbol.empty()) j["base_symbol"] = t.base_symbol;
  // Left out at 1, the value the reader fills in.
  if (t.scale != 1) j["scale"] = t.scale;
  return j;
}

json call_json(const TruthCall& c) {
  json j = {{"function", c.function}, {"address", c.address}, {"callee", c.callee}};
  if (c.target) j["target"] = *c.target;
  if (c.tail) j["tail"] = true;
  return j;
}

json variable_json(const TruthTypes::Variable& v) { return {{"name", v.name}, {"type", v.type}}; }

json types_json(const std::optional<TruthTypes>& types) {
  // nullptr becomes JSON null, which read_types turns back into nullopt.
  if (!types) return nullptr;
  return {{"from", types->from},
          {"functions", list_of(types->functions,
                                [](const TruthTypes::Function& f) {
                                  // The type is named because a lambda's return type cannot be
                                  // deduced from a bare braced list.
                                  return json{{"name", f.name},
                                              {"result", f.result},
                                              {"parameters", list_of(f.parameters, variable_json)},
                                              {"variadic", f.variadic}};
                                })},
          {"globals", list_of(types->globals, variable_json)},
          {"records", list_of(types->records, [](const TruthTypes::Record& r) {
             return json{{"name", r.name},
                         {"size", r.size},
                         {"typedefs", r.typedefs},
                         {"fields", list_of(r.fields, [](const TruthTypes::Field& f) {
                            return json{{"name", f.name}, {"type", f.type}, {"offset", f.offset}, {"size", f.size}};
                          })}};
           })}};
}

json lines_json(const std::optional<TruthLines>& lines) {
  if (!lines) return nullptr;
  return {{"from", lines->from},
          {"file", lines->file},
          {"note", lines->note},
          {"functions", lines->functions},
          {"not_carried", list_of(lines->not_carried,
                                  [](const TruthLines::NotCarried& n) {
                                    return json{{"function", n.function}, {"why", n.why}};
                                  })},
          {"rows", list_of(lines->rows, [](const TruthLines::Row& r) {
             return json{{"start", r.start}, {"end", r.end}, {"line", r.line}};
           })}};
}

// The order of keys here does not reach the file: nlohmann's json keeps an object's keys sorted,
// so equal truths give equal text. The format number must match the one read_document accepts.
json document_of(const Truth& truth) {
  json document = {{"format", 1},
                   {"binary", truth.binary},
                   {"addresses", {{"convention", truth.convention}, {"image_base", truth.image_base}, {"pie", truth.pie}}},
                   {"functions", list_of(truth.functions, function_json)},
                   {"jump_tables", list_of(truth.jump_tables, jump_table_json)},
                   {"calls", list_of(truth.calls, call_json)},
                   {"types", types_json(truth.types)},
                   {"lines", lines_json(truth.lines)}};
  const TruthMissing& m = truth.missing;
  // Indexing creates the "missing" object on first use, so a truth with no reasons gets no such
  // key.
  if (!m.jump_tables.empty()) document["missing"]["jump_tables"] = m.jump_tables;
  // Pairs each key with the address of its text, so the texts are not copied.
  for (auto [key, why] : {std::pair{"types", &m.types}, std::pair{"lines", &m.lines},
                          std::pair{"function_sizes", &m.function_sizes}})
    if (!why->empty()) document["missing"][key] = *why;
  return document;
}

}  // namespace

// Looks first for the function whose range holds the jump, and only then for one of the table's
// function name. The end is exclusive: a start of 0x1000 and size 0x40 take in 0x103f but not
// 0x1040. A function of size 0 holds no address and can be found by name alone; aliases are not
// tried. The pointer leads into `functions` and is valid while that vector is unchanged.
const TruthFunction* Truth::owner(const TruthJumpTable& table) const {
  for (const auto& f : functions)
    if (f.start <= table.jump && table.jump < f.start + f.size) return &f;
  for (const auto& f : functions)
    if (f.name == table.function) return &f;
  return nullptr;
}

const std::vector<std::string>& truth_origins() {
  // Built once, on the first call, and kept to the program's end, so callers may hold the
  // reference.
  static const std::vector<std::string> origins = {origin::source, origin::cxxruntime, origin::startfiles,
                                                    origin::compiler, origin::libc};
  return origins;
}

std::string truth_origins_text() {
  std::string text;
  for (const auto& o : truth_origins()) text += (text.empty() ? "" : ", ") + o;
  return text;
}

// The inverse of truth_path for the name part: "argcase1.truth.json" gives "argcase1". A name
// without the suffix, or the suffix alone, gives "", so a caller can use the result to tell truth
// files from others.
std::string truth_file_deliverable(const std::string& file_name) {
  if (!file_name.ends_with(kTruthFileSuffix) || file_name.size() == kTruthFileSuffix.size()) return "";
  return file_name.substr(0, file_name.size() - kTruthFileSuffix.size());
}

fs::path truth_path(const fs::path& stage_dir, const std::string& deliverable) {
  // The suffix is made a string first, as a string and a string_view cannot be joined with +.
  return stage_dir / (deliverable + std::string(kTruthFileSuffix));
}

Truth read_truth(const fs::path& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error(path.string() + " is missing: ./suite build writes a truth file beside every staged binary");
  // Malformed, JSON parse errors and any other standard exception leave as one runtime_error that
  // names the file and keeps the detail. The missing-file error above is thrown outside this block
  // and so is not wrapped again.
  try {
    return read_document(json::parse(in), path);
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + " is not a readable truth file: " + e.what() + " (rebuild it: ./suite build)");
  }
}

void write_truth(const fs::path& path, const Truth& truth) {
  // Indented by one space a level and ended with a newline; the comparison below is with this
  // exact text.
  const std::string text = document_of(truth).dump(1) + "\n";
  {
    // The inner block closes the old file before it is replaced. If there is none, the stream is
    // in a failed state and the write goes ahead.
    std::ifstream old(path);
    std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    // An unchanged truth is not rewritten, so its file keeps its time stamp.
    if (old && current == text) return;
  }
  write_atomically(path, text);
}

}  // namespace suite
