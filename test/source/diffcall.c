/* A procedure that takes two integers by value and returns their difference,
   called once with constant operands: the plainest two-operand call and return. */
#include <stdio.h>

int proc1(int a, int b)
{
    return a - b;
}

int main(void)
{
    printf("%i\n", proc1(11, 4));
    return 0;
}
