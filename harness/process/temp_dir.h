// A fresh directory for one run (a case's working directory, a test's
// scratch space), removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace suite {

// A fresh directory under the system's temporary directory, named after
// `prefix`, removed with everything in it when this object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "suite-fixtures");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace suite
