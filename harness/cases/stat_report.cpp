/*
 * Queries a path with stat, reduces the record to named 32-bit numbers, and fills such numbers
 * into a text template. The names in the map are the ones a template may use between braces, so
 * renaming one breaks the templates that mention it.
 */
#include "stat_report.h"

#include <sys/stat.h>

#include <cstring>
#include <stdexcept>

namespace suite {
namespace {

// The conversion of an integer of any width to a 32-bit int: its low 32 bits
// as a two's-complement value.
template <typename T>
std::int32_t low32(T value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace

// No path counts as a failed query: res is -1 and the other fields are 0. Owner ids are translated
// only after a successful query, and before they are cut to 32 bits.
std::map<std::string, std::int32_t> stat_fields(const std::optional<std::filesystem::path>& path,
                                                const std::optional<OwnerView>& owners) {
  struct stat st;
  std::memset(&st, 0, sizeof st);
  int res = path ? ::stat(path->c_str(), &st) : -1;
  if (res != 0) {
    res = -1;
    std::memset(&st, 0, sizeof st);  // a failed query promises nothing about the record
  } else if (owners) {
    st.st_uid = owners->uid(st.st_uid);
    st.st_gid = owners->gid(st.st_gid);
  }
  return {
      {"res", res},
      {"dev", low32(st.st_dev)},
      {"ino", low32(st.st_ino)},
      {"mode", low32(st.st_mode)},
      {"nlink", low32(st.st_nlink)},
      {"uid", low32(st.st_uid)},
      {"gid", low32(st.st_gid)},
      {"rdev", low32(st.st_rdev)},
      {"size", low32(st.st_size)},
      {"blksize", low32(st.st_blksize)},
      {"blocks", low32(st.st_blocks)},
      {"atime", low32(st.st_atim.tv_sec)},
      {"mtime", low32(st.st_mtim.tv_sec)},
      {"ctime", low32(st.st_ctim.tv_sec)},
  };
}

// With res 0, "res: {res}" becomes "res: 0". Inserted values are not scanned again, a '}' without
// an opening brace is copied as it stands, and a literal '{' cannot be written.
std::string expand_template(const std::string& text, const std::map<std::string, std::int32_t>& values) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    size_t open = text.find('{', pos);
    if (open == std::string::npos) {
      out.append(text, pos, std::string::npos);
      break;
    }
    out.append(text, pos, open - pos);
    size_t close = text.find('}', open);
    if (close == std::string::npos) throw std::runtime_error("template: '{' without '}'");
    std::string name = text.substr(open + 1, close - open - 1);
    auto it = values.find(name);
    if (it == values.end()) throw std::runtime_error("template: no value named '" + name + "'");
    out += std::to_string(it->second);
    pos = close + 1;
  }
  return out;
}

}  // namespace suite
