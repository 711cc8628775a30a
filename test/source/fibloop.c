/* An iterative Fibonacci: an early return for small indexes, a counter from 2
   and two accumulators rotated through a temporary on every pass of the loop. */
#include <stdio.h>

int fib(int n)
{
    int i;
    int cur;
    int prev;
    int temp;

    if (n <= 1)
        return n;
    cur = 1;
    prev = 1;
    for (i = 2; i < n; i++) {
        temp = cur;
        cur = cur + prev;
        prev = temp;
    }
    return cur;
}

int main(void)
{
    /* Zero stands for the number when standard input holds no integer:
       scanf then stores nothing. */
    int number = 0;
    int result;

    printf("Input number: ");
    scanf("%d", &number);
    result = fib(number);
    printf("fibonacci(%d) = %d\n", number, result);
    return 0;
}
