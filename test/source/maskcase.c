/* A switch on the argument count less 2, masked with 7: every value the mask
   can give has a label, so no range test is needed ahead of the selection. */
#include <stdio.h>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        printf("Other!\n");
    } else {
        switch ((argc - 2) & 7) {
        case 0:
            printf("Two!\n");
            break;
        case 1:
            printf("Three!\n");
            break;
        case 2:
            printf("Four!\n");
            break;
        case 3:
            printf("Five!\n");
            break;
        case 4:
            printf("Six!\n");
            break;
        case 5:
        case 6:
        case 7:
            printf("Seven or more!\n");
            break;
        }
    }
    return 0;
}
