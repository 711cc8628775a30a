// A reproducible .tar.gz: the same files give the same bytes wherever and
// whenever they are archived. Entries sorted by name, owned by 0/0
// (numeric), every time the commit's, modes made independent of the umask
// (u=rwX,go=rX), GNU format, gzip without the file's name or time.
#pragma once

#include <filesystem>
#include <string>

namespace suite {

// Archives `parent`/`top` (a directory, its entries named `top/...`) as
// `archive`. Throws with tar's or gzip's message when either fails.
void write_archive(const std::filesystem::path& parent, const std::string& top,
                   const std::filesystem::path& archive, long long mtime);

}  // namespace suite
