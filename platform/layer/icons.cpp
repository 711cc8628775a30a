/*
 * Loads icons from the module's resources and hands out shared handles to them. LoadIconA looks
 * the name up among the icons it has already made; failing that, it finds the icon group, decodes
 * each image the group lists and stores the result in the table that icon() reads. Both go through
 * loaded(), which first drops whatever came from resources that have since been replaced.
 */
#include "layer/icons.h"

#include "layer/api.h"
#include "layer/handle_table.h"
#include "layer/module_resources.h"

#include <iostream>
#include <map>
#include <tuple>

namespace layer {

namespace {

struct Loaded {
  std::uint64_t resources_generation = 0;  // of the resources they were read from
  HandleTable<Icon> table{HandleKind::Icon};
  std::map<std::pair<HMODULE, res::NameOrId>, HICON> by_name;
};

// The loaded icons, forgotten (their handles with them) once the module's
// resources have been replaced since they were read.
Loaded& loaded() {
  static Loaded l;
  const std::uint64_t generation = module_resources_generation();
  if (l.resources_generation != generation) {
    // Pointers got from icon() earlier end here, since the old table owned the icons.
    l = Loaded{};
    l.resources_generation = generation;
  }
  return l;
}

}  // namespace

const Icon* icon(HICON h) { return loaded().table.get(h); }

}  // namespace layer

using namespace layer;

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  if (!hInstance || !lpIconName) return nullptr;  // the system's own icons are not provided
  Loaded& l = loaded();
  const auto key = std::make_pair(static_cast<HMODULE>(hInstance), resource_name(lpIconName));
  auto it = l.by_name.find(key);
  if (it != l.by_name.end()) return it->second;

  const res::ResEntry* group_entry = find_module_resource(hInstance, lpIconName, RT_GROUP_ICON);
  if (!group_entry) return nullptr;
  try {
    const auto group = res::parse_icon_group(group_entry->data);
    auto out = std::make_unique<Icon>();
    const res::IconGroupEntry* chosen = res::choose_icon(group, kStandardIconSize);
    for (const auto& e : group) {
      const res::ResEntry* image = find_module_resource(hInstance, MAKEINTRESOURCE(e.id), RT_ICON);
      // One bad image fails the whole load: the throw frees out before anything is stored, so a
      // later call tries again.
      if (!image) throw res::ResourceError("icon group lists image " + std::to_string(e.id) + ", which is missing");
      res::IconImage decoded = res::decode_icon_image(image->data);
      if (decoded.width != e.width || decoded.height != e.height) {
        throw res::ResourceError("icon image " + std::to_string(e.id) + " is not the size its group gives");
      }
      // The choice is recognised by address, so e must be a reference into group; a copy would
      // never match and image would stay unset.
      if (&e == chosen) out->image = decoded;
      out->all_sizes.push_back(std::move(decoded));
    }
    HICON h = static_cast<HICON>(l.table.add(std::move(out)));
    l.by_name.emplace(key, h);
    return h;
  } catch (const res::ResourceError& e) {
    std::cerr << "cannot load icon " << key.second.to_string() << ": " << e.what() << "\n";
    return nullptr;
  }
}
