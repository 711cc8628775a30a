/* A loop that sums an initialised global array of five signed 8-bit values:
   each element is loaded from writable data and widened with its sign. */
#include <stdio.h>

signed char gca[5] = {2, 4, 6, 8, 10};

int main(void)
{
    int i;
    int sum;

    sum = 0;
    i = 0;
    while (i < 5) {
        sum += gca[i];
        i++;
    }
    printf("Sum is %d\n", sum);
    return 0;
}
