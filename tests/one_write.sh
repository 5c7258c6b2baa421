#!/bin/sh
# Checks that the table reaches a file, and a pipe, in one write(2) of
# all its bytes with nothing else on standard output, and that the line that
# reports a lost table reaches standard error whole, in one write(2).
# Usage: one_write.sh STRACE SCRATCH-DIRECTORY PROGRAM-COMMAND...
# where the command may start with the emulator that runs the program.
set -eu
strace=$1
scratch=$2
shift 2
mkdir -p "$scratch"
# shellcheck source=tests/geometry
. "$(dirname "$0")/geometry"

trace() {
    "$strace" -qq -s 256 -e trace=write -o "$scratch/trace" "$@" </dev/null
}

# expect FD PATTERN WHERE: the one write to FD must match PATTERN.
expect() {
    writes=$(grep -c "^write($1," "$scratch/trace" || true)
    whole=$(grep -c "^write($1, $2" "$scratch/trace" || true)
    if [ "$writes" -ne 1 ] || [ "$whole" -ne 1 ]; then
        echo "$3: expected one write to fd $1, got:" >&2
        grep "^write(" "$scratch/trace" >&2 || true
        exit 1
    fi
}

trace "$@" >"$scratch/table"
expect 1 ".*) = $table_bytes\$" "table to a file"
trace "$@" | cat >/dev/null
expect 1 ".*) = $table_bytes\$" "table to a pipe"
trace "$@" >/dev/full 2>/dev/null || true
expect 2 '"dealhands: write error: No space left on device\\n", 48) = 48$' "error line"
