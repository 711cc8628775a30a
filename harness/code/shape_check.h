// A declared shape (shape_declaration.h) checked on a staged binary: on a
// build it is narrowed for, the reason; else its property's check
// (shape_properties.h) on the function it names, in the binary's
// disassembly, with the target's instruction-set table.
#pragma once

#include <string>

#include "disassembly.h"
#include "isa_table.h"
#include "shape_declaration.h"
#include "shape_properties.h"

namespace suite {

// Which build a shape is checked on: its target, and for a build variant its
// name and whether its compiler is the primary build's (so that the
// target's own narrowings apply to it as well).
struct ShapeBuild {
  std::string target;
  std::string variant;            // "": the primary build
  bool primary_compiler = true;
};

ShapeVerdict check_shape(const Shape& shape, const Disassembly& code, const Isa& isa, const ShapeBuild& build);

}  // namespace suite
