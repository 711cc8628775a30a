/*
 * Loads, checks, writes and searches a stage directory's JSON manifest. Reading validates the list
 * of binaries once, so the lookups by deliverable can rely on its shape. Staging passes its flags
 * through recorded_flags, which replaces machine-specific paths with placeholders, and then hands
 * the finished document to write. Errors name the manifest and the command that rebuilds it.
 */
#include "manifest.h"

#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "atomic_file.h"

namespace suite {

namespace fs = std::filesystem;

fs::path Manifest::path_in(const fs::path& stage_dir) { return stage_dir / kManifestFile; }

std::optional<Manifest> Manifest::read(const fs::path& stage_dir) {
  fs::path path = path_in(stage_dir);
  std::ifstream in(path);
  // A file that cannot be opened counts as not built; one that opens but does not parse throws
  // below.
  if (!in) return std::nullopt;
  try {
    nlohmann::json document = nlohmann::json::parse(in);
    if (!document.contains(manifest_key::binaries) || !document.at(manifest_key::binaries).is_array())
      throw std::runtime_error("no list of binaries");
    // The value is discarded: the call throws if an entry lacks its deliverable or holds something
    // other than a string, so entry() can compare them without checks.
    for (const auto& b : document.at(manifest_key::binaries)) b.at(manifest_key::deliverable).get<std::string>();
    return Manifest(std::move(path), std::move(document));
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what() + " (rebuild it: ./suite build)");
  }
}

Manifest require_manifest(const fs::path& stage_dir) {
  std::optional<Manifest> manifest = Manifest::read(stage_dir);
  if (!manifest) throw std::runtime_error(Manifest::path_in(stage_dir).string() + " is missing: run ./suite build");
  return std::move(*manifest);
}

void Manifest::write(const fs::path& stage_dir, const nlohmann::json& document) {
  const fs::path path = path_in(stage_dir);
  const std::string text = document.dump(2) + "\n";
  {
    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file leaves the stream failed, so even an empty `old` leads to a write. Reading
    // through the buffer iterators does not set the stream's end or fail bits, so `in` still tells
    // whether the open worked.
    if (in && old == text) return;
  }
  write_atomically(path, text);
}

namespace {

// `text` with every whole occurrence of `path` (one not followed by more of a
// name: the end, "/", "=" or ":") replaced by `word`.
std::string replace_path(std::string text, const std::string& path, const std::string& word) {
  // An empty path would match at every position.
  if (path.empty()) return text;
  // The search resumes after the inserted word, so replaced text is never scanned again. With path
  // /w/app, "/w/app2:/w/app/x" keeps its first part, where "2" follows, and becomes
  // "/w/app2:<checkout>/x".
  for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
    const size_t end = at + path.size();
    if (end == text.size() || text[end] == '/' || text[end] == '=' || text[end] == ':') {
      text.replace(at, path.size(), word);
      at += word.size();
    } else {
      at = end;
    }
  }
  return text;
}

}  // namespace

nlohmann::json Manifest::recorded_flags(const nlohmann::json& flags, const fs::path& checkout,
                                        const fs::path& build_dir) {
  // The longer path first: the build directory usually lies inside the
  // checkout, and must not be written <checkout>/build/<target>.
  std::vector<std::pair<std::string, std::string>> words = {{checkout.string(), "<checkout>"},
                                                            {build_dir.string(), "<build>"}};
  // With checkout /w and build directory /w/build/arm, "-I/w/build/arm/gen" is thus recorded as
  // "-I<build>/gen".
  if (words[0].first.size() < words[1].first.size()) std::swap(words[0], words[1]);
  nlohmann::json out = nlohmann::json::array();
  for (const auto& flag : flags) {
    std::string text = flag.get<std::string>();
    for (const auto& [path, word] : words) text = replace_path(text, path, word);
    out.push_back(text);
  }
  return out;
}

// Returns the first match, as a pointer into this manifest's own document: it must not outlive the
// Manifest.
const nlohmann::json* Manifest::entry(const std::string& deliverable) const {
  for (const auto& b : binaries())
    if (b.at(manifest_key::deliverable) == deliverable) return &b;
  return nullptr;
}

const nlohmann::json& Manifest::require(const std::string& deliverable) const {
  if (const nlohmann::json* e = entry(deliverable)) return *e;
  throw std::runtime_error(path_.string() + " lists no " + deliverable + ": run ./suite build");
}

}  // namespace suite
