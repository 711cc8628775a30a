/* The ELF symbol hash of the name "main", computed by the program's own local
   hash routine: a shift-and-add loop that folds its top four bits back in. */
#include <stdio.h>

static unsigned int elf_hash(const char *name)
{
    unsigned int h = 0;
    unsigned int g;

    while (*name != '\0') {
        h = (h << 4) + (unsigned char)*name++;
        g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

int main(void)
{
    printf("elf_hash(\"main\") is %x\n", elf_hash("main"));
    return 0;
}
