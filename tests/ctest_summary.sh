#!/bin/sh
# Checks the output of a run of ctest: at least one test ran, none failed
# and none was left out.  A command that ran no tests at all, such as a
# configure alone, must not pass for a test run.
# Usage: ctest_summary.sh LOG
set -eu
if ! grep -Eq '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$1"; then
    echo "$1: no run of ctest in which tests ran and all passed" >&2
    exit 1
fi
if grep -q '^The following tests did not run:' "$1"; then
    echo "$1: tests were skipped" >&2
    exit 1
fi
