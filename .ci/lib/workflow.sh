# Sourced by the gates that run a preset's workflow.

# Runs the workflow of the preset given, its tests included, and checks
# that tests ran and all passed, and names those that failed.  The cross
# preset's log is named by its DEALHANDS_TARGET too.
workflow() {
    local log=build/workflow-$1${DEALHANDS_TARGET:+-$DEALHANDS_TARGET}.log
    mkdir -p build
    if ! cmake --workflow --preset "$1" </dev/null 2>&1 | tee "$log"; then
        tests/ctest_summary.sh "$log" || true
        echo "the workflow $1 failed; its log is $log" >&2
        return 1
    fi
    tests/ctest_summary.sh "$log"
}
