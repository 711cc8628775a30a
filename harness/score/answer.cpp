/*
 * Reads an answer, a JSON document that names one binary and lists function addresses and,
 * optionally, jump tables, into an Answer. read_answer opens and parses the file, read_document
 * checks and copies the contents, and the first fault found throws with the place of the offending
 * element, to which read_answer adds the file's path.
 */
#include "answer.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "json_keys.h"

namespace suite {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The unsigned test comes first so that values above the signed 64-bit range are not read as
// negative. 4096 is accepted; -1, 4096.0 and "4096" are refused.
std::uint64_t address(const json& value, const std::string& where) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::uint64_t>();
  throw std::runtime_error(where + " is " + value.dump() + ", not an address (a non-negative JSON integer)");
}

// The reference points into the given object, so it is valid only as long as that document is.
const json& list(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) throw std::runtime_error(where + " has no \"" + key + "\"");
  if (!it->is_array()) throw std::runtime_error(where + "." + key + " is not a list");
  return *it;
}

Answer read_document(const json& document) {
  require_known_keys(document, {"binary", "functions", "jump_tables"}, "an answer");
  Answer answer;
  auto binary = document.find("binary");
  if (binary == document.end() || !binary->is_string() || binary->get<std::string>().empty())
    throw std::runtime_error("\"binary\" must name the binary the answer is for (e.g. \"argcase2\")");
  answer.binary = binary->get<std::string>();
  const json& functions = list(document, "functions", "the answer");
  for (size_t i = 0; i < functions.size(); ++i)
    answer.functions.insert(address(functions[i], "functions[" + std::to_string(i) + "]"));
  if (document.contains("jump_tables")) {
    const json& tables = list(document, "jump_tables", "the answer");
    // Makes the map present even when the list is empty, which keeps "jump_tables": [] distinct
    // from an answer without the key.
    answer.jump_tables.emplace();
    for (size_t i = 0; i < tables.size(); ++i) {
      const std::string where = "jump_tables[" + std::to_string(i) + "]";
      require_known_keys(tables[i], {"jump", "targets"}, "a jump table of an answer");
      auto jump = tables[i].find("jump");
      if (jump == tables[i].end()) throw std::runtime_error(where + " has no \"jump\"");
      const std::uint64_t at = address(*jump, where + ".jump");
      // Must come before the operator[] below, which would otherwise merge both entries' targets.
      // A target repeated within one table is simply kept once.
      if (answer.jump_tables->count(at))
        throw std::runtime_error(where + " gives the jump at " + std::to_string(at) + " a second time");
      std::set<std::uint64_t>& targets = (*answer.jump_tables)[at];
      const json& given = list(tables[i], "targets", where);
      for (size_t k = 0; k < given.size(); ++k)
        targets.insert(address(given[k], where + ".targets[" + std::to_string(k) + "]"));
    }
  }
  return answer;
}

}  // namespace

Answer read_answer(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the answer " + path.string());
  try {
    Answer answer = read_document(json::parse(in));
    answer.path = path;
    return answer;
  } catch (const std::exception& e) {
    throw std::runtime_error("the answer " + path.string() + " is malformed: " + e.what() +
                             " (docs/ground-truth-and-scoring.md, \"Scoring a tool\", gives the format)");
  }
}

}  // namespace suite
