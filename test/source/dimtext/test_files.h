// Files of the dialog program's tests: a whole file's bytes, and the path of
// an artifact kept for people to look at (DIMTEXT_ARTIFACTS, set by the build).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string artifact(const std::string& name) { return std::string(DIMTEXT_ARTIFACTS) + "/" + name; }
