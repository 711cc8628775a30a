/* One call with a long argument list in which int and double constants alternate:
   each target's calling convention must place four integers and four doubles in order. */
#include <stdio.h>

int main(void)
{
    printf("Many parameters: %d, %.1f, %d, %.1f, %d, %.1f, %d, %.1f\n",
           1, 1.1, 2, 2.2, 3, 3.3, 4, 4.4);
    return 0;
}
