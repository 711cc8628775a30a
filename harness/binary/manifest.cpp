#include "manifest.h"

#include <fstream>
#include <stdexcept>

namespace suite {

namespace fs = std::filesystem;

fs::path Manifest::path_in(const fs::path& stage_dir) { return stage_dir / "manifest.json"; }

std::optional<Manifest> Manifest::read(const fs::path& stage_dir) {
  fs::path path = path_in(stage_dir);
  std::ifstream in(path);
  if (!in) return std::nullopt;
  try {
    nlohmann::json document = nlohmann::json::parse(in);
    if (!document.contains("binaries") || !document.at("binaries").is_array())
      throw std::runtime_error("no list of binaries");
    for (const auto& b : document.at("binaries")) b.at("deliverable").get<std::string>();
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
    if (in && old == text) return;
  }
  fs::path temporary = path;
  temporary += ".tmp";
  std::ofstream out(temporary, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + temporary.string());
  fs::rename(temporary, path);
}

const nlohmann::json* Manifest::entry(const std::string& deliverable) const {
  for (const auto& b : binaries())
    if (b.at("deliverable") == deliverable) return &b;
  return nullptr;
}

const nlohmann::json& Manifest::require(const std::string& deliverable) const {
  if (const nlohmann::json* e = entry(deliverable)) return *e;
  throw std::runtime_error(path_.string() + " lists no " + deliverable + ": run ./suite build");
}

}  // namespace suite
