#!/bin/sh
# Checks the output of a run of ctest: at least one test ran, none failed
# and none was left out, and, where a number is given, that many ran, as
# "ctest -N" counts the suite, so that a command that runs part of it
# does not pass for one that runs it all.  A command that ran no tests at
# all, such as a configure alone, must not pass for a test run.  Where
# tests failed, it names them.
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
