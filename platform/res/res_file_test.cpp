/*
 * Builds resource files in memory and checks what the reader makes of them. One well-formed file
 * is read back field by field and then searched, and a table of damaged files must each be refused
 * with a matching message. Apart from the first two damaged cases, the files open with the empty
 * marker entry, and the other entries follow it.
 */
#include "res/res_file.h"

#include "res/test_bytes.h"

#include <gtest/gtest.h>

using res::test::Bytes;
using res::test::res_entry;
using res::test::res_marker;

TEST(ResFile, ReadsEntriesWithOrdinalAndStringNames) {
  Bytes file = res_marker();
  Bytes data;
  data.u8(1).u8(2).u8(3);  // odd size: padded after
  file.append(res_entry(5, 102, 0x0409, data));
  // A string-named entry: type "MYTYPE", name #7.
  Bytes named;
  named.wstr("MYTYPE").u16(0xFFFF).u16(7).pad4();
  Bytes header;
  // The header size counts its own two size fields, the padded names and the 16 bytes of fixed
  // fields after them: 8 + 20 + 16 = 44.
  header.u32(2).u32(static_cast<std::uint32_t>(8 + named.size() + 16)).append(named);
  header.u32(0).u16(0).u16(0x0C09).u32(0).u32(0).u8(0xAA).u8(0xBB).pad4();
  file.append(header);

  const auto entries = res::parse_res_file(file.span());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, res::res_id(5));
  EXPECT_EQ(entries[0].name, res::res_id(102));
  EXPECT_EQ(entries[0].language, 0x0409);
  EXPECT_EQ(entries[0].data.size(), 3u);
  EXPECT_EQ(entries[0].data[2], 3);
  EXPECT_FALSE(entries[1].type.is_id);
  EXPECT_EQ(entries[1].type.name, "MYTYPE");
  EXPECT_EQ(entries[1].language, 0x0C09);
  ASSERT_EQ(entries[1].data.size(), 2u);
  EXPECT_EQ(entries[1].data[1], 0xBB);

  // Compared by address, since the search points into the list. Without a language the 0x0409
  // entry is found; asking for 0x0C09 with the same type and name gives null.
  EXPECT_EQ(res::find_resource(entries, res::res_id(5), res::res_id(102)), &entries[0]);
  EXPECT_EQ(res::find_resource(entries, res::res_id(5), res::res_id(102), 0x0C09), nullptr);
  EXPECT_EQ(res::find_resource(entries, res::res_id(5), res::res_id(103)), nullptr);
}

TEST(ResFile, RefusesMalformedFiles) {
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  Bytes data;
  data.u32(7);
  std::vector<Case> cases;
  cases.push_back({"empty", Bytes{}, "too short"});
  cases.push_back({"no marker", res_entry(5, 1, 0, data), "empty marker"});
  {
    Bytes f = res_marker();
    f.append(res_entry(5, 1, 0, data));
    // Four data bytes need no padding, so the byte removed is data and not filler.
    f.vec().pop_back();  // the entry's data loses its last byte
    cases.push_back({"data cut short", f, "runs past the end"});
  }
  {
    Bytes f = res_marker();
    f.u32(0).u32(0x7FFFFFF0);
    cases.push_back({"huge header", f, "runs past the end"});
  }
  {
    Bytes f = res_marker();
    // All 36 announced bytes are present, so only the mismatch can be refused: sizes, type, name
    // and fixed fields take 8 + 4 + 4 + 16 = 32.
    f.u32(0).u32(36).u16(0xFFFF).u16(5).u16(0xFFFF).u16(1).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0);
    cases.push_back({"header longer than its fields", f, "fields end at 32"});
  }
  for (auto& c : cases) {
    try {
      res::parse_res_file(c.file.span());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const res::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}
