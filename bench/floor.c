/*
 * The least a run can cost: one table's worth of bytes, TABLE_BYTES of
 * them, handed to stdio in one call, a flush and a wait for one
 * character.  The benchmark script, which gives the size, compares the
 * real program's instruction count with this one's.
 */
#include <stdio.h>
#include <string.h>

int main(void)
{
    static char table[TABLE_BYTES];

    memset(table, ' ', sizeof table);
    fwrite(table, 1, sizeof table, stdout);
    fflush(stdout);
    (void)getchar();
    return 0;
}
