// The shapes of code a build declares (its "shapes" list in
// test/builds/<source>.json), each checked on a staged binary from its
// disassembly with the target's instruction-set table.
//
// A shape is a JSON object: {"property": NAME, ...its arguments...}, and
// optionally "narrowed": {"<target>": "why that target's compiler cannot
// make this shape at all"}; on a narrowed target the shape is reported, not
// checked. A key "<target>" narrows the builds made by the target's own
// compiler (the primary build and the variants that reuse its compiler); a
// key "<variant>/<target>" narrows one build variant on one target (clang's
// build, say). The properties (properties() in shape_check.cpp is the one
// table of them that the harness reads: name, arguments, check):
//
//   jump_table      {function}            an indirect jump (through a table of code addresses)
//   unchecked_mask  {function, mask}      walking back from that jump, the index is masked
//                                         with `mask` before any compare or conditional branch
//   absolute_addresses {function, of}     each function in `of` has its address made as an
//                                         absolute constant (immediate, high/low pair, literal word)
//   position_independent_addresses {function, of}
//                                         none of them is, and the function derives a base
//                                         from its own address (pc-relative or through the GOT)
//   record_return   {function, size}      the function returns a record by the target's
//                                         convention (see RecordConvention)
//   calls           {from, to[, count]}   `from` calls `to` (exactly `count` times if given);
//                                         a jump to it is no call
//   call_count      {function, count}     the function makes exactly `count` calls
//   call_sequence   {function, calls}     its calls in address order; a call through a
//                                         register stands for any library function
//   loop            {function}            a backward conditional branch
//   loop_test_after_body  {function}      ... entered by falling into the body, not by a jump to the test
//   loop_test_before_body {function}      ... entered by a jump to the test, or tested at its head
//   data_loads      {function}            a load through a pointer that is not the stack, frame, code or GOT
//   data_stores     {function}            a store through such a pointer
//   no_stores       {function}            no store at all: its variables live in registers
//   negates         {function}            a negation
//   signed_comparison {function}          a signed comparison or branch
//   widens_byte_with_sign {function}      a byte loaded (or extended) with its sign
//   conditional_branches {function, min}  at least `min` conditional branches
//   virtual_call    {function, class, method}
//                                         a call through an object's table: the function loads
//                                         the object's first word (its table), a slot of that
//                                         table at a fixed offset, and calls what it loaded; and
//                                         in the binary's data the table of `class` holds
//                                         `method` in that slot
//   message_handler {function, map, dispatcher}
//                                         the function's address stands in the data object
//                                         `map`, nothing calls or jumps to it directly, and
//                                         `dispatcher` calls through a register or memory
//
// A C++ function or data object may be named by its symbol or as the source
// names it (Disassembly::find, find_object): "CWnd::OnWndMsg",
// "CDimtextDlg::GetThisMessageMap()::_messageEntries"; a class's table is
// its data object "vtable for <class>". The last two properties read the
// binary's data (Disassembly::code_pointers), which the caller supplies.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "disassembly.h"
#include "isa_table.h"

namespace suite {

struct Shape {
  std::string property;
  nlohmann::json arguments;                    // the object without "property" and "narrowed"
  std::map<std::string, std::string> narrowed; // "<target>" or "<variant>/<target>" -> reason

  // "jump_table in main", "calls c1 -> c2", ...
  std::string describe() const;
};

// The shapes that one build declares; `build` is its object from the
// declaration's "builds" list, `variants` the build variants and `targets`
// the targets a narrowing may name. Throws on an unknown property, a missing or unknown argument, or a
// narrowing without a reason or for an unknown target or variant, so that a
// mistyped shape cannot pass unchecked.
std::vector<Shape> declared_shapes(const nlohmann::json& build, const std::vector<std::string>& variants = {},
                                   const std::vector<std::string>& targets = {});

struct ShapeVerdict {
  enum class Status { holds, fails, narrowed } status = Status::holds;
  std::string detail;  // fails: what was found instead; narrowed: the reason; holds: what shows it, if the property says
};

// Which build a shape is checked on: its target, and for a build variant its
// name and whether its compiler is the primary build's (so that the
// target's own narrowings apply to it as well).
struct ShapeBuild {
  std::string target;
  std::string variant;            // "": the primary build
  bool primary_compiler = true;
};

// The call instructions of a function in address order, as the shape
// checks count them, each with the function it calls ("puts" for a call of
// puts@plt) or "" for a call through a register or into the middle of a
// function. A call that only fetches the code's own address (of the next
// instruction) is none; a call of a pc thunk is listed.
struct CallInstruction {
  uint64_t address = 0;
  std::string callee;
};
std::vector<CallInstruction> call_instructions(const Function& fn, const Isa& isa);

// Whether the instruction is an indirect jump of the instruction set (the
// jump_table shape's test).
bool is_indirect_jump(const Instruction& insn, const Isa& isa);

ShapeVerdict check_shape(const Shape& shape, const Disassembly& code, const Isa& isa, const ShapeBuild& build);

}  // namespace suite
