// The shape properties: one table of every property a build may declare in
// its shapes (shape_declaration.h), each with the arguments it needs, those
// it may take besides, and the check that decides it on one function of a
// binary's disassembly with the target's instruction-set table. The table,
// with a line on what each property means, and every check are in
// shape_properties.cpp: a new property is a row there and its check, and
// its test rows in shape_properties_test.cpp.
//
// virtual_call and message_handler also read the binary's data
// (Disassembly::code_pointers), which the caller supplies.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "disassembly.h"
#include "isa_table.h"

namespace suite {

struct ShapeVerdict {
  enum class Status { holds, fails, narrowed } status = Status::holds;
  std::string detail;  // fails: what was found instead; narrowed: the reason; holds: what shows it, if the property says
};

// What one property's check is given: the shape's arguments, the function
// it names, the whole disassembly (for callers and other functions) and the
// instruction set's table.
struct ShapeInput {
  const nlohmann::json& a;
  const Function& fn;
  const Disassembly& code;
  const Isa& isa;
  const std::string& name;  // the function's
};

struct ShapeProperty {
  const char* name;                    // in a declaration: {"property": NAME, ...}
  std::vector<std::string> arguments;  // all required
  std::vector<std::string> optional;
  ShapeVerdict (*check)(const ShapeInput&);
};

// The property of that name, or null when there is none.
const ShapeProperty* find_shape_property(const std::string& name);

}  // namespace suite
