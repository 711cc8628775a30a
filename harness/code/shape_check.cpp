#include "shape_check.h"

#include "instruction_facts.h"

namespace suite {
namespace {

// The function's code without the traceback table that 64-bit PowerPC
// puts after its last branch: data that starts with a zero word (which
// objdump prints as ".long 0x0", or leaves out in a run of zeros) and that
// it decodes as instructions where its bytes allow (lwz r0,0(0)).
Function without_traceback(const Function& fn, const Isa& isa) {
  Function out = fn;
  const auto& code = fn.instructions;
  for (size_t i = 0; i + 1 < code.size(); ++i) {
    if (is_data(code[i]) || !(matches(isa.ret, code[i]) || matches(isa.jump, code[i]) || is_indirect_jump(code[i], isa)))
      continue;
    const Instruction& next = code[i + 1];
    if ((next.mnemonic == ".long" && next.operands == "0x0") || next.address != code[i].address + 4) {
      out.instructions.resize(i + 1);
      break;
    }
  }
  return out;
}

}  // namespace

ShapeVerdict check_shape(const Shape& shape, const Disassembly& code, const Isa& isa, const ShapeBuild& build) {
  using Status = ShapeVerdict::Status;
  if (!build.variant.empty())
    if (auto n = shape.narrowed.find(build.variant + "/" + build.target); n != shape.narrowed.end())
      return {Status::narrowed, n->second};
  if (build.primary_compiler)
    if (auto n = shape.narrowed.find(build.target); n != shape.narrowed.end()) return {Status::narrowed, n->second};
  const std::string name = shape.arguments.contains("function") ? shape.arguments.at("function").get<std::string>()
                                                                 : shape.arguments.at("from").get<std::string>();
  const Function* fn = code.find(name);
  if (!fn) return {Status::fails, "no function named " + name + " in the disassembly"};
  if (isa.traceback_tables) {
    const Function body = without_traceback(*fn, isa);
    return find_shape_property(shape.property)->check({shape.arguments, body, code, isa, fn->name});
  }
  return find_shape_property(shape.property)->check({shape.arguments, *fn, code, isa, fn->name});
}

}  // namespace suite
