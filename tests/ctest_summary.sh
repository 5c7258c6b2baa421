#!/bin/sh
# Checks a ctest log: tests ran, none failed or was left out, and, where
# a number is given, as many as "ctest -N" counts; it names the failed.
# Usage: ctest_summary.sh LOG [TESTS]
set -eu
if grep -q '^The following tests FAILED:' "$1"; then
    echo "$1: tests failed:" >&2
    sed -n '/^The following tests FAILED:/,/^[^ \t]/{/^[ \t]/p}' "$1" >&2
    exit 1
fi
if ! grep -Eq '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$1"; then
    echo "$1: no run of ctest in which tests ran and all passed" >&2
    exit 1
fi
if grep -q '^The following tests did not run:' "$1"; then
    echo "$1: tests were skipped" >&2
    exit 1
fi
if [ $# -ge 2 ]; then
    ran=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$1" | tail -n 1)
    if [ "$ran" != "$2" ]; then
        echo "$1: $ran tests ran, not the $2 of the whole suite" >&2
        exit 1
    fi
fi
