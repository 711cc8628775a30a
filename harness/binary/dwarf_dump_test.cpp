/*
 * Feeds short samples of llvm-dwarfdump's output to the two parsers and checks what comes back, so
 * no binary and no tool is needed. The first sample exercises nesting, references between entries
 * and an array's size; the second exercises how rows are cut, merged and filtered.
 */
#include "dwarf_dump.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// A unit with a record, an array field and a function, as llvm-dwarfdump
// --debug-info prints them.
const char* kDies = R"(
0x0000000b: DW_TAG_compile_unit
              DW_AT_name	("test/source/grid.c")

0x0000002a:   DW_TAG_base_type
                DW_AT_name	("int")
                DW_AT_byte_size	(0x04)

0x00000031:   DW_TAG_array_type
                DW_AT_type	(0x0000002a "int")

0x00000036:     DW_TAG_subrange_type
                  DW_AT_count	(0x03)

0x0000003c:     NULL

0x0000003d:   DW_TAG_structure_type
                DW_AT_name	("cell")
                DW_AT_byte_size	(0x10)

0x00000045:     DW_TAG_member
                  DW_AT_name	("row")
                  DW_AT_type	(0x00000031 "int[3]")
                  DW_AT_data_member_location	(0x04)

0x00000050:     NULL

0x00000051:   DW_TAG_subprogram
                DW_AT_name	("main")
                DW_AT_type	(0x0000002a "int")

0x00000060:   NULL
)";

TEST(DwarfDump, ReadsTheTreeOfEntriesWithTheirAttributes) {
  const DieTree tree = parse_dies(kDies);
  // An assertion, not an expectation, since front() on an empty vector is undefined.
  ASSERT_EQ(tree.units.size(), 1u);
  const Die& unit = *tree.units.front();
  EXPECT_EQ(unit.quoted("DW_AT_name"), "test/source/grid.c");
  // The int, the array, the record and main. The subrange and the member sit one level deeper and
  // must not be counted here.
  ASSERT_EQ(unit.children.size(), 4u) << "an entry's children end at its NULL";
  const Die& record = *unit.children[2];
  EXPECT_EQ(record.tag, "DW_TAG_structure_type");
  EXPECT_EQ(record.number("DW_AT_byte_size"), 16u);
  ASSERT_EQ(record.children.size(), 1u);
  const Die& field = *record.children.front();
  EXPECT_EQ(field.quoted("DW_AT_type"), "int[3]") << "the quoted text after the reference";
  EXPECT_EQ(field.number("DW_AT_data_member_location"), 4u);
  // The member refers to 0x31, the array, which has no byte size of its own: 3 elements of the
  // 4-byte int at 0x2a make 12.
  EXPECT_EQ(tree.type_size(tree.referenced(field)), 12u) << "an array's size is its count times its element's";
  EXPECT_EQ(unit.children[3]->quoted("DW_AT_name"), "main");
  // An attribute that is not there reads as 0, so a caller cannot tell it from a real 0 this way.
  EXPECT_EQ(unit.children[3]->number("DW_AT_low_pc"), 0u);
  // A unit has no DW_AT_type, so there is nothing to follow.
  EXPECT_EQ(tree.referenced(unit), nullptr);
}

// Two sequences of --debug-line: rows of another file and outside the
// ranges asked for are left out, neighbours of one line merged, and the end
// of a sequence ends its last row.
TEST(DwarfDump, ReadsTheLineRowsOfOneFileInsideTheRanges) {
  const char* lines = R"(
debug_line[0x00000000]
file_names[  1]:
           name: "grid.c"
file_names[  2]:
           name: "stdio.h"

Address            Line   Column File   ISA Discriminator OpIndex Flags
------------------ ------ ------ ------ --- ------------- ------- -------------
0x0000000000001000      3      0      1   0             0       0  is_stmt
0x0000000000001004      3      5      1   0             0       0
0x0000000000001008      4      0      1   0             0       0  is_stmt
0x000000000000100c      9      0      2   0             0       0
0x0000000000001010      5      0      1   0             0       0  is_stmt
0x0000000000001014      5      0      1   0             0       0  is_stmt end_sequence
0x0000000000002000      7      0      1   0             0       0  is_stmt
0x0000000000002008      7      0      1   0             0       0  is_stmt end_sequence
)";
  // The range stops short of 0x2000, which leaves out the whole second sequence.
  const auto rows = dump_line_rows(lines, "grid.c", {{0x1000, 0x1014}});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].start, 0x1000u);
  EXPECT_EQ(rows[0].end, 0x1008u);
  EXPECT_EQ(rows[0].line, 3);
  EXPECT_EQ(rows[1].start, 0x1008u);
  EXPECT_EQ(rows[1].end, 0x100cu);
  EXPECT_EQ(rows[2].start, 0x1010u);
  // The end_sequence row gives this address but no row of its own.
  EXPECT_EQ(rows[2].end, 0x1014u);
  EXPECT_EQ(rows[2].line, 5);
  // The range covers both sequences here, so only the file name can rule the rows out.
  EXPECT_TRUE(dump_line_rows(lines, "other.c", {{0x1000, 0x3000}}).empty());
}

}  // namespace
}  // namespace suite
