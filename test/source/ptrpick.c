/* Four two-way selections between the addresses of eight empty functions,
   steered by a stored 0-or-1 condition and checked against a direct retest. */
#include <stdio.h>

/* Never called: only their addresses are taken and compared. Each is its own
   definition, so the eight addresses differ. */
void func1(void) {}
void func2(void) {}
void func3(void) {}
void func4(void) {}
void func5(void) {}
void func6(void) {}
void func7(void) {}
void func8(void) {}

int main(int argc, char *argv[])
{
    int ok;
    int cond;
    void (*first)(void);
    void (*second)(void);
    void (*third)(void);
    void (*fourth)(void);

    ok = 0;
    cond = argc > 1;
    first = cond ? func1 : func2;
    second = cond ? func3 : func4;
    third = cond ? func5 : func6;
    fourth = cond ? func7 : func8;

    if (argc > 1)
        ok = first == func1 && second == func3 && third == func5 && fourth == func7;
    else
        ok = first == func2 && second == func4 && third == func6 && fourth == func8;

    if (ok)
        printf("Pass\n");
    else
        printf("Failed!\n");
    return !ok;
}
