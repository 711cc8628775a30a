/*
 * Checks a whole resource file by parsing it and running the parser that fits each entry's numeric
 * type, counting what was read. The parsed values are dropped, and an exception from a parser goes
 * straight to the caller, so a summary comes back only if nothing threw.
 */
#include "res/validate.h"

#include "res/dialog_template.h"
#include "res/icon_group.h"
#include "res/res_file.h"
#include "res/version_info.h"

namespace res {

ValidationSummary validate_resources(std::span<const std::uint8_t> bytes) {
  ValidationSummary s;
  const auto entries = parse_res_file(bytes);
  s.entries = entries.size();
  for (const auto& e : entries) {
    // Entries with a string type are included in the total but not interpreted.
    if (!e.type.is_id) continue;
    switch (e.type.id) {
      case kDialogType:
        parse_dialog_template(e.data);
        ++s.dialogs;
        break;
      case kIconType:
        decode_icon_image(e.data);
        ++s.icons;
        break;
      case kIconGroupType:
        for (const auto& g : parse_icon_group(e.data)) {
          // Searches the full list, so an image may come before or after its group in the file.
          if (!find_resource(entries, res_id(kIconType), res_id(g.id))) {
            throw ResourceError("icon group " + e.name.to_string() + " lists image " + std::to_string(g.id) +
                                ", which is missing");
          }
        }
        ++s.icon_groups;
        break;
      case kVersionType:
        parse_version_info(e.data);
        ++s.versions;
        break;
      default: break;  // types the reader does not interpret
    }
  }
  return s;
}

}  // namespace res
