/* A loop that sums an initialised global array of ten ints, built optimised:
   the array stays in writable data, so the compiler must keep the loads and the loop. */
#include <stdio.h>

int a[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

int main(void)
{
    int i;
    int sum;

    i = 0;
    sum = 0;
    while (i <= 9)
        sum += a[i++];
    printf("Sum is %d\n", sum);
    return 0;
}
