#!/usr/bin/env bash
# Prints a whole run's instruction count against bench/floor.c's, as
# HACKING.md's Cost section says, and fails above LIMIT (1.5).  PROGRAM
# is the program counted, CFLAGS and LDFLAGS the floor's flags.
#
#   bench/ratio.sh [runs]      (20 by default)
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
# shellcheck source=tests/geometry
. tests/geometry
# The flags are lists of words, as make passes them.
# shellcheck disable=SC2086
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
