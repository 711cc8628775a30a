/* A query of a path's status record and fourteen labelled lines, each value passed
   to printf as an int: narrower fields widen, wider ones keep their low 32 bits. */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char *argv[])
{
    struct stat st;
    int res;

    /* A failed query leaves the record unfilled: zero it first so that the
       lines after a failure show zeros rather than whatever the stack held.
       Without an argument there is no path to query at all. */
    memset(&st, 0, sizeof st);
    res = -1;
    if (argc > 1)
        res = stat(argv[1], &st);

    printf("res: %i\n", res);
    printf("dev: %i\n", (int)st.st_dev);
    printf("ino: %i\n", (int)st.st_ino);
    printf("mode: %i\n", (int)st.st_mode);
    printf("nlink: %i\n", (int)st.st_nlink);
    printf("uid: %i\n", (int)st.st_uid);
    printf("gid: %i\n", (int)st.st_gid);
    printf("rdev: %i\n", (int)st.st_rdev);
    printf("size: %i\n", (int)st.st_size);
    printf("blksize: %i\n", (int)st.st_blksize);
    printf("blocks: %i\n", (int)st.st_blocks);
    printf("atime: %i\n", (int)st.st_atime);
    printf("mtime: %i\n", (int)st.st_mtime);
    printf("ctime: %i\n", (int)st.st_ctime);
    return 0;
}
