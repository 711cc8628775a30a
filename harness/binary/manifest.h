// The manifest of a stage directory (test/<target>/manifest.json, and
// test/<target>/<variant>/manifest.json for a build variant): what staging
// recorded of every binary it staged there. The one place that names the
// file's keys, reads and writes it.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace suite {

// The manifest's keys: the one spelling of each, for staging, which writes
// them, and for every reader.
namespace manifest_key {
inline constexpr char target[] = "target";  // the target the directory's binaries are built for
inline constexpr char variant[] = "variant";  // the build variant (absent: the primary build)
inline constexpr char variant_declaration[] = "variant_declaration";  // the variant's declaration as written
inline constexpr char triple[] = "triple";  // the target's triple
inline constexpr char newline[] = "newline";  // how the target's C library ends a line of text output
inline constexpr char binaries[] = "binaries";  // one entry per staged binary, each with the keys below
inline constexpr char deliverable[] = "deliverable";
inline constexpr char source[] = "source";  // the sample's source, from the checkout's root
inline constexpr char source_sha256[] = "source_sha256";
inline constexpr char compiler[] = "compiler";
inline constexpr char compiler_kind[] = "compiler_kind";  // gcc, clang or a user's
inline constexpr char compiler_version[] = "compiler_version";
inline constexpr char linker[] = "linker";
inline constexpr char compile_flags[] = "compile_flags";  // as recorded_flags gives them
inline constexpr char link_flags[] = "link_flags";
inline constexpr char format[] = "format";  // absent for ELF
inline constexpr char machine[] = "machine";
inline constexpr char bits[] = "bits";
inline constexpr char byte_order[] = "byte_order";  // big or little
inline constexpr char pie[] = "pie";
inline constexpr char static_[] = "static";
inline constexpr char stripped[] = "stripped";
inline constexpr char stripped_with[] = "stripped_with";  // a stripped copy's strip command
inline constexpr char unstripped_sha256[] = "unstripped_sha256";  // a stripped copy's unstripped program
// An optimisation level's build: whether it is byte for byte the primary
// build's binary (the same compiler and flags); absent for other builds.
inline constexpr char same_as_primary[] = "same_as_primary";
inline constexpr char dwarf_version[] = "dwarf_version";  // null: no debug information for the source
inline constexpr char needed[] = "needed";
inline constexpr char imports[] = "imports";  // ELF: the names; PE: by DLL
inline constexpr char subsystem[] = "subsystem";  // PE
inline constexpr char dynamic_base[] = "dynamic_base";  // PE
inline constexpr char sections[] = "sections";  // PE
inline constexpr char sha256[] = "sha256";
inline constexpr char size[] = "size";  // bytes
inline constexpr char symbols[] = "symbols";  // what the program's own objects define, as linked
}  // namespace manifest_key

// A stage directory's manifest, beside its binaries.
inline constexpr char kManifestFile[] = "manifest.json";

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
  std::string variant() const { return document_.value(manifest_key::variant, ""); }
  // One entry per staged binary, in staging order.
  const nlohmann::json& binaries() const { return document_.at(manifest_key::binaries); }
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
