#include "truth_file.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What is wrong with a file, said where in it.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const json& member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object()) throw Malformed(where + " is not an object");
  auto it = object.find(key);
  if (it == object.end()) throw Malformed(where + " has no \"" + key + "\"");
  return *it;
}

std::string text(const json& object, const char* key, const std::string& where) {
  const json& value = member(object, key, where);
  if (!value.is_string()) throw Malformed(where + "." + key + " is not a string");
  return value.get<std::string>();
}

std::uint64_t number(const json& value, const std::string& where) {
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
    throw Malformed(where + " is not a non-negative integer");
  return value.get<std::uint64_t>();
}

std::uint64_t number(const json& object, const char* key, const std::string& where) {
  return number(member(object, key, where), where + "." + key);
}

const json& list(const json& object, const char* key, const std::string& where) {
  const json& value = member(object, key, where);
  if (!value.is_array()) throw Malformed(where + "." + key + " is not a list");
  return value;
}

TruthFunction read_function(const json& f, const std::string& where) {
  TruthFunction out{text(f, "name", where), number(f, "start", where), number(f, "size", where),
                    text(f, "section", where), text(f, "origin", where)};
  const auto& origins = truth_origins();
  if (std::find(origins.begin(), origins.end(), out.origin) == origins.end())
    throw Malformed(where + ".origin is \"" + out.origin + "\", not one of " + truth_origins_text());
  return out;
}

TruthJumpTable read_jump_table(const json& t, const std::string& where) {
  TruthJumpTable out{text(t, "function", where),   number(t, "jump", where),  number(t, "table", where),
                     number(t, "entry_size", where), text(t, "form", where), number(t, "count", where),
                     {}};
  const json& targets = list(t, "targets", where);
  for (size_t i = 0; i < targets.size(); ++i)
    out.targets.push_back(number(targets[i], where + ".targets[" + std::to_string(i) + "]"));
  if (out.targets.size() != out.count)
    throw Malformed(where + " has " + std::to_string(out.targets.size()) + " targets for " +
                    std::to_string(out.count) + " entries");
  return out;
}

Truth read_document(const json& document, const fs::path& path) {
  Truth truth;
  truth.path = path;
  const std::string top = "the file";
  if (number(document, "format", top) != 1)
    throw Malformed("format " + member(document, "format", top).dump() + " is not 1, the one this harness reads");
  truth.binary = text(document, "binary", top);
  const json& addresses = member(document, "addresses", top);
  truth.convention = text(addresses, "convention", "addresses");
  truth.image_base = number(addresses, "image_base", "addresses");
  const json& pie = member(addresses, "pie", "addresses");
  if (!pie.is_boolean()) throw Malformed("addresses.pie is not true or false");
  truth.pie = pie.get<bool>();
  const json& functions = list(document, "functions", top);
  for (size_t i = 0; i < functions.size(); ++i)
    truth.functions.push_back(read_function(functions[i], "functions[" + std::to_string(i) + "]"));
  const json& tables = list(document, "jump_tables", top);
  for (size_t i = 0; i < tables.size(); ++i)
    truth.jump_tables.push_back(read_jump_table(tables[i], "jump_tables[" + std::to_string(i) + "]"));
  for (const auto& t : truth.jump_tables)
    if (!truth.owner(t))
      throw Malformed("the jump table of the jump at " + std::to_string(t.jump) + " belongs to " + t.function +
                      ", which the file does not list");
  return truth;
}

}  // namespace

const TruthFunction* Truth::owner(const TruthJumpTable& table) const {
  for (const auto& f : functions)
    if (f.start <= table.jump && table.jump < f.start + f.size) return &f;
  for (const auto& f : functions)
    if (f.name == table.function) return &f;
  return nullptr;
}

const std::vector<std::string>& truth_origins() {
  static const std::vector<std::string> origins = {origin::source, origin::cxxruntime, origin::startfiles,
                                                    origin::compiler, origin::libc};
  return origins;
}

std::string truth_origins_text() {
  std::string text;
  for (const auto& o : truth_origins()) text += (text.empty() ? "" : ", ") + o;
  return text;
}

std::string truth_file_deliverable(const std::string& file_name) {
  if (!file_name.ends_with(kTruthFileSuffix) || file_name.size() == kTruthFileSuffix.size()) return "";
  return file_name.substr(0, file_name.size() - kTruthFileSuffix.size());
}

fs::path truth_path(const fs::path& stage_dir, const std::string& deliverable) {
  return stage_dir / (deliverable + std::string(kTruthFileSuffix));
}

Truth read_truth(const fs::path& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error(path.string() + " is missing: ./suite build writes a truth file beside every staged binary");
  try {
    return read_document(json::parse(in), path);
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + " is not a readable truth file: " + e.what() + " (rebuild it: ./suite build)");
  }
}

}  // namespace suite
