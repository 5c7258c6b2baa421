# needs: valgrind gcc
# after: dev
# checks: a whole run of the developers' build under valgrind's memory checker, which must refuse a planted leak and read
memcheck() {
    timeout 300 valgrind --quiet --error-exitcode=1 --leak-check=full "$@" </dev/null >/dev/null
}
planted=build/valgrind-planted/planted
mkdir -p "${planted%/*}"
cat >"$planted.c" <<'PLANTED'
/* Leaks its memory and reads past it, yet exits 0. */
#include <stdlib.h>

int main(void)
{
    int *lost = malloc(4 * sizeof *lost);
    volatile int past = 0;

    if (lost != NULL) {
        past = lost[4];
    }
    return past * 0;
}
PLANTED
gcc -O0 -g -o "$planted" "$planted.c"
! memcheck "$planted" 2>"$planted.log" ||
    fail "valgrind passed $planted, which leaks and reads past its memory"
grep -q "Invalid read" "$planted.log" && grep -q "definitely lost" "$planted.log" ||
    fail "valgrind did not report the planted read and leak: $(head -n 5 "$planted.log")"
memcheck build/dev/dealhands
