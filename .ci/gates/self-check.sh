# needs:
# after:
# Checks CI itself: that the gate list and the gate files agree, that
# each gate runs after the gates it uses, that the real dispatcher fails
# a gate where any command in it fails, runs a gate's prerequisites
# first, refuses an unknown gate, runs nothing where a need is missing
# and with --keep-going names every failed gate; and that the check of
# a ctest log passes only a run where tests ran and all passed.
fail() {
    echo "self-check: $*" >&2
    exit 1
}

mapfile -t listed < <(bash .ci/run --list)
files=$(cd .ci/gates && ls | sed 's/\.sh$//' | sort | paste -sd' ')
[[ $(printf '%s\n' "${listed[@]}" | sort | paste -sd' ') == "$files" ]] ||
    fail "the gate list (${listed[*]}) and the files in .ci/gates ($files) differ"
for index in "${!listed[@]}"; do
    gate=${listed[index]}
    [[ $(sed -n 1p ".ci/gates/$gate.sh") == "# needs:"* ]] || fail "$gate.sh: no # needs: line"
    [[ $(sed -n 2p ".ci/gates/$gate.sh") == "# after:"* ]] || fail "$gate.sh: no # after: line"
    for before in $(sed -n '2s/^# after://p' ".ci/gates/$gate.sh"); do
        [[ " ${listed[*]:0:index} " == *" $before "* ]] ||
            fail "$gate runs after $before, which does not come before it in the list"
    done
done

# HACKING.md's table of the gates says what the gate files say, in their
# order: each row's name, needs and after.
header_words() {
    echo $(sed -n "$1s/^# $2://p" ".ci/gates/$3.sh")
}
documented=$(awk -F '|' '/^[|] gate [|]/ { on = 1; next } on && !/^[|]/ { exit }
    on && /^[|] `/ { print $2 "|" $4 "|" $5 }' HACKING.md |
    sed 's/`//g; s/  */ /g; s/ *[|] */|/g; s/^ //; s/ $//')
headers=$(for gate in "${listed[@]}"; do
    echo "$gate|$(echo $(header_words 1 needs "$gate") $(header_words 3 machine "$gate"))|$(
        header_words 2 after "$gate")"
done)
[[ $documented == "$headers" ]] ||
    fail "HACKING.md's table of the gates is not what the gates say:
$(diff <(echo "$documented") <(echo "$headers"))"

# The real dispatcher, with gates planted in a copy of .ci.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r .ci "$scratch/.ci"
plant() {
    printf '# needs:%s\n# after:%s\n%s\n' "$2" "$3" "$4" >"$scratch/.ci/gates/$1.sh"
}
dispatch() {
    (cd "$scratch" && env -u CI bash .ci/run "$@") >"$scratch/out" 2>&1
}
plant tests "" "" $'echo tests >>ran\nfalse\ntrue'
plant dev "" "" 'echo dev >>ran'
plant clang "" " dev" $'echo clang >>ran\nfalse | true'
plant m32 "" " dev" 'echo m32 >>ran'
plant format " dealhands-no-such-package" "" 'echo format >>ran'

! dispatch tests || fail "a gate in which false failed passed"
grep -q "tests.sh:4: false" "$scratch/out" || fail "the failed command was not named"
! dispatch clang || fail "a gate in which a pipeline failed passed"
[[ $(paste -sd' ' "$scratch/ran") == "tests dev clang" ]] || fail "dev did not run before clang"
rm "$scratch/ran"
dispatch m32 || fail "a gate that passes failed: $(cat "$scratch/out")"
[[ $(paste -sd' ' "$scratch/ran") == "dev m32" ]] || fail "m32 did not run after dev alone"
rm "$scratch/ran"
! dispatch tests m32 || fail "a run with a failed gate passed"
[[ $(paste -sd' ' "$scratch/ran") == "tests" ]] || fail "the run went on past a failed gate"
rm "$scratch/ran"
! dispatch --keep-going tests clang m32 || fail "a run with failed gates passed"
[[ $(paste -sd' ' "$scratch/ran") == "tests dev clang m32" ]] ||
    fail "--keep-going did not run every gate"
grep -q "^ci: failed: tests clang$" "$scratch/out" || fail "--keep-going did not name the failed"
rm "$scratch/ran"
status=0
dispatch m32 no-such-gate || status=$?
((status == 2)) && grep -q "^ci: no gate 'no-such-gate'; the gates are: self-check " "$scratch/out" ||
    fail "an unknown gate was not refused with the list"
! dispatch m32 format || fail "a run with a missing package passed"
grep -q "lacks: dealhands-no-such-package" "$scratch/out" && grep -q "nothing was run" "$scratch/out" ||
    fail "the missing package was not named"
[[ ! -e $scratch/ran ]] || fail "gates ran where a package was missing"

# A ctest log where all passed passes the check, and each faulty one
# fails it.
log() {
    printf '%s\n' "$@" >"$scratch/ctest.log"
    tests/ctest_summary.sh "$scratch/ctest.log" 2>/dev/null
}
log "100% tests passed, 0 tests failed out of 3" || fail "a log where all passed was refused"
! log "-- Configuring done" || fail "a log in which no test ran passed"
! log "No tests were found!!!" "100% tests passed, 0 tests failed out of 0" ||
    fail "a log of no tests passed"
! log " 2/3 Test #2: b ...***Failed" "67% tests passed, 1 tests failed out of 3" ||
    fail "a log with a failed test passed"
! log "100% tests passed, 0 tests failed out of 2" "The following tests did not run:" \
    "  3 - c (Skipped)" || fail "a log with a test that did not run passed"
echo "self-check: the dispatcher, the gate files and the ctest log check hold"
