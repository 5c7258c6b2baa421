#!/usr/bin/env bash
# Prints how many instructions a whole run of dealhands costs against the
# floor program in bench/floor.c, as counted by callgrind.  Each round
# is dealt at its own second, given through the test suite's stand-in
# clock, so each round deals from a new seed and the counts do not depend
# on when the script runs.
#
#   bench/ratio.sh [runs]      (default 20 runs; LIMIT=1.5 by default)
#
# Exits with status 1 when the ratio of the means is above LIMIT.  The
# program counted is the default preset's build, or PROGRAM where it is
# set; the floor program is built with CFLAGS (-O2 by default) and
# LDFLAGS, so that a program built with other flags can be compared with
# a floor built with the same.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
limit=${LIMIT:-1.5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

program=${PROGRAM:-}
if [[ -z $program ]]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target dealhands >/dev/null
    program=build/default/dealhands
fi
# The flags are lists of words, as make passes them.
# shellcheck disable=SC2086
# shellcheck source=tests/geometry
. tests/geometry
"${CC:-cc}" ${CFLAGS:--O2} -DTABLE_BYTES="$table_bytes" -o "$work/floor" bench/floor.c ${LDFLAGS:-}
# Both programs get the stand-in clock, so that its loading costs alike.
"${CXX:-c++}" -std=c++20 -O2 -shared -fPIC -o "$work/fixed_clock.so" tests/fixed_clock.cpp

# Prints the instruction count of one run of the given program, dealt at
# the given second.
count() {
    DEALHANDS_TEST_CLOCK=$2 LD_PRELOAD="$work/fixed_clock.so" \
        timeout 300 valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" </dev/null 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}

# One second a round, from 2026-12-26 00:00:00 UTC on.
for ((round = 1; round <= runs; round++)); do
    second=$((1798243200 + round))
    echo "$(count "$program" "$second") $(count "$work/floor" "$second")"
done >"$work/counts"

awk -v limit="$limit" -v machine="$(uname -m)" '
    { program += $1; floor += $2; if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
    END {
        n = NR
        ratio = program / floor
        printf "runs: %d (%s)\n", n, machine
        printf "dealhands: mean %.0f instructions (min %d, max %d)\n", program / n, min, max
        printf "floor:     mean %.0f instructions\n", floor / n
        printf "ratio:     %.3f (limit %s)\n", ratio, limit
        exit ratio > limit
    }' "$work/counts"
