/* A result passed back through a pointer argument across two levels of call:
   main -> passem -> addem, which stores the sum where the pointer points. */
#include <stdio.h>

void addem(int a, int b, int c, int *sum)
{
    *sum = a + b + c;
}

void passem(int a, int b, int c, int *sum)
{
    addem(a, b, c, sum);
}

int main(void)
{
    int result; /* its only value is the one addem stores through the pointer */

    passem(5, 10, 40, &result);
    printf("Fifty five is %d\n", result);
    return 0;
}
