// Where each function of a linked program comes from, by one rule:
//   "source"      the sample's own objects define it;
//   "startfiles"  else one of the start files the target's compiler driver
//                 links around a program defines it (crt1.o, crti.o,
//                 crtbegin.o, ..., and mingw's crt2.o), as the driver
//                 itself names them (-print-file-name);
//   "compiler"    else the compiler's helper library defines it (libgcc.a
//                 and libgcc_eh.a, -print-libgcc-file-name);
//   "libc"        else: the C library and the platform runtime linked
//                 in (a static binary's whole C library, or a PLT stub).
// The names each file defines are read from its symbol table with the
// target's objdump; a function with several names takes the first origin
// in that order that any of its names has.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace suite {

class OriginRule {
 public:
  // `own`: the names the sample's objects define; `driver`: the compiler
  // driver that linked the program.
  OriginRule(std::set<std::string> own, const std::string& driver, const std::string& objdump);

  std::string origin(const std::vector<std::string>& names) const;

 private:
  std::set<std::string> own_, start_, compiler_;
};

// The defined names that `objdump -t` lists for an object file or archive.
std::set<std::string> defined_names(const std::string& objdump, const std::string& file);

}  // namespace suite
