// Reads a whole compiled resource file and every resource in it whose type
// the reader knows (dialog templates, icon groups and their images, version
// information), so that any malformation anywhere shows as one error.
#ifndef RES_VALIDATE_H
#define RES_VALIDATE_H

#include "res/resource_error.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace res {

struct ValidationSummary {
  std::size_t entries = 0;
  std::size_t dialogs = 0;
  std::size_t icon_groups = 0;
  std::size_t icons = 0;
  std::size_t versions = 0;
};

// Throws ResourceError at the first malformation.
ValidationSummary validate_resources(std::span<const std::uint8_t> bytes);

}  // namespace res

#endif
