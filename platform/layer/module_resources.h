// The program's own resources.
//
// A program embeds its compiled resource file between the symbols
// afx_module_resources and afx_module_resources_end (see the program's
// assembly stub); a program without resources leaves them undefined. The
// file is read once, strictly; a malformed file is reported on stderr once
// and the module then has no resources.
#ifndef LAYER_MODULE_RESOURCES_H
#define LAYER_MODULE_RESOURCES_H

#include "layer/types.h"
#include "res/res_file.h"

#include <cstdint>
#include <span>

namespace layer {

// The handle of the program's module.
HMODULE main_module();

// Replaces the module's resources (tests use this); the bytes must outlive
// their use.
void set_module_resources(std::span<const std::uint8_t> bytes);
// Changes each time the resources are replaced, so that what is made from
// them (loaded icons) can tell when it is out of date.
std::uint64_t module_resources_generation();

// The resource of that type and name in the module, or nullptr.
const res::ResEntry* find_module_resource(HMODULE module, LPCSTR name, LPCSTR type);

// A resource identifier (MAKEINTRESOURCE or a string) as a name.
res::NameOrId resource_name(LPCSTR name);

}  // namespace layer

#endif
