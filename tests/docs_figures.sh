#!/bin/sh
# Checks the documents against the program: the README's sample is the
# table dealt at the second it names, and the figures of the README and
# the manual page are those of tests/geometry, which the table must fit.
# Usage: docs_figures.sh README PAGE SCRATCH-DIRECTORY PROGRAM-COMMAND...
set -eu
readme=$1
page=$2
scratch=$3
shift 3
mkdir -p "$scratch"

fail() {
    echo "$*" >&2
    exit 1
}

# "... what glibc deals at the second N (...)", and then the table in a
# code block.
second=$(tr '\n' ' ' <"$readme" | sed -n 's/  */ /g; s/.*what glibc deals at the second \([0-9]*\).*/\1/p')
[ -n "$second" ] || fail "$readme names no second of its sample table"
awk '/what glibc deals/ { found = 1 }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$readme" >"$scratch/sample"
DEALHANDS_TEST_CLOCK=$second "$@" </dev/null >"$scratch/table"
cmp "$scratch/sample" "$scratch/table" >/dev/null ||
    fail "$readme: its sample is not the table dealt at $second: $(diff "$scratch/sample" "$scratch/table" | head -n 4)"

# The figures of the table as the checks' geometry has them, which the
# table dealt must fit, so that a document that disagrees is named.
# shellcheck source=tests/geometry
. "$(dirname "$0")/geometry"
[ "$(wc -c <"$scratch/table")" -eq "$table_bytes" ] && [ "$(wc -l <"$scratch/table")" -eq "$table_lines" ] ||
    fail "the table dealt is not of the geometry of $(dirname "$0")/geometry"
cards=$((table_players * table_rows))

# figure FILE PATTERN VALUE: the number that the sentence matching the
# pattern gives, with the number written as N, must be the value.
figure() {
    given=$(tr '\n' ' ' <"$1" | sed 's/  */ /g' | sed -n "s/.*$2.*/\\1/p")
    [ "$given" = "$3" ] || fail "$1 says ${given:-nothing} where the table has $3: /$2/"
}
figure "$readme" 'shuffles a standard deck of \([0-9]*\) playing cards' "$cards"
figure "$page" 'shuffles a standard deck of \([0-9]*\) playing cards' "$cards"
figure "$page" 'Each column is \([0-9]*\) characters wide' "$table_width"
figure "$page" 'the table is \([0-9]*\) bytes' "$table_bytes"
figure "$page" 'bytes (\([0-9]*\) on Windows, with CR LF' "$table_windows_bytes"
