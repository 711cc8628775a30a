/* A loop whose test follows its body: the counter is raised at the start of each
   pass and copied into a second variable, and both are reported once the loop ends. */
#include <stdio.h>

int main(void)
{
    int a;
    int x;

    a = 0;
    do {
        a++;
        x = a;
        printf("%d ", a);
    } while (a <= 9);
    printf("a is %d, x is %d\n", a, x);
    return 0;
}
