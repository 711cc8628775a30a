/*
 * Settles one declared shape for one build. A narrowing that covers the build ends the check with
 * its reason, before the disassembly is looked at; otherwise the named function is handed to the
 * property's check.
 */
#include "shape_check.h"

namespace suite {

ShapeVerdict check_shape(const Shape& shape, const Disassembly& code, const Isa& isa, const ShapeBuild& build) {
  using Status = ShapeVerdict::Status;
  if (!build.variant.empty())
    if (auto n = shape.narrowed.find(build.variant + "/" + build.target); n != shape.narrowed.end())
      return {Status::narrowed, n->second};
  if (build.primary_compiler)
    if (auto n = shape.narrowed.find(build.target); n != shape.narrowed.end()) return {Status::narrowed, n->second};
  // A "calls" shape names its function under "from", the other properties under "function".
  const std::string name = shape.arguments.contains("function") ? shape.arguments.at("function").get<std::string>()
                                                                 : shape.arguments.at("from").get<std::string>();
  const Function* fn = code.find(name);
  if (!fn) return {Status::fails, "no function named " + name + " in the disassembly"};
  // declared_shapes refuses unknown properties, so a shape it made has a row here.
  return find_shape_property(shape.property)->check({shape.arguments, *fn, code, isa, fn->name});
}

}  // namespace suite
