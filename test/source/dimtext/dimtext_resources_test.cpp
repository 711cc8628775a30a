// The compiled resources are exactly the program's: dialog template 102,
// icon group 128 with two 16-colour images, version information 1, each in
// its language, and nothing else.
#include "layer/consts.h"
#include "res/dialog_template.h"
#include "res/icon_group.h"
#include "res/res_file.h"
#include "res/version_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Reads and parses the compiled resource file afresh for each test. If the file cannot be opened
// the byte list is empty, which the parser refuses, so the test fails in the set-up.
class DimtextResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream f(DIMTEXT_RES, std::ios::binary);
    // Stream buffer iterators take the bytes as they are; formatted reading would skip those that
    // look like white space.
    bytes_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    entries_ = res::parse_res_file(bytes_);
  }
  // Throws when the resource is absent, so callers can use the result without a null check. The
  // reference points into entries_ and holds for the length of the test. The language is not
  // compared here; the first test covers it.
  const res::ResEntry& get(int type, int name) {
    const auto* e = res::find_resource(entries_, res::res_id(type), res::res_id(name));
    if (!e) throw std::runtime_error("missing resource " + std::to_string(type) + "/" + std::to_string(name));
    return *e;
  }
  std::vector<std::uint8_t> bytes_;
  std::vector<res::ResEntry> entries_;
};

TEST_F(DimtextResources, HoldsExactlyTheDialogTheIconsAndTheVersion) {
  std::vector<std::tuple<int, int, int>> got;
  for (const auto& e : entries_) got.emplace_back(e.type.id, e.name.id, e.language);
  // Kept in ascending order of type, name and language, because it is compared with a sorted list.
  // Comparing whole lists also catches an extra or repeated entry.
  const std::vector<std::tuple<int, int, int>> want = {
      {RT_ICON_ID, 1, 0x0C09}, {RT_ICON_ID, 2, 0x0C09}, {RT_DIALOG_ID, 102, 0x0409},
      {RT_GROUP_ICON_ID, 128, 0x0C09}, {RT_VERSION_ID, 1, 0x0409}};
  std::sort(got.begin(), got.end());  // the order in the file is the compiler's
  EXPECT_EQ(got, want);
}

TEST_F(DimtextResources, DialogTemplateFieldByField) {
  const auto t = res::parse_dialog_template(get(RT_DIALOG_ID, 102).data);
  EXPECT_EQ(t.help_id, 0u);
  EXPECT_EQ(t.ex_style, 0x00040000u);
  EXPECT_EQ(t.style, 0x90C800C0u);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  // Sizes in a dialog template are dialog units, which scale with the font, and not pixels.
  EXPECT_EQ(t.cx, 379);
  EXPECT_EQ(t.cy, 127);
  // Ordinal 0 here stands for no menu and, on the next line, for the standard dialog class.
  EXPECT_EQ(t.menu, res::res_id(0));
  EXPECT_EQ(t.window_class, res::res_id(0));
  EXPECT_EQ(t.caption, "Dimtext");
  EXPECT_TRUE(t.has_font);
  EXPECT_EQ(t.point_size, 8);
  EXPECT_EQ(t.weight, 0);
  EXPECT_FALSE(t.italic);
  EXPECT_EQ(t.charset, 1);
  EXPECT_EQ(t.typeface, "MS Sans Serif");
  EXPECT_TRUE(t.items.empty());
}

TEST_F(DimtextResources, IconGroupHasTwoOpaqueSixteenColourImages) {
  const auto group = res::parse_icon_group(get(RT_GROUP_ICON_ID, 128).data);
  ASSERT_EQ(group.size(), 2u);
  const struct {
    int id, size;
    std::size_t bytes;
  } want[] = {{1, 32, 744}, {2, 16, 296}};
  const std::uint32_t standard_palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                              0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(group[i].id, want[i].id);
    EXPECT_EQ(group[i].width, want[i].size);
    EXPECT_EQ(group[i].color_count, 16);
    EXPECT_EQ(group[i].bit_count, 4);
    EXPECT_EQ(group[i].bytes_in_res, want[i].bytes);
    // The group only describes its images; each one is a separate resource found by id, so the
    // size the group states is checked against the actual data.
    const auto& data = get(RT_ICON_ID, want[i].id).data;
    EXPECT_EQ(data.size(), want[i].bytes);
    const auto img = res::decode_icon_image(data);
    EXPECT_EQ(img.width, want[i].size);
    // An icon's bitmap header gives double the height, to cover both pixels and mask; the decoded
    // height must be that of the picture alone.
    EXPECT_EQ(img.height, want[i].size);
    EXPECT_TRUE(img.mask_all_clear);
    EXPECT_TRUE(std::equal(img.palette.begin(), img.palette.end(), std::begin(standard_palette)));
  }
}

TEST_F(DimtextResources, VersionInformation) {
  const auto v = res::parse_version_info(get(RT_VERSION_ID, 1).data);
  EXPECT_EQ(v.fixed.file_version_ms, 0x00010000u);
  EXPECT_EQ(v.fixed.file_version_ls, 0x00000001u);
  EXPECT_EQ(v.fixed.product_version_ms, 0x00010000u);
  EXPECT_EQ(v.fixed.product_version_ls, 0x00000001u);
  EXPECT_EQ(v.fixed.flags_mask, 0x3Fu);
  EXPECT_EQ(v.fixed.flags, 0u);
  EXPECT_EQ(v.fixed.os, 4u);
  EXPECT_EQ(v.fixed.file_type, 1u);
  EXPECT_EQ(v.fixed.file_subtype, 0u);
  EXPECT_EQ(v.fixed.date_ms, 0u);
  EXPECT_EQ(v.fixed.date_ls, 0u);
  // Order matters in this comparison, and the two empty values are strings that must be present.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"CompanyName", ""},
      {"FileDescription", "dimtext MFC Application"},
      {"FileVersion", "1, 0, 0, 1"},
      {"InternalName", "dimtext"},
      {"LegalTrademarks", ""},
      {"OriginalFilename", "dimtext.EXE"},
      {"ProductName", "dimtext Application"},
      {"ProductVersion", "1, 0, 0, 1"}};
  // The table's key is the language and code page in hexadecimal, the same pair as the translation
  // on the next line, so the two have to change together.
  EXPECT_EQ(v.strings("040904B0"), strings);
  EXPECT_EQ(v.translations(), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x0409, 0x04B0}}));
}

}  // namespace
