#!/bin/sh
# Checks the documents against the program: the README's sample table
# is what the program deals at the second that the README names, and the
# figures that the README and the manual page give of the table are its
# own: the number of cards, and in the page its column width and its
# size (and its size with CR LF line ends, as on Windows).
# Usage: docs_figures.sh README PAGE SCRATCH-DIRECTORY PROGRAM-COMMAND...
# where the program is the one with the stand-in clock, and the command
# may start with the emulator that runs it.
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
second=$(tr '\n' ' ' <"$readme" | sed 's/  */ /g' | sed -n 's/.*what glibc deals at the second \([0-9]*\).*/\1/p')
[ -n "$second" ] || fail "$readme names no second of its sample table"
awk '/what glibc deals/ { found = 1 }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$readme" >"$scratch/sample"
DEALHANDS_TEST_CLOCK=$second "$@" </dev/null >"$scratch/table"
cmp "$scratch/sample" "$scratch/table" >/dev/null ||
    fail "$readme: its sample is not the table dealt at $second: $(diff "$scratch/sample" "$scratch/table" | head -n 4)"

size=$(wc -c <"$scratch/table")
lines=$(wc -l <"$scratch/table")
row=$(sed -n 5p "$scratch/table")
width=$((${#row} / 4))
cards=$(sed -n '5,17p' "$scratch/table" | awk '{ cells += length($0) / 15 } END { print cells }')

# figure FILE PATTERN VALUE: the number that the sentence matching the
# pattern gives, with the number written as N, must be the value.
figure() {
    given=$(tr '\n' ' ' <"$1" | sed 's/  */ /g' | sed -n "s/.*$2.*/\\1/p")
    [ "$given" = "$3" ] || fail "$1 says ${given:-nothing} where the table has $3: /$2/"
}
figure "$readme" 'shuffles a standard deck of \([0-9]*\) playing cards' "$cards"
figure "$page" 'shuffles a standard deck of \([0-9]*\) playing cards' "$cards"
figure "$page" 'Each column is \([0-9]*\) characters wide' "$width"
figure "$page" 'the table is \([0-9]*\) bytes' "$size"
figure "$page" 'bytes (\([0-9]*\) on Windows, with CR LF' "$((size + lines))"
