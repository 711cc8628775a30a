/* A procedure that takes two integers by value and returns their sum, called
   twice with constant operands: each call made just before its result is printed. */
#include <stdio.h>

int proc1(int a, int b)
{
    return a + b;
}

int main(void)
{
    printf("%i\n", proc1(3, 4));
    printf("%i\n", proc1(5, 6));
    return 0;
}
