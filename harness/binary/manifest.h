// The manifest of a stage directory (test/<target>/manifest.json, and
// test/<target>/<variant>/manifest.json for a build variant): what staging
// recorded of every binary it staged there (stage.h lists the facts). The
// one place that names, reads and writes the file.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace suite {

class Manifest {
 public:
  // stage_dir/manifest.json.
  static std::filesystem::path path_in(const std::filesystem::path& stage_dir);

  // The manifest of `stage_dir`; nullopt when it has none (not built yet).
  // Throws, naming the file and asking for a rebuild, when it is unreadable
  // or malformed.
  static std::optional<Manifest> read(const std::filesystem::path& stage_dir);

  // Writes `document` as stage_dir's manifest, through a temporary file and
  // a rename, and only when its text differs from what is there.
  static void write(const std::filesystem::path& stage_dir, const nlohmann::json& document);

  // `flags` as the manifest records them: each occurrence of the checkout's
  // directory written <checkout>, and of the target's build directory
  // <build>, so that two checkouts at different paths record the same text
  // (the flags that map those paths out of the binaries name them).
  static nlohmann::json recorded_flags(const nlohmann::json& flags, const std::filesystem::path& checkout,
                                       const std::filesystem::path& build_dir);

  const std::filesystem::path& path() const { return path_; }
  // The build variant its binaries are of ("": the primary build).
  std::string variant() const { return document_.value("variant", ""); }
  // One entry per staged binary, in staging order.
  const nlohmann::json& binaries() const { return document_.at("binaries"); }
  // The entry of `deliverable`, or nullptr when it lists none.
  const nlohmann::json* entry(const std::string& deliverable) const;
  // The same, throwing when it lists none.
  const nlohmann::json& require(const std::string& deliverable) const;

 private:
  Manifest(std::filesystem::path path, nlohmann::json document)
      : path_(std::move(path)), document_(std::move(document)) {}
  std::filesystem::path path_;
  nlohmann::json document_;
};

// Like Manifest::read, but a missing manifest is an error that says to build.
Manifest require_manifest(const std::filesystem::path& stage_dir);

}  // namespace suite
