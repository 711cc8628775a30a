/* A switch on the argument count with the dense labels 2 to 7 and a default:
   the shape a compiler can turn into one range test and one indexed jump. */
#include <stdio.h>

int main(int argc, char *argv[])
{
    switch (argc) {
    case 2:
        printf("Two!\n");
        break;
    case 3:
        printf("Three!\n");
        break;
    case 4:
        printf("Four!\n");
        break;
    case 5:
        printf("Five!\n");
        break;
    case 6:
        printf("Six!\n");
        break;
    case 7:
        printf("Seven!\n");
        break;
    default:
        printf("Other!\n");
        break;
    }
    return 0;
}
