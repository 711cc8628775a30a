#include "origin.h"

#include <gtest/gtest.h>

#include "truth_file.h"

namespace suite {
namespace {

// The rule on names of the dialog program's kinds, with the host's C++
// driver's start files, helper library and C++ runtime archives; `own` as
// the project's objects and libraries would define them (the standard
// library's templates they instantiate included).
TEST(OriginRule, NamesEachFunctionsOrigin) {
  const std::set<std::string> own = {
      "main", "main.cold", "_ZN4CWnd6AttachEP6HWND__", "_ZN5layer7fmt_intB5cxx11Ex",
      "_ZZN5layer12_GLOBAL__N_17ObjectsC4EvENKUliNS_9GdiObjectEE_clEiS2_.constprop.0",
      "_ZN5layer3fmtIiEENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEET_",
      "_ZNSt6vectorIiSaIiEE17_M_realloc_insertIJRKiEEEvN9__gnu_cxx17__normal_iteratorIPiS1_EEDpOT_",
      "_ZNKSt14default_deleteIN5layer9GdiObjectEEclEPS1_.part.0"};
  const OriginRule rule(own, TRUTH_FIXTURE_DRIVER, "objdump");
  struct Row {
    std::vector<std::string> names;
    const char* origin;
  };
  const Row rows[] = {
      {{"main"}, origin::source},
      {{"main.cold"}, origin::source},
      // A split part the objects do not name: its function's origin.
      {{"_ZN4CWnd6AttachEP6HWND__.part.0.cold"}, origin::source},
      {{"_ZN5layer7fmt_intB5cxx11Ex.constprop.0.isra.0"}, origin::source},
      // A lambda of the project's function, and a project template whose
      // demangled name leads with its result, std::string.
      {{"_ZZN5layer12_GLOBAL__N_17ObjectsC4EvENKUliNS_9GdiObjectEE_clEiS2_.constprop.0.cold"}, origin::source},
      {{"_ZN5layer3fmtIiEENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEET_"}, origin::source},
      // Standard library code instantiated into the project's objects.
      {{"_ZNSt6vectorIiSaIiEE17_M_realloc_insertIJRKiEEEvN9__gnu_cxx17__normal_iteratorIPiS1_EEDpOT_"},
       origin::cxxruntime},
      {{"_ZNKSt14default_deleteIN5layer9GdiObjectEEclEPS1_.part.0"}, origin::cxxruntime},
      {{"_ZStplIcSt11char_traitsIcESaIcEENSt7__cxx1112basic_stringIT_T0_T1_EEPKS5_OS8_"}, origin::cxxruntime},
      {{"_ZNSaIcED2Ev"}, origin::cxxruntime},
      {{"_ZN9__gnu_cxx17__normal_iteratorIPiSt6vectorIiSaIiEEEppEv"}, origin::cxxruntime},
      {{"_ZThn16_NSt13basic_fstreamIcSt11char_traitsIcEED1Ev"}, origin::cxxruntime},
      {{"_ZN10__cxxabiv117__class_type_infoD2Ev"}, origin::cxxruntime},
      // Named by libsupc++.a alone.
      {{"__cxa_throw"}, origin::cxxruntime},
      {{"_start"}, origin::startfiles},
      {{"__udivti3"}, origin::compiler},
      {{"printf", "_IO_printf"}, origin::libc},
      {{"printf.cold"}, origin::libc},
  };
  for (const Row& row : rows) EXPECT_EQ(rule.origin(row.names), row.origin) << row.names.front();
}

}  // namespace
}  // namespace suite
