/* The symdigest sample's own source, unchanged, with its main renamed so that
   a native test can call the local elf_hash it defines. */
#define main symdigest_main
#include "../symdigest.c"
#undef main

unsigned int symdigest_elf_hash(const char *name)
{
    return elf_hash(name);
}
