# needs:
# after:
# checks: the check of a ctest log, and the workflow runner that makes it, on planted logs
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tests" "$scratch/.ci/lib"
cp tests/ctest_summary.sh "$scratch/tests/"
cp .ci/lib/workflow.sh "$scratch/.ci/lib/"
# A ctest log where all passed passes the check, and each faulty one
# fails it.
log() {
    printf '%s\n' "$@" >"$scratch/ctest.log"
    tests/ctest_summary.sh "$scratch/ctest.log" ${suite:+"$suite"} 2>/dev/null
}
suite=
log "100% tests passed, 0 tests failed out of 3" || fail "a log where all passed was refused"
! log "-- Configuring done" || fail "a log in which no test ran passed"
! log "No tests were found!!!" "100% tests passed, 0 tests failed out of 0" ||
    fail "a log of no tests passed"
! log " 2/3 Test #2: b ...***Failed" "67% tests passed, 1 tests failed out of 3" \
    "The following tests FAILED:" "	  2 - b (Failed)" || fail "a log with a failed test passed"
{ tests/ctest_summary.sh "$scratch/ctest.log" 2>&1 || true; } >"$scratch/named"
grep -q "2 - b (Failed)" "$scratch/named" ||
    fail "the failed test was not named"
! log "100% tests passed, 0 tests failed out of 2" "The following tests did not run:" \
    "  3 - c (Skipped)" || fail "a log with a test that did not run passed"
suite=4
log "100% tests passed, 0 tests failed out of 4" || fail "a log of the whole suite was refused"
! log "100% tests passed, 0 tests failed out of 3" || fail "a log of part of the suite passed"

# The workflow runner checks the log: a workflow that runs no test, as a
# stand-in cmake does, fails.
cat >"$scratch/cmake" <<'PLANTED'
#!/bin/sh
echo "-- Configuring done"
PLANTED
chmod +x "$scratch/cmake"
! (cd "$scratch" && PATH="$scratch:$PATH" && . .ci/lib/workflow.sh && workflow dev) \
    >/dev/null 2>&1 || fail "the workflow runner passed a workflow that ran no test"
echo "ctest-log: the check of a ctest log holds"
