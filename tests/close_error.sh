#!/bin/sh
# Checks that an error that only the close of standard output reports,
# as a network file system or a quota may defer one, still ends the run
# with the error line and status 1, and without the wait.  strace fails
# the program's own close of fd 1, found by counting its closes in a
# first run, since the loader and the C library close others before it.
# Usage: close_error.sh STRACE SCRATCH-DIRECTORY PROGRAM-COMMAND...
# where the command may start with the emulator that runs the program.
set -eu
strace=$1
scratch=$2
shift 2
mkdir -p "$scratch"

"$strace" -qq -e trace=close -o "$scratch/closes" "$@" </dev/null >"$scratch/table"
which=$(grep '^close(' "$scratch/closes" | grep -n '^close(1)' | cut -d: -f1)
if [ "$(echo "$which" | wc -w)" -ne 1 ]; then
    echo "expected one close of fd 1, got:" >&2
    cat "$scratch/closes" >&2
    exit 1
fi

# Standard input is a pipe held open, so that a run that waited would
# not end by itself; the timeout tells that apart from a failure.
rm -f "$scratch/input"
mkfifo "$scratch/input"
exec 3<>"$scratch/input"
status=0
timeout 20 "$strace" -qq -e trace=close -e inject=close:error=EIO:when="$which" \
    -o "$scratch/injected" "$@" <"$scratch/input" >"$scratch/table" 2>"$scratch/errors" ||
    status=$?
exec 3>&-
if [ "$status" -ne 1 ] ||
    [ "$(cat "$scratch/errors")" != "dealhands: write error: Input/output error" ]; then
    echo "a failed close of standard output gave status $status and this on stderr:" >&2
    cat "$scratch/errors" >&2
    grep '^close(1)' "$scratch/injected" >&2 || true
    exit 1
fi
