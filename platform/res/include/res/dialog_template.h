// The extended dialog template: version 1, signature 0xFFFF, then the
// dialog's fields, its font when the style has kStyleSetFont, and its
// controls, each control aligned to four bytes.
#ifndef RES_DIALOG_TEMPLATE_H
#define RES_DIALOG_TEMPLATE_H

#include "res/byte_reader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace res {

// The style bit that says the template carries a font.
inline constexpr std::uint32_t kStyleSetFont = 0x40;

struct DialogItem {
  std::uint32_t help_id = 0;
  std::uint32_t ex_style = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t id = 0;
  NameOrId window_class;
  NameOrId title;
  std::vector<std::uint8_t> creation_data;
};

struct DialogTemplate {
  std::uint32_t help_id = 0;
  std::uint32_t ex_style = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu;          // id 0: none
  NameOrId window_class;  // id 0: the dialog class
  std::string caption;
  bool has_font = false;
  std::uint16_t point_size = 0;
  std::uint16_t weight = 0;
  bool italic = false;
  std::uint8_t charset = 0;
  std::string typeface;
  std::vector<DialogItem> items;
};

// Throws ResourceError for anything but a well-formed extended template.
DialogTemplate parse_dialog_template(std::span<const std::uint8_t> bytes);

}  // namespace res

#endif
