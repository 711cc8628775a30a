/* Four independent tests of the argument count: three unsigned 32-bit
   comparisons, two with thresholds above INT_MAX, and a signed test of -count. */
#include <stdio.h>

int main(int argc, char *argv[])
{
    unsigned int count;

    if ((unsigned int)argc > 3999999999u)
        printf("Population exceeds %u\n", 4000000000u);
    if ((unsigned int)argc < 0xF0000000u)
        printf("The mask is %x\n", 0xF0000000u);
    count = argc;
    if (count > 1)
        printf("Arguments supplied\n");
    if (-argc < -2)
        printf("Three or more arguments\n");
    return 0;
}
