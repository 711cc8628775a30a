// The pattern of what an instruction set lacks.
#pragma once

#include <regex>

namespace suite {

// A pattern that matches no instruction: what a table leaves unset.
std::regex never();

}  // namespace suite
