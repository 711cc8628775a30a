/* Two separate external functions that call each other: c1 sums c2 over every
   index below its limit in a counting loop, c2 hands odd indexes back to c1. */
#include <stdio.h>

int c2(int a);

int c1(int n)
{
    int sum;
    int i;

    sum = 0;
    for (i = 0; i < n; i++)
        sum += c2(i);
    return sum;
}

int c2(int a)
{
    if (a & 1)
        return c1(a);
    return a;
}

int main(int argc, char *argv[])
{
    printf("Result is %d\n", c1(argc));
    return 0;
}
