#!/bin/sh
# Checks that the table reaches a file, and a pipe, in one write(2) of
# 852 bytes, and that nothing else is written to standard output.
# Usage: one_write.sh STRACE PROGRAM SCRATCH-DIRECTORY
set -eu
strace=$1
program=$2
scratch=$3
mkdir -p "$scratch"

check() {
    writes=$(grep -c '^write(1,' "$scratch/trace" || true)
    whole=$(grep -c '^write(1, .*) = 852$' "$scratch/trace" || true)
    if [ "$writes" -ne 1 ] || [ "$whole" -ne 1 ]; then
        echo "to $1: expected one write of 852 bytes, got:" >&2
        grep '^write(1,' "$scratch/trace" >&2 || true
        exit 1
    fi
}

"$strace" -qq -e trace=write -o "$scratch/trace" "$program" </dev/null >"$scratch/table"
check file
"$strace" -qq -e trace=write -o "$scratch/trace" "$program" </dev/null | cat >/dev/null
check pipe
