/* A function whose second parameter counts only when the first is not negative:
   one signed comparison with zero chooses between the base and the base plus the addend. */
#include <stdio.h>

int cparam(int base, int addend)
{
    if (base < 0)
        addend = 0;
    return base + addend;
}

int main(int argc, char *argv[])
{
    printf("Result is %d\n", cparam(argc - 3, 2));
    return 0;
}
