/*
 * Turns a user's variant file into a UserVariant: the targets it builds for, a compiler path for
 * each and the parsed variant itself. The steps of read_user_variant run in a fixed order, since
 * targets_of settles the target list that commands_of then checks the commands against, and find
 * turns each command into a path. The helpers throw plain messages, and the one outer catch puts
 * the file's path in front.
 */
#include "user_variant.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "json_keys.h"
#include "path_search.h"

namespace suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kUserKeys[] = {"command", "targets"};

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

// Why `name` cannot be a user's variant, or "".
std::string name_clash(const std::string& name, const SuiteConfig& config) {
  // regex_match has to cover the whole name, so gcc_11 passes while gcc-11 and 11gcc are refused.
  if (!std::regex_match(name, std::regex("[a-z][a-z0-9_]*")))
    return "the variant's name is the file's name, '" + name +
           "': it must be lower-case letters, digits and _, starting with a letter (it becomes test/<target>/" +
           name + "/)";
  if (name == "primary") return "'primary' names the primary builds: name the file otherwise";
  if (config.variants.contains(name))
    return "the tree already has a variant named '" + name + "' (test/variants/" + name + ".json): name the file otherwise";
  // A variant's directory and a deliverable without a program suffix would share one path under
  // the target's stage directory, so their names must differ.
  if (config.deliverables.contains(name))
    return "'" + name + "' is a deliverable, staged at test/<target>/" + name + ": name the file otherwise";
  return "";
}

// The targets the file names, in the suite's order.
std::vector<std::string> targets_of(const json& value, const SuiteConfig& config) {
  std::vector<std::string> wanted;
  const bool all = value.is_string() && value.get<std::string>() == "all";
  if (!all) {
    if (!value.is_array() || value.empty() || !std::all_of(value.begin(), value.end(), [](const json& t) { return t.is_string(); }))
      throw std::runtime_error("'targets' must be a list of target names, or \"all\"");
    wanted = value.get<std::vector<std::string>>();
  }
  for (const auto& t : wanted) config.target(t);  // an unknown name is refused with the known ones
  std::vector<std::string> out;
  // Walking the suite's targets rather than wanted gives the suite's order and lets a name listed
  // twice come out once.
  for (const auto& t : config.targets) {
    if (!all && std::ranges::find(wanted, t.target) == wanted.end()) continue;
    if (t.variants.empty()) {
      // "all" passes over a target that can't take part; for a target named outright it is an
      // error, so the user learns it won't be built.
      if (all) continue;
      throw std::runtime_error("target " + t.target + " has no build variants (its declaration's SUITE_VARIANTS is none)");
    }
    if (!t.missing.empty()) {
      if (all) continue;
      throw std::runtime_error("target " + t.target + " cannot be built here: " + t.missing);
    }
    out.push_back(t.target);
  }
  // Only "all" can get here empty: a list has at least one known name, which was either added or
  // refused above.
  if (out.empty()) throw std::runtime_error("'targets': \"all\" found no target here that has build variants");
  return out;
}

// Each target's compiler command as the file gives it, before it is found.
std::map<std::string, std::string> commands_of(const json& value, const std::string& kind,
                                               const std::vector<std::string>& targets, const SuiteConfig& config) {
  std::map<std::string, std::string> out;
  if (value.is_string()) {
    const std::string command = value.get<std::string>();
    if (command.empty()) throw std::runtime_error("'command' is empty");
    const bool per_triple = command.find("{triple}") != std::string::npos;
    // One gcc driver is fine for a single target; clang is exempt, since one clang driver can
    // compile for many targets.
    if (kind == "gcc" && !per_triple && targets.size() > 1)
      throw std::runtime_error("'command' " + command + " is one gcc driver for " + std::to_string(targets.size()) +
                               " targets, but a gcc driver compiles for one: write {triple} in it "
                               "(\"{triple}-gcc-11\") or give one per target ({\"aarch64\": \"...\"})");
    // With the triple aarch64-linux-gnu, "{triple}-gcc-11" becomes "aarch64-linux-gnu-gcc-11"; a
    // command without the placeholder is the same for each target.
    for (const auto& t : targets)
      out[t] = std::regex_replace(command, std::regex(R"(\{triple\})"), config.target(t).triple);
    return out;
  }
  if (!value.is_object()) throw std::runtime_error("'command' must be a compiler (a name or a path) or an object of one per target");
  for (const auto& [t, command] : value.items()) {
    if (std::ranges::find(targets, t) == targets.end())
      throw std::runtime_error("'command' gives a compiler for " + t + ", which 'targets' does not name (" +
                               joined(targets) + ")");
    if (!command.is_string() || command.get<std::string>().empty())
      throw std::runtime_error("'command." + t + "' must be a compiler: a name or a path");
    out[t] = command.get<std::string>();
  }
  // The loop above refuses extra targets and this one missing ones, so the keys of out equal
  // targets exactly.
  for (const auto& t : targets)
    if (!out.contains(t)) throw std::runtime_error("'command' gives no compiler for " + t);
  return out;
}

}  // namespace

std::string find_program(const std::string& command) {
  const auto found = find_in_path(command);
  // An absolute path still names the same file after a change of working directory; "" stands for
  // both not found and not executable.
  return found && executable_file(*found) ? fs::absolute(*found).string() : "";
}

UserVariant read_user_variant(const fs::path& file, const SuiteConfig& config, const ProgramFinder& find) {
  UserVariant user;
  user.file = file;
  try {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot be read");
    json declaration;
    try {
      declaration = json::parse(in);
    } catch (const json::parse_error& e) {
      throw std::runtime_error(std::string("is not JSON: ") + e.what());
    }
    if (!declaration.is_object()) throw std::runtime_error("must hold one object, a variant's declaration");
    const std::string name = file.stem().string();
    if (auto why = name_clash(name, config); !why.empty()) throw std::runtime_error(why);

    // config.variant_keys covers what a variant declaration may have; command and targets are
    // added for the user's file.
    std::vector<std::string> known = config.variant_keys;
    known.insert(known.end(), std::begin(kUserKeys), std::end(kUserKeys));
    require_known_keys(declaration, known, "a variant file");
    if (declaration.value("strip", false))
      throw std::runtime_error("'strip' makes a variant of the primary binary itself, with no compiler of its own");
    // The first test takes the raw value, so a note that isn't a string gets this message; the
    // second, reading it as a string, would throw a type error instead.
    if (!declaration.value("note", json("")).is_string() || declaration.value("note", "").empty())
      throw std::runtime_error("'note' must say what sets the variant apart (which compiler, which version)");
    if (!declaration.contains("command")) throw std::runtime_error("'command' must name the compiler");
    if (!declaration.contains("targets")) throw std::runtime_error("'targets' must name the targets, or be \"all\"");
    const std::string kind = declaration.value("compiler", std::string("gcc"));
    if (kind != "gcc" && kind != "clang")
      throw std::runtime_error("'compiler' is the kind of driver, \"gcc\" or \"clang\", not '" + kind + "'");

    user.targets = targets_of(declaration.at("targets"), config);
    for (const auto& [target, command] : commands_of(declaration.at("command"), kind, user.targets, config)) {
      const std::string path = find(command);
      if (path.empty())
        throw std::runtime_error("the compiler for " + target + ", " + command + ", is not found" +
                                 (command.find('/') == std::string::npos ? " on the PATH" : "") +
                                 " (or is not an executable file)");
      user.compilers[target] = path;
    }
    // Both keys were read above, so erasing them must stay after those reads; parse_variant then
    // gets only the keys of a variant declaration.
    for (const char* key : kUserKeys) declaration.erase(key);
    user.variant = parse_variant(json{{"name", name}, {"declaration", declaration}});
  } catch (const std::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
  return user;
}

}  // namespace suite
