// Shows where two byte strings part: the offset of the first difference and
// a short escaped excerpt of each side around it.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// Printable ASCII as is; \n \t \r \\ and \" escaped; every other byte as \xHH.
std::string escape_bytes(std::string_view bytes);

// Empty when equal; otherwise e.g.
//   first difference at byte 4 (line 1, column 5)
//     expected: "Two!\n"
//     actual:   "Two?\n"
std::string describe_difference(std::string_view expected, std::string_view actual);

}  // namespace suite
