/*
 * Turns a JSON description into a recipe and a recipe into a real path on disk. A symlink's recipe
 * owns the recipe of what it points to, so parsing, making and the owner query all recurse along
 * that chain. An owner is either set on the file itself or left for the caller to show, and
 * owner_to_show decides which for both sides. Failures are thrown as exceptions.
 */
#include "fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "json_keys.h"
#include "shown_owner.h"

namespace suite {
namespace {

// Reads errno, so call it straight after the failing call, before anything else can change it.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw std::runtime_error("cannot make fixture: " + what + " " + path.string() + ": " + std::strerror(errno));
}

void make_file(const FixtureRecipe& recipe, const std::filesystem::path& path) {
  // O_EXCL makes the open fail if the name exists, so an older file is never reused.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("open", path);
  bool ok = true;
  if (recipe.sparse) {
    // Sets the length without writing data; the file reads as zeros.
    ok = ::ftruncate(fd, static_cast<off_t>(recipe.size)) == 0;
  } else {
    std::string block(65536, 'x');
    // A size of 100000 takes a write of 65536 bytes and one of 34464; a short write just leaves
    // more for the next round.
    for (std::uint64_t left = recipe.size; ok && left > 0;) {
      ssize_t w = ::write(fd, block.data(), static_cast<size_t>(std::min<std::uint64_t>(left, block.size())));
      // Zero counts as failure too, or the loop could spin without progress.
      ok = w > 0;
      if (ok) left -= static_cast<std::uint64_t>(w);
    }
  }
  if (!ok) {
    // close may overwrite errno, which fail still has to report.
    int e = errno;
    ::close(fd);
    errno = e;
    fail(recipe.sparse ? "truncate" : "write", path);
  }
  // Some write errors are reported only at close.
  if (::close(fd) != 0) fail("close", path);
}

}  // namespace

FixtureRecipe parse_fixture(const nlohmann::json& j) {
  require_known_keys(j, {"kind", "size", "sparse", "uid", "to"}, "a fixture");
  FixtureRecipe recipe;
  const std::string kind = j.at("kind").get<std::string>();
  if (kind == "file") recipe.kind = FixtureRecipe::Kind::file;
  else if (kind == "directory") recipe.kind = FixtureRecipe::Kind::directory;
  else if (kind == "symlink") recipe.kind = FixtureRecipe::Kind::symlink;
  else if (kind == "missing") recipe.kind = FixtureRecipe::Kind::missing;
  else throw std::runtime_error("fixture: unknown kind '" + kind + "'");
  recipe.size = j.value("size", std::uint64_t{0});
  recipe.sparse = j.value("sparse", false);
  if (j.contains("uid")) recipe.uid = j.at("uid").get<std::uint32_t>();
  // A symlink without "to" throws from at(), so a symlink's target is never null afterwards.
  if (recipe.kind == FixtureRecipe::Kind::symlink)
    recipe.target = std::make_shared<FixtureRecipe>(parse_fixture(j.at("to")));
  else if (j.contains("to"))
    throw std::runtime_error("fixture: only a symlink points 'to' something");
  return recipe;
}

// Follows links to the end of the chain; a uid given on a symlink itself is ignored.
std::optional<std::uint32_t> owner_to_show(const FixtureRecipe& recipe) {
  if (recipe.target) return owner_to_show(*recipe.target);
  if (recipe.uid && owner_needs_showing(*recipe.uid)) return recipe.uid;
  return std::nullopt;
}

std::filesystem::path make_fixture(const FixtureRecipe& recipe, const std::filesystem::path& dir) {
  switch (recipe.kind) {
    // Only the name is returned; nothing is created.
    case FixtureRecipe::Kind::missing:
      return dir / "missing";
    case FixtureRecipe::Kind::symlink: {
      // Each target gets a subdirectory, so a link to a link becomes link and target/link without
      // a clash. dir should be absolute: a relative target would be resolved from the link's own
      // directory.
      std::filesystem::create_directory(dir / "target");
      auto target = make_fixture(*recipe.target, dir / "target");
      auto link = dir / "link";
      std::filesystem::create_symlink(target, link);
      return link;
    }
    case FixtureRecipe::Kind::directory:
    case FixtureRecipe::Kind::file:
      break;
  }
  auto path = dir / (recipe.kind == FixtureRecipe::Kind::file ? "file" : "directory");
  if (recipe.kind == FixtureRecipe::Kind::file) make_file(recipe, path);
  else if (::mkdir(path.c_str(), 0755) != 0) fail("mkdir", path);
  // A group of -1 leaves the group unchanged.
  if (recipe.uid && !owner_to_show(recipe) && ::chown(path.c_str(), *recipe.uid, static_cast<gid_t>(-1)) != 0) fail("chown", path);
  return path;
}

}  // namespace suite
