/*
 * Opens an ELF file through libelf and reduces it to plain values: facts about the program and its
 * symbols, raw section or segment bytes, and maps from word addresses to code addresses or
 * imported names. Every public reader makes its own ElfHandle, works through it and returns its
 * results by value, so no reader depends on an earlier call. In read_elf the order matters: the
 * header gives the machine and byte order that read_sections needs, and the section map must exist
 * before the symbol table is read. Failures that are checked surface as std::runtime_error, mostly
 * through ElfHandle::fail.
 */
#include "elf_file.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace suite {
namespace {

// A machine outside the list still gets a usable name instead of an error: e_machine 42 gives
// "machine 42".
std::string machine_name(GElf_Half m) {
  switch (m) {
    case EM_SPARC: return "SPARC";
    case EM_SPARC32PLUS: return "SPARC32PLUS";
    case EM_SPARCV9: return "SPARCV9";
    case EM_386: return "386";
    case EM_X86_64: return "X86_64";
    case EM_PPC: return "PPC";
    case EM_PPC64: return "PPC64";
    case EM_MIPS: return "MIPS";
    case EM_ARM: return "ARM";
    case EM_AARCH64: return "AARCH64";
    case EM_RISCV: return "RISCV";
    case EM_ALPHA: return "ALPHA";
    default: return "machine " + std::to_string(m);
  }
}

// Owns both the file descriptor and the libelf handle. Copying is deleted because two owners would
// each end the handle and close the descriptor.
class ElfHandle {
 public:
  explicit ElfHandle(const std::filesystem::path& path) : path_(path) {
    // libelf requires this call before its other functions are used; it agrees on the ELF version
    // with the library.
    if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf is out of date");
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path.string());
    elf_ = elf_begin(fd_, ELF_C_READ, nullptr);
    if (!elf_ || elf_kind(elf_) != ELF_K_ELF) {
      // A constructor that throws never gets its destructor run, so the descriptor and any handle
      // must be released here by hand.
      close();
      throw std::runtime_error(path.string() + " is not an ELF file");
    }
  }
  ~ElfHandle() { close(); }
  ElfHandle(const ElfHandle&) = delete;
  ElfHandle& operator=(const ElfHandle&) = delete;
  Elf* get() const { return elf_; }
  // elf_errmsg(-1) describes the most recent libelf error, so call this straight after the call
  // that failed, before another libelf call can replace the message.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path_.string() + ": " + what + ": " + elf_errmsg(-1));
  }

 private:
  // The handle goes first, since libelf may still use the descriptor until elf_end. Resetting both
  // members makes a second call do nothing.
  void close() {
    if (elf_) elf_end(elf_);
    if (fd_ >= 0) ::close(fd_);
    elf_ = nullptr;
    fd_ = -1;
  }
  std::filesystem::path path_;
  int fd_ = -1;
  Elf* elf_ = nullptr;
};

}  // namespace

namespace {

// Fills only format, machine, bits and byte order, and returns the header because callers also
// need fields that BinaryFacts is not given here, such as e_type and the raw e_machine.
GElf_Ehdr read_header(const ElfHandle& elf, BinaryFacts& facts) {
  GElf_Ehdr ehdr;
  if (!gelf_getehdr(elf.get(), &ehdr)) elf.fail("no ELF header");
  facts.format = "elf";
  facts.machine = machine_name(ehdr.e_machine);
  facts.bits = gelf_getclass(elf.get()) == ELFCLASS64 ? 64 : 32;
  facts.big_endian = ehdr.e_ident[EI_DATA] == ELFDATA2MSB;
  return ehdr;
}

// Whether the program asks for an interpreter (and which) or has a dynamic
// section: static and position-independent are read from them.
void read_program_headers(const ElfHandle& elf, const GElf_Ehdr& ehdr, BinaryFacts& facts) {
  bool has_interp = false, has_dynamic = false;
  size_t phnum = 0;
  // The count comes from libelf and not from e_phnum, which cannot hold very large counts; libelf
  // resolves that case.
  if (elf_getphdrnum(elf.get(), &phnum) != 0) elf.fail("no program headers");
  for (size_t i = 0; i < phnum; ++i) {
    GElf_Phdr ph;
    if (!gelf_getphdr(elf.get(), static_cast<int>(i), &ph)) elf.fail("bad program header");
    has_interp |= ph.p_type == PT_INTERP;
    if (ph.p_type == PT_INTERP) {
      size_t size = 0;
      const char* raw = elf_rawfile(elf.get(), &size);
      // The segment normally includes the string's closing NUL. strnlen leaves it out, and stops
      // at p_filesz if there is none.
      if (raw && ph.p_offset + ph.p_filesz <= size)
        facts.interpreter.assign(raw + ph.p_offset, strnlen(raw + ph.p_offset, ph.p_filesz));
    }
    has_dynamic |= ph.p_type == PT_DYNAMIC;
  }
  // Both tests are needed: a shared library with a dynamic section but no interpreter is neither
  // static nor, by the next line, position-independent executable. An ET_EXEC file with an
  // interpreter is also false for both.
  facts.is_static = !has_interp && !has_dynamic;
  facts.pie = ehdr.e_type == ET_DYN && has_interp;
}

// The section names by index, the code sections' spans and, on 64-bit
// PowerPC ELFv1, the function descriptors of .opd: there a function's symbol
// is its descriptor, whose first doubleword is the address of its code.
struct SectionMap {
  // An address range [start, end): the end is the first address after the section.
  struct Span {
    uint64_t start, end;
    std::string name;
  };
  // Indexed by ELF section number, so a symbol's st_shndx can be looked up directly.
  std::vector<std::string> names;
  std::vector<Span> code;
  // Set only for a 64-bit PowerPC file with an .opd section that has bytes; otherwise
  // code_of_descriptor returns nothing for any address.
  std::optional<Span> opd;
  std::string opd_bytes;
  bool big_endian = false;

  // Returns the code address stored at a descriptor, or nothing unless all eight bytes lie within
  // .opd. With .opd at 0x1000 and 24 bytes long, 0x1010 is accepted (16 + 8 = 24) and 0x1018 is
  // not (24 + 8 = 32). The test against the start comes first because the unsigned subtraction
  // would otherwise wrap.
  std::optional<uint64_t> code_of_descriptor(uint64_t descriptor) const {
    if (!opd || descriptor < opd->start || descriptor - opd->start + 8 > opd_bytes.size()) return std::nullopt;
    uint64_t v = 0;
    for (unsigned i = 0; i < 8; ++i) {
      auto byte = static_cast<unsigned char>(opd_bytes[descriptor - opd->start + i]);
      // The first byte is the highest in a big-endian file (shifted by 56) and the lowest in a
      // little-endian one (shifted by 0), whatever the host's own order.
      v |= static_cast<uint64_t>(byte) << (8 * (big_endian ? 7 - i : i));
    }
    return v;
  }
};

SectionMap read_sections(const ElfHandle& elf, const GElf_Ehdr& ehdr, bool big_endian) {
  SectionMap map;
  map.big_endian = big_endian;
  size_t shstrndx = 0;
  if (elf_getshdrstrndx(elf.get(), &shstrndx) != 0) elf.fail("no section name table");
  size_t shnum = 0;
  if (elf_getshdrnum(elf.get(), &shnum) != 0) elf.fail("no section count");
  // Sized before the loop because names are stored by section number. elf_nextscn starts after the
  // reserved section 0, whose name therefore stays empty.
  map.names.resize(shnum);
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn));) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) elf.fail("bad section header");
    const char* name = elf_strptr(elf.get(), shstrndx, sh.sh_name);
    map.names[elf_ndxscn(scn)] = name ? name : "";
    // Sections that are not loaded keep their name in the map, as symbols may refer to them, but
    // add no code span.
    if (!(sh.sh_flags & SHF_ALLOC)) continue;
    if (sh.sh_flags & SHF_EXECINSTR) map.code.push_back({sh.sh_addr, sh.sh_addr + sh.sh_size, map.names[elf_ndxscn(scn)]});
    if (ehdr.e_machine == EM_PPC64 && map.names[elf_ndxscn(scn)] == ".opd" && sh.sh_type != SHT_NOBITS) {
      map.opd = SectionMap::Span{sh.sh_addr, sh.sh_addr + sh.sh_size, ".opd"};
      // Raw data is in the file's byte order, which is what code_of_descriptor expects; converted
      // data would be swapped twice.
      for (Elf_Data* d = elf_rawdata(scn, nullptr); d; d = elf_rawdata(scn, d))
        if (d->d_buf) map.opd_bytes.append(static_cast<const char*>(d->d_buf), d->d_size);
    }
  }
  return map;
}

// The libraries a dynamic section names as needed.
void read_needed(const ElfHandle& elf, Elf_Scn* scn, const GElf_Shdr& sh, BinaryFacts& facts) {
  Elf_Data* data = elf_getdata(scn, nullptr);
  // The max avoids dividing by zero when the entry size is 0. The count may then exceed the real
  // entries, but gelf_getdyn returns null past the end of the data and those rounds add nothing.
  for (size_t i = 0; data && i < sh.sh_size / std::max<GElf_Xword>(sh.sh_entsize, 1); ++i) {
    GElf_Dyn dyn;
    if (gelf_getdyn(data, static_cast<int>(i), &dyn) && dyn.d_tag == DT_NEEDED)
      facts.needed.emplace_back(elf_strptr(elf.get(), sh.sh_link, dyn.d_un.d_val));
  }
}

// Undefined dynamic symbols are what the loader must find in the
// libraries: the functions (and data) the program imports; the defined ones
// what it exports.
void read_dynamic_symbols(const ElfHandle& elf, Elf_Scn* scn, const GElf_Shdr& sh, BinaryFacts& facts) {
  Elf_Data* data = elf_getdata(scn, nullptr);
  // An entry size of 0 gives a count of 0, so such a table is passed over without a division by
  // zero.
  size_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
  // Entry 0 of a symbol table is the reserved null symbol, so reading starts at 1.
  for (size_t i = 1; data && i < count; ++i) {
    GElf_Sym sym;
    if (!gelf_getsym(data, static_cast<int>(i), &sym)) elf.fail("bad dynamic symbol");
    const char* name = elf_strptr(elf.get(), sh.sh_link, sym.st_name);
    if (!name || !*name) continue;
    (sym.st_shndx == SHN_UNDEF ? facts.imports : facts.exports).emplace_back(name);
  }
}

// The defined functions and objects of the symbol table.
void read_symbol_table(const ElfHandle& elf, Elf_Scn* scn, const GElf_Shdr& sh, const SectionMap& sections,
                       BinaryFacts& facts) {
  Elf_Data* data = elf_getdata(scn, nullptr);
  size_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
  // Starting at 0 is harmless here: the null symbol is undefined and the section test below drops
  // it.
  for (size_t i = 0; data && i < count; ++i) {
    GElf_Sym sym;
    if (!gelf_getsym(data, static_cast<int>(i), &sym)) elf.fail("bad symbol");
    int type = GELF_ST_TYPE(sym.st_info);
    // Reserved section numbers, such as those of absolute and common symbols, name no real
    // section, so these symbols have no place to report.
    if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= SHN_LORESERVE) continue;
    if (type != STT_FUNC && type != STT_OBJECT) continue;
    const char* name = elf_strptr(elf.get(), sh.sh_link, sym.st_name);
    if (!name || !*name) continue;
    BinarySymbol s;
    s.name = name;
    int bind = GELF_ST_BIND(sym.st_info);
    // Local symbols, and any other binding that is neither global nor weak, count as internal.
    s.linkage = bind == STB_GLOBAL ? "external" : bind == STB_WEAK ? "weak" : "internal";
    s.kind = type == STT_FUNC ? "function" : "object";
    s.size = sym.st_size;
    s.section = sym.st_shndx < sections.names.size() ? sections.names[sym.st_shndx] : "";
    s.address = sym.st_value;
    // A function named by its descriptor is where its code is.
    if (type == STT_FUNC && s.section == ".opd")
      if (auto code = sections.code_of_descriptor(sym.st_value)) {
        // With a descriptor at 0x20010 that holds 0x10000500, the symbol's address becomes
        // 0x10000500 and its section changes from .opd to the code section around it, such as
        // .text. If no code section contains the address, the section stays .opd.
        s.address = *code;
        for (const auto& c : sections.code)
          if (*code >= c.start && *code < c.end) s.section = c.name;
      }
    facts.defined.push_back(std::move(s));
  }
}

// Sorting first is required, since std::unique removes only neighbouring duplicates.
template <typename T>
void sort_unique(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

BinaryFacts read_elf_header(const std::filesystem::path& path) {
  ElfHandle elf(path);
  BinaryFacts facts;
  read_header(elf, facts);
  return facts;
}

BinaryFacts read_elf(const std::filesystem::path& path) {
  ElfHandle elf(path);
  BinaryFacts facts;
  GElf_Ehdr ehdr = read_header(elf, facts);
  read_program_headers(elf, ehdr, facts);
  // Read in full before the loop below, because a symbol can refer to any section, including one
  // that comes later in the file.
  const SectionMap sections = read_sections(elf, ehdr, facts.big_endian);
  bool has_symtab = false;
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn));) {
    GElf_Shdr sh;
    gelf_getshdr(scn, &sh);
    if (sh.sh_type == SHT_DYNAMIC) read_needed(elf, scn, sh, facts);
    if (sh.sh_type == SHT_DYNSYM) read_dynamic_symbols(elf, scn, sh, facts);
    if (sh.sh_type != SHT_SYMTAB) continue;
    has_symtab = true;
    read_symbol_table(elf, scn, sh, sections, facts);
  }
  // Only a full symbol table counts: a file with just dynamic symbols is reported as stripped.
  facts.stripped = !has_symtab;
  sort_unique(facts.imports);
  sort_unique(facts.exports);
  // Sorted by name but not made unique, because separate source files may each define a local
  // function of the same name. The order among equal names is not fixed.
  std::sort(facts.defined.begin(), facts.defined.end(),
            [](const BinarySymbol& a, const BinarySymbol& b) { return a.name < b.name; });
  return facts;
}

std::map<std::string, std::string> read_loaded_sections(const std::filesystem::path& path) {
  ElfHandle elf(path);
  size_t shstrndx = 0;
  if (elf_getshdrstrndx(elf.get(), &shstrndx) != 0) elf.fail("no section name table");
  std::map<std::string, std::string> out;
  for (Elf_Scn* scn = elf_nextscn(elf.get(), nullptr); scn; scn = elf_nextscn(elf.get(), scn)) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) elf.fail("bad section header");
    // SHT_NOBITS sections such as .bss take up memory but have no bytes in the file.
    if (!(sh.sh_flags & SHF_ALLOC) || sh.sh_type == SHT_NOBITS) continue;
    const char* name = elf_strptr(elf.get(), shstrndx, sh.sh_name);
    std::string bytes;
    // The raw file bytes: no conversion for the host's byte order.
    for (Elf_Data* data = elf_rawdata(scn, nullptr); data; data = elf_rawdata(scn, data))
      if (data->d_buf) bytes.append(static_cast<const char*>(data->d_buf), data->d_size);
    // The address is written in decimal: .text at 0x1000 has the key ".text@4096". It keeps apart
    // sections that share a name but not an address.
    out[std::string(name ? name : "") + "@" + std::to_string(sh.sh_addr)] = std::move(bytes);
  }
  return out;
}

std::string read_load_image(const std::filesystem::path& path) {
  ElfHandle elf(path);
  GElf_Ehdr ehdr;
  if (!gelf_getehdr(elf.get(), &ehdr)) elf.fail("no ELF header");
  std::string out;
  // Widens every value to eight bytes, so neighbouring fields cannot run together and make
  // different headers look alike. The bytes are in the host's order, so compare only images made
  // on hosts of the same byte order.
  auto put = [&](uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(ehdr.e_ident[EI_CLASS]), put(ehdr.e_ident[EI_DATA]), put(ehdr.e_type), put(ehdr.e_machine),
      put(ehdr.e_flags), put(ehdr.e_entry);
  size_t count = 0;
  if (elf_getphdrnum(elf.get(), &count) != 0) elf.fail("no program header count");
  size_t file_size = 0;
  const char* file = elf_rawfile(elf.get(), &file_size);
  if (!file) elf.fail("cannot read the file's bytes");
  for (size_t i = 0; i < count; ++i) {
    GElf_Phdr ph;
    if (!gelf_getphdr(elf.get(), static_cast<int>(i), &ph)) elf.fail("bad program header");
    // The file offset is not recorded, so a segment stored at another place in the file can still
    // match. p_filesz goes in ahead of the bytes and marks how many of them belong to this
    // segment.
    put(ph.p_type), put(ph.p_flags), put(ph.p_vaddr), put(ph.p_memsz), put(ph.p_filesz), put(ph.p_align);
    if (ph.p_type != PT_LOAD) continue;
    // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids a sum
    // that could overflow. In a file of 1000 bytes, offset 900 with size 200 fails because only
    // 100 bytes remain.
    if (ph.p_offset > file_size || ph.p_filesz > file_size - ph.p_offset)
      throw std::runtime_error(path.string() + ": a loadable segment lies past the end of the file");
    std::string bytes(file + ph.p_offset, ph.p_filesz);
    // A segment that maps the ELF header maps where the section headers
    // lie too (e_shoff, e_shnum, e_shstrndx), which nothing that runs reads
    // and a strip changes: those fields are left out.
    const bool wide = ehdr.e_ident[EI_CLASS] == ELFCLASS64;
    // Each pair is a file offset and a length, and the offsets differ by class because addresses
    // in the header are 8 or 4 bytes wide. A 64-bit segment from offset 0 with 0x1000 bytes has
    // 0x28 to 0x2f and 0x3c to 0x3f set to zero. The bytes are overwritten, not removed, so the
    // length stays p_filesz; a range not wholly inside the segment is left alone.
    for (auto [at, size] : wide ? std::vector<std::pair<size_t, size_t>>{{0x28, 8}, {0x3c, 4}}
                                : std::vector<std::pair<size_t, size_t>>{{0x20, 4}, {0x30, 4}})
      if (ph.p_offset <= at && at + size <= ph.p_offset + ph.p_filesz) bytes.replace(at - ph.p_offset, size, size, '\0');
    out += bytes;
  }
  return out;
}

namespace {

// The relocation types that put an address in a word: relative to the load
// address (the addend, or the word itself where the file keeps addends in
// place), absolute (a symbol's value plus the addend) and a symbol's value
// alone (a GOT entry).
struct AddressRelocations {
  // Lists, because one machine name can need several types, or none, for a kind.
  std::vector<unsigned> relative, absolute, symbol;
};

// Returns nothing for a machine without an entry; read_code_pointers then keeps only what its scan
// for fixed addresses found.
std::optional<AddressRelocations> address_relocations(GElf_Half machine) {
  switch (machine) {
    case EM_X86_64: return AddressRelocations{{R_X86_64_RELATIVE}, {R_X86_64_64}, {R_X86_64_GLOB_DAT}};
    case EM_386: return AddressRelocations{{R_386_RELATIVE}, {R_386_32}, {R_386_GLOB_DAT}};
    case EM_ARM: return AddressRelocations{{R_ARM_RELATIVE}, {R_ARM_ABS32}, {R_ARM_GLOB_DAT}};
    case EM_AARCH64: return AddressRelocations{{R_AARCH64_RELATIVE}, {R_AARCH64_ABS64}, {R_AARCH64_GLOB_DAT}};
    // The 32-bit and 64-bit SPARC machines share one set of relocation numbers, so both absolute
    // word sizes are listed for all three.
    case EM_SPARC:
    case EM_SPARC32PLUS:
    case EM_SPARCV9: return AddressRelocations{{R_SPARC_RELATIVE}, {R_SPARC_32, R_SPARC_64}, {R_SPARC_GLOB_DAT}};
    case EM_PPC: return AddressRelocations{{R_PPC_RELATIVE}, {R_PPC_ADDR32}, {R_PPC_GLOB_DAT}};
    case EM_PPC64: return AddressRelocations{{R_PPC64_RELATIVE}, {R_PPC64_ADDR64}, {R_PPC64_GLOB_DAT}};
    // RISC-V has no separate type for GOT entries; they use the absolute types, so the last list
    // is empty.
    case EM_RISCV: return AddressRelocations{{R_RISCV_RELATIVE}, {R_RISCV_32, R_RISCV_64}, {}};
    case EM_ALPHA: return AddressRelocations{{R_ALPHA_RELATIVE}, {R_ALPHA_REFQUAD}, {R_ALPHA_GLOB_DAT}};
    default: return std::nullopt;
  }
}

// The loaded sections' bytes as the file holds them, by start address, for
// reading words.
class LoadedImage {
 public:
  LoadedImage(bool big_endian, unsigned word) : big_endian_(big_endian), word_(word) {}
  void add(uint64_t address, std::string bytes) { sections_[address] = std::move(bytes); }
  // Finds the last section that starts at or below the address, then requires the whole word to
  // lie inside it. With 0x20 bytes at 0x1000 and a word of 8, 0x1018 is read and 0x101c gives
  // nothing. A word that runs from one section into the next is never joined.
  std::optional<uint64_t> word_at(uint64_t address) const {
    auto it = sections_.upper_bound(address);
    // No section starts at or below the address, so stepping back would leave the map.
    if (it == sections_.begin()) return std::nullopt;
    --it;
    if (address + word_ > it->first + it->second.size()) return std::nullopt;
    uint64_t v = 0;
    for (unsigned i = 0; i < word_; ++i) {
      auto byte = static_cast<unsigned char>(it->second[address - it->first + i]);
      v |= static_cast<uint64_t>(byte) << (8 * (big_endian_ ? word_ - 1 - i : i));
    }
    return v;
  }

 private:
  bool big_endian_;
  unsigned word_;
  std::map<uint64_t, std::string> sections_;
};

}  // namespace

// Works in two passes: the first gathers all code ranges and loaded bytes, the second applies
// relocations, which may refer to any section whatever its place in the file.
std::map<uint64_t, uint64_t> read_code_pointers(const std::filesystem::path& path) {
  ElfHandle elf(path);
  BinaryFacts facts;
  const GElf_Ehdr ehdr = read_header(elf, facts);
  const unsigned word = facts.bits / 8;
  LoadedImage image(facts.big_endian, word);
  std::vector<std::pair<uint64_t, uint64_t>> code;  // executable sections: [start, end)
  std::vector<std::pair<uint64_t, uint64_t>> data;  // the other loaded sections with bytes in the file
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn));) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) elf.fail("bad section header");
    if (!(sh.sh_flags & SHF_ALLOC)) continue;
    // Recorded before the SHT_NOBITS test, so an executable section without bytes in the file
    // still counts as code.
    if (sh.sh_flags & SHF_EXECINSTR) code.push_back({sh.sh_addr, sh.sh_addr + sh.sh_size});
    if (sh.sh_type == SHT_NOBITS) continue;
    std::string bytes;
    for (Elf_Data* d = elf_rawdata(scn, nullptr); d; d = elf_rawdata(scn, d))
      if (d->d_buf) bytes.append(static_cast<const char*>(d->d_buf), d->d_size);
    // The size must be taken before the next line moves the bytes away. Executable sections are
    // not scanned for pointers, but they do go into the image, so a relocated word inside them can
    // be read.
    if (!(sh.sh_flags & SHF_EXECINSTR)) data.push_back({sh.sh_addr, sh.sh_addr + bytes.size()});
    image.add(sh.sh_addr, std::move(bytes));
  }
  auto in_code = [&](uint64_t a) {
    return std::any_of(code.begin(), code.end(), [a](const auto& r) { return a >= r.first && a < r.second; });
  };
  // The scan below begins at the first aligned word: with a word of 8, a section at 0x1004 is read
  // from 0x1008. Relocations come afterwards, and their value replaces a scanned one at the same
  // address.
  std::map<uint64_t, uint64_t> out;
  // A program loaded at its fixed address holds its code's addresses as
  // they are.
  if (ehdr.e_type == ET_EXEC)
    for (const auto& [start, end] : data)
      for (uint64_t a = (start + word - 1) / word * word; a + word <= end; a += word)
        if (auto v = image.word_at(a); v && in_code(*v)) out[a] = *v;
  const auto types = address_relocations(ehdr.e_machine);
  if (!types) return out;
  auto is = [](const std::vector<unsigned>& list, unsigned t) { return std::find(list.begin(), list.end(), t) != list.end(); };
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn));) {
    GElf_Shdr sh;
    gelf_getshdr(scn, &sh);
    // Relocation sections that are not loaded are left over from linking and not applied by the
    // loader. The entry size test protects the division in the loop below.
    if (!(sh.sh_flags & SHF_ALLOC) || (sh.sh_type != SHT_RELA && sh.sh_type != SHT_REL) || sh.sh_entsize == 0) continue;
    Elf_Data* relocations = elf_getdata(scn, nullptr);
    Elf_Scn* symbols = elf_getscn(elf.get(), sh.sh_link);
    Elf_Data* symbol_data = symbols ? elf_getdata(symbols, nullptr) : nullptr;
    for (size_t i = 0; relocations && i < sh.sh_size / sh.sh_entsize; ++i) {
      uint64_t offset = 0, info = 0;
      // Optional, so that an explicit addend of 0 is told apart from having none, which means the
      // word itself must be read.
      std::optional<int64_t> addend;  // in the entry (RELA), else in the word itself
      if (sh.sh_type == SHT_RELA) {
        GElf_Rela r;
        if (!gelf_getrela(relocations, static_cast<int>(i), &r)) elf.fail("bad relocation");
        offset = r.r_offset, info = r.r_info, addend = r.r_addend;
      } else {
        GElf_Rel r;
        if (!gelf_getrel(relocations, static_cast<int>(i), &r)) elf.fail("bad relocation");
        offset = r.r_offset, info = r.r_info;
      }
      const unsigned type = static_cast<unsigned>(GELF_R_TYPE(info));
      const bool relative = is(types->relative, type), symbol_only = is(types->symbol, type);
      if (!relative && !symbol_only && !is(types->absolute, type)) continue;
      uint64_t value = 0;
      if (symbol_only) {
        // The symbol's value is the whole result for these types, so neither an addend nor the
        // word's present content is used.
        value = 0;
      } else if (addend) {
        // A negative addend wraps when made unsigned and wraps back in the sum: a symbol at 0x1010
        // with addend -16 gives 0x1000.
        value = static_cast<uint64_t>(*addend);
      } else if (auto w = image.word_at(offset)) {
        value = *w;
      } else {
        // The word's bytes are not in the file, so its addend is unknown and the entry is passed
        // over.
        continue;
      }
      if (!relative) {
        GElf_Sym sym;
        if (!symbol_data || !gelf_getsym(symbol_data, static_cast<int>(GELF_R_SYM(info)), &sym) ||
            sym.st_shndx == SHN_UNDEF)
          continue;  // another file's symbol: no address of this file's code
        // For an absolute type without an addend in the entry, a word holding 4 and a symbol at
        // 0x8000 give 0x8004.
        value += sym.st_value;
      }
      // Relocated words that point at data end here; only addresses inside an executable section
      // are kept.
      if (in_code(value)) out[offset] = value;
    }
  }
  return out;
}

// Unlike read_code_pointers, this does not look at the relocation type, so it needs no table of
// machines: an undefined, named symbol is enough. If two entries name the same slot, the later one
// wins.
std::map<uint64_t, std::string> read_import_slots(const std::filesystem::path& path) {
  ElfHandle elf(path);
  std::map<uint64_t, std::string> out;
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn));) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) elf.fail("bad section header");
    if (!(sh.sh_flags & SHF_ALLOC) || (sh.sh_type != SHT_RELA && sh.sh_type != SHT_REL) || sh.sh_entsize == 0) continue;
    Elf_Data* relocations = elf_getdata(scn, nullptr);
    Elf_Scn* symbols = elf_getscn(elf.get(), sh.sh_link);
    GElf_Shdr symbols_header;
    // The header is filled whenever symbol_data is not null, and the loop below runs only in that
    // case, so sh_link is set where it is used.
    Elf_Data* symbol_data = symbols && gelf_getshdr(symbols, &symbols_header) ? elf_getdata(symbols, nullptr) : nullptr;
    for (size_t i = 0; relocations && symbol_data && i < sh.sh_size / sh.sh_entsize; ++i) {
      uint64_t offset = 0, info = 0;
      if (sh.sh_type == SHT_RELA) {
        GElf_Rela r;
        if (!gelf_getrela(relocations, static_cast<int>(i), &r)) elf.fail("bad relocation");
        offset = r.r_offset, info = r.r_info;
      } else {
        GElf_Rel r;
        if (!gelf_getrel(relocations, static_cast<int>(i), &r)) elf.fail("bad relocation");
        offset = r.r_offset, info = r.r_info;
      }
      GElf_Sym sym;
      // Symbol 0 means that the relocation names no symbol, as with relative ones. It is tested
      // apart because the null symbol is itself undefined and would pass the last test.
      if (GELF_R_SYM(info) == 0 || !gelf_getsym(symbol_data, static_cast<int>(GELF_R_SYM(info)), &sym) ||
          sym.st_shndx != SHN_UNDEF)
        continue;
      // Names are reached in two steps: the relocation section links to its symbol table, and that
      // table's header links to its strings.
      const char* name = elf_strptr(elf.get(), symbols_header.sh_link, sym.st_name);
      if (name && *name) out[offset] = std::string(name).substr(0, std::string(name).find('@'));
    }
  }
  return out;
}

}  // namespace suite
