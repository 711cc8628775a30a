// Where each function of a linked program comes from, by one rule, tried in
// this order (the origins are spelled once, in binary/truth_file.h):
//   "cxxruntime"  the C++ runtime by name: the function's mangled name puts
//                 it in the standard library's namespaces (std, and the
//                 library's own __gnu_cxx and __cxxabiv1), whichever object
//                 holds its code: the templates and inline functions of the
//                 standard headers that the compiler instantiates into the
//                 project's objects (std::vector<T>::_M_realloc_insert,
//                 std::__cxx11::basic_string::_M_replace), and libstdc++'s
//                 own functions;
//   "source"      else the project's own code defines it: the deliverable's
//                 objects and the project's own libraries it links (the
//                 dialog program's framework and layer);
//   "startfiles"  else one of the start files the target's compiler driver
//                 links around a program defines it (crt1.o, crti.o,
//                 crtbegin.o, ..., and mingw's crt2.o), as the driver
//                 itself names them (-print-file-name);
//   "compiler"    else the compiler's helper library defines it (libgcc.a
//                 and libgcc_eh.a, -print-libgcc-file-name);
//   "cxxruntime"  else the C++ runtime's archives define it (libstdc++.a and
//                 libsupc++.a as the driver names them: operator new,
//                 __cxa_throw, __gxx_personality_v0 where they are linked
//                 in);
//   "libc"        else: the C library and the platform runtime linked
//                 in (a static binary's whole C library, or a PLT stub).
// A part the compiler split off a function, or a copy it specialised
// (name.cold, name.part.N, name.isra.N, name.constprop.N, and chains of
// them such as name.constprop.0.isra.0.cold), has the origin of the
// function it came from.
//
// The C++ runtime is told by the mangled name, not by the debug
// information's declaring file: the release builds and the Windows build
// carry no DWARF, so the rule reads nothing but symbol tables, and the
// mangled name says which namespace a function is in wherever its code
// was instantiated. The mangled name and not the demangled one: a
// demangled function template leads with its result type
// ("std::__cxx11::basic_string<...> layer::fmt<int>(int)"), so only the
// mangled name's scope tells the namespace. The project declares nothing
// in namespace std; a specialisation of a standard template it wrote there
// would read as the runtime's, and the truth check, which asks the DWARF
// which file declares each function, would say so.
//
// The names each file defines are read from its symbol table with the
// target's objdump; a function with several names takes the first origin
// in that order that any of its names has.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace suite {

class OriginRule {
 public:
  // `own`: the names the project's own code linked into the program
  // defines; `driver`: the compiler driver that linked the program.
  OriginRule(std::set<std::string> own, const std::string& driver, const std::string& objdump);

  std::string origin(const std::vector<std::string>& names) const;

 private:
  std::set<std::string> own_, start_, compiler_, cxx_runtime_;
};

// The function a compiler-made part or copy of a function came from
// ("main" for "main.cold", "f" for "f.constprop.0.isra.0"); the name
// itself when it is no such part.
std::string clone_base(const std::string& name);

// Whether a mangled name lies in the C++ standard library's namespaces.
bool in_cxx_runtime_namespace(const std::string& name);

// A defined symbol of an object file or archive as `objdump -t` lists it.
struct DefinedSymbol {
  std::string name;
  bool global = false;    // external and not weak: the one definition a program may have
  bool function = false;
};

// The defined symbols of an object file or of every member of an archive,
// ELF or COFF, sections and assembler-local labels left out.
std::vector<DefinedSymbol> defined_symbols(const std::string& objdump, const std::filesystem::path& file);

// Their names, of several files.
std::set<std::string> defined_names(const std::string& objdump, const std::vector<std::filesystem::path>& files);

}  // namespace suite
