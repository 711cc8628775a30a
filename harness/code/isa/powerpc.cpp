#include "families.h"

namespace suite {

Isa make_powerpc() {
  Isa isa;
  isa.name = "powerpc";
  isa.little_endian = false;
  isa.call = re(R"(^(bl|bla|bctrl|blrl)\b)");
  isa.ret = re(R"(^blr$)");
  isa.indirect_jump = re(R"(^bctr$)");
  isa.conditional_branch = re(R"(^(b(eq|ne|lt|le|gt|ge|so|ns|un|nu|dnz|dz)[-+]?|bc|bdnzf|bdnzt) )");
  isa.jump = re(R"(^b [0-9a-f]+ <)");
  isa.compare = re(R"(^f?cmp\w* )");
  isa.signed_condition = re(R"(^cmp[wd]?i? )");
  isa.negate = re(R"(^neg\.? )");
  isa.sign_extend_byte = re(R"(^extsb\.? )");
  isa.stores = re(R"(^st\w* )");
  isa.powerpc = PowerPcQuirks{
      .indexed_memory = re(R"(^(?:l[bhwd]\w*x|st[bhwd]\w*x|lf[sd]u?x|stf[sd]u?x) \w+,(r\d+),r\d+$)")};
  isa.all_operands_read = re(R"(^(st\w*|f?cmp\w*|b\w*|mtctr|mtlr|tw\w*)\b)");
  isa.no_data_access = re(R"(^(dcb\w*|nop)\b)");
  // r1 is the stack, r31 the frame of unoptimised code, r30 the GOT pointer of PIC.
  isa.non_data_base = re(R"(\b(r1|r30|r31)\b)");
  isa.stack_or_code_base = re(R"(^r1$)");
  isa.pic_base = re(R"(^bcl 20,)");
  isa.absolute_pairs = {
      {.high = re(R"(^lis (r\d+),(-?\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^addi (r\d+),(r\d+),(-?\d+)$)"), .low_dest = 1, .low_src = 2, .low_value = 3,
       .combine = Combine::add},
      {.high = re(R"(^lis (r\d+),(-?\d+)$)"), .high_dest = 1, .high_value = 2, .shift = 16,
       .low = re(R"(^ori (r\d+),(r\d+),(\d+)$)"), .low_dest = 1, .low_src = 2, .low_value = 3,
       .combine = Combine::add}};
  isa.masks = {{.pattern = re(R"(^rlwinm\.? r\d+,r\d+,\d+,(\d+),(\d+)$)"), .form = MaskForm::rotate_mask},
               {.pattern = re(R"(^clrlwi\.? r\d+,r\d+,(\d+)$)"), .form = MaskForm::clear_left},
               {.pattern = re(R"(^andi\. r\d+,r\d+,(\d+)$)"), .form = MaskForm::immediate}};
  // The 32-bit PowerPC Linux ABI returns every record in memory.
  isa.record.convention = RecordConvention::hidden_pointer;
  isa.record.hidden = re(R"(\br3\b)");
  isa.record.value_arg = re(R"(\br4\b)");
  return isa;
}

// 64-bit PowerPC, ELFv1 (big-endian): the 32-bit family's instructions
// with doubleword loads and stores, 64-bit rotates for masks, and the TOC
// in r2 through which the code reaches its data, the GOT and other
// functions' descriptors.
Isa make_powerpc64() {
  Isa isa = make_powerpc();
  isa.name = "powerpc64";
  isa.traceback_tables = true;
  isa.powerpc->doubleword_constants = true;
  isa.powerpc->call_register_move = re(R"(^mtctr (r\d+)$)");
  // A conditional return (beqlr cr7) returns as blr does.
  isa.ret = re(R"(^blr$|^b(eq|ne|lt|le|gt|ge|so|ns)lr[-+]?( cr\d)?$)");
  isa.sign_extend_byte = re(R"(^extsb\.? )");
  isa.all_operands_read = re(R"(^(st\w*|f?cmp\w*|b\w*|mtctr|mtlr|tw\w*|td\w*)\b)");
  // r1 is the stack, r31 the frame of unoptimised code, r2 the TOC.
  isa.non_data_base = re(R"(\b(r1|r2|r31)\b)");
  isa.stack_or_code_base = re(R"(^r[12]$)");
  // Addresses are formed from the TOC pointer (r2), which the ABI keeps
  // pointing into the program's own image wherever it is loaded: a TOC
  // entry loaded, or the TOC plus a high part (-mcmodel=medium).
  isa.pic_base = re(R"(^addis r\d+,r2,-?\d+$|^ld r\d+,-?\d+\(r2\)$|^bcl 20,)");
  // rldicl with no rotation (printed clrldi) keeps the low 64 - n bits;
  // rldic shifts left and keeps the bits below the cleared ones (an index
  // masked and scaled in one: rldic r3,r3,2,59 is (r3 & 7) << 2).
  // The 32-bit family's masks, with the 64-bit ones before the and-immediate.
  isa.masks.insert(isa.masks.end() - 1,
                   {{.pattern = re(R"(^clrldi\.? r\d+,r\d+,(\d+)$)"), .form = MaskForm::clear_left_64},
                    {.pattern = re(R"(^rldicl\.? r\d+,r\d+,0,(\d+)$)"), .form = MaskForm::clear_left_64},
                    {.pattern = re(R"(^rldic\.? r\d+,r\d+,(\d+),(\d+)$)"), .form = MaskForm::shift_clear_left_64}});
  // ELFv1 returns every record in memory, through a pointer in r3, as the
  // 32-bit ABI does (the record rule above).
  return isa;
}

// 64-bit PowerPC, ELFv2 (little-endian): the same instructions; a function
// sets up its TOC from its own address (addis r2,r12 at its global entry),
// and a record of up to 16 bytes comes back in r3 and r4.
Isa make_powerpc64le() {
  Isa isa = make_powerpc64();
  isa.name = "powerpc64le";
  isa.little_endian = true;
  isa.pic_base = re(R"(^addis r\d+,r(2|12),-?\d+$|^ld r\d+,-?\d+\(r2\)$|^bcl 20,)");
  isa.record = {};
  isa.record.convention = RecordConvention::registers;
  isa.record.value_arg = re(R"(\br3\b)");
  isa.record.next_arg = re(R"(\br4\b)");
  isa.record.result = re(R"(\br3\b)");
  return isa;
}

}  // namespace suite
