// Finding the program a command word names, as every part that starts or
// records a program does it: a word holding a '/' is a path and is taken as
// it is; any other word is looked up in the directories of a search list
// (PATH), in order.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace suite {

// The search list used when PATH is not set at all.
inline constexpr std::string_view kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// A regular file (a link is followed) that this process may execute.
// Never throws: a file that cannot be looked at is not one.
bool executable_file(const std::filesystem::path& file);

// The program `name` names under the search list `search_path` (directories
// separated by ':'):
// - a name holding a '/' is returned as given, unchecked: the caller says
//   what is wrong with a path that is not a program;
// - otherwise, the first `<directory>/<name>` that is an executable file,
//   where an empty entry (a leading, trailing or doubled ':') stands for the
//   current directory and gives "./<name>";
// - nothing when no directory holds it, or the name is empty.
std::optional<std::filesystem::path> find_in_path(std::string_view name, std::string_view search_path);

// The same under this process's PATH, or kDefaultSearchPath when PATH is
// not set (a PATH set but empty is one empty entry: the current directory).
std::optional<std::filesystem::path> find_in_path(std::string_view name);

}  // namespace suite
