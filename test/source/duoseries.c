/* A recursive Fibonacci whose function returns the record {F(n), F(n+1)} by
   value, by linear recursion: each level makes one call, on the index less 1.

   duoseries itself is defined for indexes of 0 or more and nests as deep as
   the index. So that no input can overrun the stack, main hands it only
   indexes whose recursion fits in the stack with room to spare, a bound
   derived from the stack limit (on Windows, which has none to ask for, from
   the bounds of the thread's stack), and still prints the true Fibonacci number
   (reduced modulo 2^32 into int, as every sum here is) for every int:
   - a negative index -m gives F(-m) = (-1)^(m+1) F(m), so -1 gives 1, -2 gives -1;
   - an index beyond the bound is reached from the pairs of two indexes that
     fit, by the addition rule F(a+b) = F(a)F(b+1) + F(a+1)F(b) - F(a)F(b),
     F(a+b+1) = F(a+1)F(b+1) + F(a)F(b). */
#include <stdio.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

/* More than one level of duoseries takes on any target, so that the bound
   below errs on the safe side. */
#define FRAME_BYTES 256

/* The stack assumed when the limit is unlimited or larger: an unlimited
   limit promises no particular room, and a user-mode emulator gives its
   guest a fixed stack of this size whatever an unlimited limit says. */
#define STACK_BYTES (8 * 1024 * 1024)

typedef struct fibpair {
    int cur;  /* F(n) */
    int next; /* F(n + 1) */
} fibpair;

fibpair duoseries(int n)
{
    fibpair pair;
    int temp;

    if (n == 0) {
        pair.cur = 0;
        pair.next = 1;
    } else {
        pair = duoseries(n - 1);
        temp = pair.cur;
        pair.cur = pair.next;
        pair.next = pair.next + temp;
    }
    return pair;
}

int main(void)
{
    /* Zero stands for the number when standard input holds no integer:
       scanf then stores nothing. */
    int number = 0;
    fibpair result;
    fibpair step;
#ifdef _WIN32
    ULONG_PTR stack_low, stack_high;
    ULONG_PTR room = STACK_BYTES;
#else
    struct rlimit stack;
    rlim_t room = STACK_BYTES;
#endif
    unsigned int depth;
    unsigned int index;
    unsigned int steps;
    int temp;

    /* Half the stack for the recursion: the limit also covers the
       arguments, the environment and the frames beneath main. Windows sets
       no limit apart from the stack itself: the whole of the thread's stack,
       from its lowest to its highest address, is what the limit is elsewhere. */
#ifdef _WIN32
    GetCurrentThreadStackLimits(&stack_low, &stack_high);
    if (stack_high - stack_low < room)
        room = stack_high - stack_low;
#else
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur < room)
        room = stack.rlim_cur;
#endif
    depth = room / 2 / FRAME_BYTES + 1;

    printf("Enter number: ");
    scanf("%d", &number);

    /* The magnitude as unsigned, so that -2147483648 has one too. */
    index = number < 0 ? 0u - (unsigned int)number : (unsigned int)number;
    if (index <= depth) {
        result = duoseries(index);
    } else {
        result = duoseries(index % depth);
        step = duoseries(depth);
        for (steps = index / depth; steps > 0; steps--) {
            temp = result.cur * step.next + result.next * step.cur - result.cur * step.cur;
            result.next = result.next * step.next + result.cur * step.cur;
            result.cur = temp;
        }
    }
    if (number < 0 && index % 2 == 0)
        result.cur = -result.cur;

    printf("Fibonacci of %d is %d\n", number, result.cur);
    return 0;
}
