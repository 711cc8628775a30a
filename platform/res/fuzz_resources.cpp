// libFuzzer target for the resource reader: the input is read as a whole
// resource file, and also handed to each part reader directly, so that the
// part readers meet unstructured bytes too. Malformed input must end in a
// ResourceError; a crash, a sanitizer report or any other exception is a bug.
#include "res/dialog_template.h"
#include "res/icon_group.h"
#include "res/validate.h"
#include "res/version_info.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    res::validate_resources(bytes);
  } catch (const res::ResourceError&) {
  }
  try {
    res::parse_dialog_template(bytes);
  } catch (const res::ResourceError&) {
  }
  try {
    res::parse_icon_group(bytes);
  } catch (const res::ResourceError&) {
  }
  try {
    res::decode_icon_image(bytes);
  } catch (const res::ResourceError&) {
  }
  try {
    res::parse_version_info(bytes);
  } catch (const res::ResourceError&) {
  }
  return 0;
}
