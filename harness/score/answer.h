// A user's tool's answer for one binary, as `score` reads it:
//   {"binary": "argcase2", "functions": [start, ...],
//    "jump_tables": [{"jump": address, "targets": [address, ...]}, ...]}
// Addresses are JSON integers in the binary's own convention (the one its
// truth file states). "jump_tables" is optional: without it the answer
// claims nothing about jump tables, and they are not scored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace suite {

struct Answer {
  std::filesystem::path path;  // where it was read from
  std::string binary;          // the binary's name, with or without the target's program suffix
  std::set<std::uint64_t> functions;  // each start once, however often it is given
  // Each indirect jump's address and the addresses its table leads to; nullopt: not answered.
  std::optional<std::map<std::uint64_t, std::set<std::uint64_t>>> jump_tables;
};

// Throws, naming the file and what is wrong: not JSON, an unknown key, a key
// missing, an address that is not a non-negative integer, a jump given twice.
Answer read_answer(const std::filesystem::path& path);

}  // namespace suite
