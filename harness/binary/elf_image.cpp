/*
 * Reads an ELF file in two independent ways. read_elf_image walks it with libelf in one pass over
 * the program headers, for the load base and the interpreter, and one over the sections, for
 * symbols and loaded bytes; it copies everything out before closing the file, so the result holds
 * no libelf pointers. FrameTable instead parses the text that readelf prints and answers which
 * function range covers an address.
 */
#include "elf_image.h"

#include "read_cache.h"
#include "subprocess.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <re2/re2.h>
#include <sstream>
#include <stdexcept>

namespace suite {
namespace {

// On success the caller owns both the handle and `fd`, and must end the handle before closing the
// descriptor. On failure both are released here. elf_version has to be called before any other
// libelf function.
Elf* open_elf(const std::filesystem::path& path, int& fd) {
  if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf is out of date");
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  if (!elf || elf_kind(elf) != ELF_K_ELF) {
    if (elf) elf_end(elf);
    ::close(fd);
    throw std::runtime_error(path.string() + " is not an ELF file");
  }
  return elf;
}

}  // namespace

const ImageSection* ElfImage::section_at(uint64_t address) const {
  for (const auto& s : sections)
    if (s.holds(address)) return &s;
  return nullptr;
}

ElfImage read_elf_image(const std::filesystem::path& path) {
  int fd = -1;
  Elf* elf = open_elf(path, fd);
  ElfImage image;
  // The libelf message is copied first, before elf_end and close, so that the clean-up cannot
  // disturb it. It always throws, so the code after a failed check never runs.
  auto fail = [&](const std::string& what) {
    std::string why = elf_errmsg(-1);
    elf_end(elf);
    ::close(fd);
    throw std::runtime_error(path.string() + ": " + what + ": " + why);
  };
  GElf_Ehdr ehdr;
  if (!gelf_getehdr(elf, &ehdr)) fail("no ELF header");
  image.big_endian = ehdr.e_ident[EI_DATA] == ELFDATA2MSB;
  image.entry = ehdr.e_entry;
  image.bits = gelf_getclass(elf) == ELFCLASS64 ? 64 : 32;
  size_t phnum = 0;
  if (elf_getphdrnum(elf, &phnum) != 0) fail("no program headers");
  bool interp = false;
  uint64_t base = std::numeric_limits<uint64_t>::max();
  for (size_t i = 0; i < phnum; ++i) {
    GElf_Phdr ph;
    if (!gelf_getphdr(elf, static_cast<int>(i), &ph)) fail("bad program header");
    interp |= ph.p_type == PT_INTERP;
    if (ph.p_type == PT_LOAD) {
      // Rounds the segment's address down to its alignment, a power of two: 0x401e10 with
      // alignment 0x1000 gives 0x401000. Alignments 0 and 1 mean none, and with 0 the mask would
      // clear the whole address.
      uint64_t a = ph.p_align > 1 ? ph.p_vaddr & ~(ph.p_align - 1) : ph.p_vaddr;
      if (a < base) base = a;
    }
  }
  // Shared libraries are ET_DYN as well, so the type alone does not tell a program.
  image.pie = ehdr.e_type == ET_DYN && interp;
  // The maximum is still there when no PT_LOAD was seen, as in an object file; the base is then 0.
  image.image_base = base == std::numeric_limits<uint64_t>::max() ? 0 : base;
  size_t shstrndx = 0;
  if (elf_getshdrstrndx(elf, &shstrndx) != 0) fail("no section name table");
  for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf, scn));) {
    GElf_Shdr sh;
    if (!gelf_getshdr(scn, &sh)) fail("bad section header");
    if (sh.sh_type == SHT_SYMTAB) {
      Elf_Data* data = elf_getdata(scn, nullptr);
      size_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
      // Entry 0 of a symbol table is the reserved null symbol. Undefined symbols are skipped
      // because they have no address here, and emplace keeps the first value when a name occurs
      // twice, as local names may.
      for (size_t i = 1; data && i < count; ++i) {
        GElf_Sym sym;
        if (!gelf_getsym(data, static_cast<int>(i), &sym) || sym.st_shndx == SHN_UNDEF) continue;
        const char* name = elf_strptr(elf, sh.sh_link, sym.st_name);
        if (name && *name) image.symbols.emplace(name, sym.st_value);
      }
      continue;
    }
    if (!(sh.sh_flags & SHF_ALLOC) || sh.sh_type == SHT_NOBITS) continue;
    ImageSection s;
    const char* name = elf_strptr(elf, shstrndx, sh.sh_name);
    s.name = name ? name : "";
    s.address = sh.sh_addr;
    s.executable = sh.sh_flags & SHF_EXECINSTR;
    s.writable = sh.sh_flags & SHF_WRITE;
    // elf_rawdata hands out the bytes untranslated, where elf_getdata could convert them to the
    // host's byte order. A section may come in several pieces, which are joined in order.
    for (Elf_Data* data = elf_rawdata(scn, nullptr); data; data = elf_rawdata(scn, data))
      if (data->d_buf) s.bytes.append(static_cast<const char*>(data->d_buf), data->d_size);
    image.sections.push_back(std::move(s));
  }
  elf_end(elf);
  ::close(fd);
  return image;
}

FrameTable::FrameTable(const std::string& readelf, const std::filesystem::path& path) {
  // "00000018 0000000000000014 0000001c FDE cie=00000000 pc=0000000000001020..0000000000001026"
  static const RE2 fde(R"(\bFDE cie=[0-9a-f]+ pc=([0-9a-f]+)\.\.([0-9a-f]+))");
  std::istringstream in(file_tool_output({readelf, "--wide", "--debug-dump=frames", path.string()}, path));
  std::string start, end;
  for (std::string line; std::getline(in, line);)
    if (RE2::PartialMatch(line, fde, &start, &end)) ranges_[std::stoull(start, nullptr, 16)] = std::stoull(end, nullptr, 16);
}

// upper_bound finds the first range starting after `address`, so the one before it is the only
// candidate. With 0x1020..0x1026 recorded, 0x1025 is covered, but 0x1026 is not, since the end is
// exclusive.
std::optional<FrameRange> FrameTable::covering(uint64_t address) const {
  auto it = ranges_.upper_bound(address);
  if (it == ranges_.begin()) return std::nullopt;
  --it;
  if (address >= it->second) return std::nullopt;
  return FrameRange{it->first, it->second};
}

}  // namespace suite
