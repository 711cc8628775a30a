// The expected output of a program that reports a path's status record,
// made from the harness's own stat of the same path: each field converted
// as such a program converts it when it passes the field to printf as an
// int, and put into a text template from the case table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "program_rights.h"

namespace suite {

// "res" (0, or -1 when the query fails) and the thirteen fields dev, ino,
// mode, nlink, uid, gid, rdev, size, blksize, blocks, atime, mtime, ctime
// (times in whole seconds), each as the low 32 bits of its value read as a
// signed int: a 16-bit field widens without sign, an unsigned 32-bit one
// keeps its bits, a 64-bit one keeps its low half. The record starts zeroed,
// so a failed query, or no path at all (nullopt: no query is made), gives -1
// and zeros. With `owners`, uid and gid are those the program sees through
// that view (in the sandbox, root's file shows the overflow ids); a failed
// query's zeros stay zeros, as the program's own record does.
std::map<std::string, std::int32_t> stat_fields(const std::optional<std::filesystem::path>& path,
                                                const std::optional<OwnerView>& owners = std::nullopt);

// Replaces every {name} in `text` with values[name]; throws on a name that
// has no value or a brace that is not closed, so a mistyped template fails.
std::string expand_template(const std::string& text, const std::map<std::string, std::int32_t>& values);

}  // namespace suite
