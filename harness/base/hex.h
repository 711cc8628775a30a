// How the harness writes an address or an offset in its messages: "0x"
// followed by lower-case hexadecimal digits, without leading zeros.
#pragma once

#include <cstdint>
#include <string>

namespace suite {

// "0x401a2c"; 0 is "0x0".
std::string hex(uint64_t value);

}  // namespace suite
