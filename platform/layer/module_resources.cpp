/*
 * Finds entries in the program's resource file, which is parsed into one shared list. The first
 * lookup loads the bytes embedded between the two afx symbols, unless set_module_resources has
 * already supplied others; later lookups search the same list. find_module_resource turns type and
 * name into keys with resource_name, and FindResourceA passes its result on as a handle.
 */
#include "layer/module_resources.h"

#include "layer/api.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <vector>

extern "C" {
// Defined by programs that embed resources; weak so that others link too.
extern const unsigned char afx_module_resources[] __attribute__((weak));
extern const unsigned char afx_module_resources_end[] __attribute__((weak));
}

namespace layer {

// The service's resource types are the reader's numbered types.
static_assert(RT_ICON_ID == res::kIconType && RT_DIALOG_ID == res::kDialogType &&
              RT_GROUP_ICON_ID == res::kIconGroupType && RT_VERSION_ID == res::kVersionType);

namespace {

struct Resources {
  bool loaded = false;
  std::uint64_t generation = 0;
  std::vector<res::ResEntry> entries;
};

Resources& resources() {
  static Resources r;
  return r;
}

void load(std::span<const std::uint8_t> bytes) {
  Resources& r = resources();
  // Set before parsing, so a malformed file is reported once and not parsed again at the next
  // lookup; entries then stays empty.
  r.loaded = true;
  r.entries.clear();
  if (bytes.empty()) return;
  try {
    r.entries = res::parse_res_file(bytes);
  } catch (const res::ResourceError& e) {
    std::cerr << "the program's resources are malformed and are ignored: " << e.what() << "\n";
  }
}

const std::vector<res::ResEntry>& entries() {
  Resources& r = resources();
  if (!r.loaded) {
    std::span<const std::uint8_t> bytes;
    // An undefined weak symbol has a null address, so this test keeps a program without resources
    // from reading anything; bytes then stays empty.
    if (afx_module_resources && afx_module_resources_end && static_cast<const unsigned char*>(afx_module_resources_end) >
                                                                        static_cast<const unsigned char*>(afx_module_resources)) {
      bytes = std::span<const std::uint8_t>(afx_module_resources,
                                            static_cast<std::size_t>(afx_module_resources_end - afx_module_resources));
    }
    load(bytes);
  }
  return r.entries;
}

}  // namespace

HMODULE main_module() { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000)); }

void set_module_resources(std::span<const std::uint8_t> bytes) {
  // Counted up even if the new bytes turn out malformed, since the old entries are gone either way
  // and icons made from them must go too.
  ++resources().generation;
  load(bytes);
}

std::uint64_t module_resources_generation() { return resources().generation; }

res::NameOrId resource_name(LPCSTR name) {
  // MAKEINTRESOURCE puts a 16-bit number in the pointer itself, so this must be tested before name
  // is read as a string.
  if (IS_INTRESOURCE(name)) return res::res_id(static_cast<std::uint16_t>(reinterpret_cast<UINT_PTR>(name)));
  std::string s = name;
  // A lone "#" is too short to hold a number and stays an ordinary name.
  if (s.size() > 1 && s[0] == '#') {
    // "#128" names the ordinal 128.
    return res::res_id(static_cast<std::uint16_t>(std::stoul(s.substr(1))));
  }
  // Names are compared without regard to case; the compiler stores them in
  // upper case.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return res::NameOrId{false, 0, s};
}

const res::ResEntry* find_module_resource(HMODULE module, LPCSTR name, LPCSTR type) {
  if (module != nullptr && module != main_module()) return nullptr;
  if (!name || !type) return nullptr;
  try {
    return res::find_resource(entries(), resource_name(type), resource_name(name));
  } catch (const std::exception&) {
    return nullptr;  // "#junk" as a name
  }
}

}  // namespace layer

using namespace layer;

HMODULE GetModuleHandleA(LPCSTR lpModuleName) { return lpModuleName ? nullptr : main_module(); }

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  // The handle is the entry's address: entries live as long as the module.
  return reinterpret_cast<HRSRC>(const_cast<res::ResEntry*>(find_module_resource(hModule, lpName, lpType)));
}
