/*
 * The least a run can cost: one 852-byte table handed to stdio in one
 * call, a flush and a wait for one character.  The benchmark script
 * compares the real program's instruction count with this one's.
 */
#include <stdio.h>
#include <string.h>

int main(void)
{
    static char table[852];

    memset(table, ' ', sizeof table);
    fwrite(table, 1, sizeof table, stdout);
    fflush(stdout);
    (void)getchar();
    return 0;
}
