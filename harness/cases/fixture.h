// Paths that a case runs its program on, made by the harness just before the
// run in a temporary directory of its own and removed with it: a file of a
// given size (written, or sparse), owned by a given user; a directory; a
// symbolic link to another fixture; a path that does not exist.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "temp_dir.h"

namespace suite {

struct FixtureRecipe {
  enum class Kind { file, directory, symlink, missing };
  Kind kind = Kind::file;
  std::uint64_t size = 0;               // file: its size in bytes
  bool sparse = false;                  // file: size set by truncation, no data written
  std::optional<std::uint32_t> uid;     // file or directory: its owner (given by root, else shown)
  std::shared_ptr<FixtureRecipe> target;  // symlink: what the link points to
};

// {"kind": "file", "size": 1234, "sparse": false, "uid": 4294967294},
// {"kind": "directory"}, {"kind": "symlink", "to": {...}}, {"kind": "missing"}.
// Throws std::runtime_error on an unknown kind or key.
FixtureRecipe parse_fixture(const nlohmann::json& j);

// The owner the fixture names that the harness cannot give it (it is not
// root, and the id is not its own), to be shown through a namespace
// (shown_owner.h); nullopt when there is none.
std::optional<std::uint32_t> owner_to_show(const FixtureRecipe& recipe);

// Makes the fixture inside `dir` (which must exist and be empty) and returns
// the path the program is to be given; an owner to show is left the
// harness's. Throws, naming what failed.
std::filesystem::path make_fixture(const FixtureRecipe& recipe, const std::filesystem::path& dir);

}  // namespace suite
