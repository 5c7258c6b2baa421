# needs:
# after:
# order: 0
# checks: the dispatcher, the gate files' headers and the ctest log check, each on planted faults
# Checks CI itself.  Each gate's headers: that it says what it checks and
# where it runs, that it runs after the gates whose build folders it
# reads, and that a gate that runs the test suite needs the tools that
# the tests name.  Then the real dispatcher, on gates planted in a copy
# of .ci: that a failed command fails its gate and is named with the
# gate's line, a shared piece's too; that prerequisites run first, and a
# gate after a failed one does not; that an unknown gate, and a missing
# or broken package, run nothing; that --keep-going names every failed
# gate; that a gate file dropped in is a gate, and a file of one gate
# per build makes a gate for each.  Last, that the check of a ctest log
# passes only a run where the whole suite ran and all passed, and that
# the workflow runner makes that check.
fail() {
    echo "self-check: $*" >&2
    exit 1
}

# The gates' headers as the dispatcher reads them: name, file, order,
# the gates it runs after, the folders it makes, what it needs.
bash .ci/run --headers >"${TMPDIR:-/tmp}/dealhands-gates.$$" || fail "the dispatcher cannot read the gates"
mapfile -t rows <"${TMPDIR:-/tmp}/dealhands-gates.$$"
rm -f "${TMPDIR:-/tmp}/dealhands-gates.$$"
declare -A after_of=() maker=()
for row in "${rows[@]}"; do
    IFS='|' read -r gate _ _ after makes _ <<<"$row"
    after_of[$gate]=$after
    for folder in $makes; do
        maker[$folder]=$gate
    done
done

# Prints the gates that a gate runs after, and those that they run
# after, and so on.
before_all() {
    local gate
    for gate in ${after_of[$1]}; do
        echo "$gate"
        before_all "$gate"
    done
}

# The dispatcher itself refuses a gate without an order, or after one
# that is no gate or that its order does not put first.
listed=$(bash .ci/run --list)
for row in "${rows[@]}"; do
    IFS='|' read -r gate file _ _ _ _ <<<"$row"
    for key in needs after checks; do
        grep -q "^# $key:" ".ci/gates/$file.sh" || fail "$file.sh has no # $key: line"
    done
    [[ -n $(awk -v gate="$gate" '$1 == gate { $1 = ""; print }' <<<"$listed" | tr -d ' ') ]] ||
        fail "$gate: --list says nothing of what it checks"
    # A gate that reads a folder that another gate makes runs after it.
    earlier=" $(before_all "$gate" | paste -sd' ') "
    for folder in $(grep -o 'build/[A-Za-z0-9_-]*' ".ci/gates/$file.sh" | sort -u || true); do
        made_by=${maker[$folder]:-}
        [[ -z $made_by || $made_by == "$gate" || $earlier == *" $made_by "* ]] ||
            fail "$file.sh reads $folder, which $made_by makes, but does not run after it"
    done
    # A gate that runs the test suite here needs every tool that the
    # tests need, which {tests} stands for, or they fail for it where
    # another gate has not put it there; the chroots' gates put them in
    # their chroots.
    if grep -Eq '^[[:space:]]*workflow |readme_command\.sh Test' ".ci/gates/$file.sh" &&
        ! grep -q '^\. \.ci/lib/chroot\.sh' ".ci/gates/$file.sh" &&
        ! grep -q '^# needs:.*{tests}' ".ci/gates/$file.sh"; then
        fail "$file.sh runs the tests, but its # needs: has no {tests}, the tools that they need"
    fi
done

# The real dispatcher, with gates planted in a copy of .ci.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/packaging" "$scratch/tests" "$scratch/bin"
cp -r .ci "$scratch/.ci"
rm "$scratch/.ci/gates/"*
cp packaging/targets packaging/targets.sh "$scratch/packaging/"
cp tests/CMakeLists.txt tests/ctest_summary.sh "$scratch/tests/"
# plant NAME ORDER NEEDS AFTER COMMANDS [MORE HEADER LINES]
plant() {
    printf '# needs:%s\n# after:%s\n# order: %s\n# checks: the planted gate %s\n%s%s\n' \
        "$3" "$4" "$2" "$1" "${6:+$6$'\n'}" "$5" >"$scratch/.ci/gates/$1.sh"
}
dispatch() {
    (cd "$scratch" && env -u CI PATH="$scratch/bin:$PATH" bash .ci/run "$@") >"$scratch/out" 2>&1
}
# Each run's gates note their names in ran.
ran() {
    [[ $(paste -sd' ' "$scratch/ran" 2>/dev/null) == "$1" ]] ||
        fail "$2: the gates that ran were \"$(paste -sd' ' "$scratch/ran" 2>/dev/null)\", not \"$1\""
    rm -f "$scratch/ran"
}
failed() {
    grep -qx "ci: failed: $1" "$scratch/out" || fail "$2: not \"ci: failed: $1\": $(tail -n 3 "$scratch/out")"
}
plant first 10 "" "" $'echo first >>ran\nfalse\ntrue'
plant base 20 "" "" 'echo base >>ran'
plant pipe 30 "" " base" $'echo pipe >>ran\nfalse | true'
plant uses 40 "" " base" 'echo uses >>ran'
plant missing 50 " dealhands-no-such-package" "" 'echo missing >>ran'
plant later 60 "" " pipe" 'echo later >>ran'
cat >"$scratch/.ci/lib/shared.sh" <<'EOF'
# A shared piece whose command fails.
shared() {
    false
}
EOF
plant shared 70 "" "" $'. .ci/lib/shared.sh\necho shared >>ran\nshared'

! dispatch first || fail "a gate in which false failed passed"
grep -q "ci: first: .ci/gates/first.sh:6: false (status 1)" "$scratch/out" ||
    fail "the failed command was not named with its line: $(tail -n 3 "$scratch/out")"
failed first "a gate in which false failed"
rm -f "$scratch/ran"
! dispatch shared || fail "a gate whose shared piece failed passed"
grep -q "ci: shared: .ci/gates/shared.sh:7, in .ci/lib/shared.sh:3: false (status 1)" "$scratch/out" ||
    fail "a shared piece's failure was not named with the gate's line: $(tail -n 3 "$scratch/out")"
rm -f "$scratch/ran"
! dispatch pipe || fail "a gate in which a pipeline failed passed"
ran "base pipe" "a gate after another"
failed pipe "a gate in which a pipeline failed"
dispatch uses || fail "a gate that passes failed: $(cat "$scratch/out")"
ran "base uses" "a gate alone"
! dispatch first uses || fail "a run with a failed gate passed"
ran "first" "a run that stops at a failed gate"
failed first "a run that stops at a failed gate"
! dispatch --keep-going first later uses || fail "a run with failed gates passed"
ran "first base pipe uses" "--keep-going"
grep -qx "ci: gate 'later' not run, since 'pipe' failed" "$scratch/out" ||
    fail "a gate after a failed one was not said not to run"
failed "first pipe later" "--keep-going"
status=0
dispatch uses no-such-gate || status=$?
((status == 2)) && grep -q "^ci: no gate 'no-such-gate'; the gates are: first " "$scratch/out" ||
    fail "an unknown gate was not refused with the list"
for refused in "late 5||base|runs after base, whose order does not put it first" \
    "stray 95||no-such-gate|runs after 'no-such-gate', which is no gate" \
    "unplaced soon|||has no \"# order: NUMBER\" line"; do
    IFS='|' read -r planted _ after reason <<<"$refused"
    plant "${planted% *}" "${planted#* }" "" " $after" 'echo refused >>ran'
    status=0
    dispatch uses || status=$?
    ((status == 2)) && grep -qF "$reason" "$scratch/out" ||
        fail "a gate that $reason was not refused: $(tail -n 2 "$scratch/out")"
    ran "" "a gate that $reason"
    rm "$scratch/.ci/gates/${planted% *}.sh"
done
! dispatch uses missing || fail "a run with a missing package passed"
grep -q "lacks: dealhands-no-such-package" "$scratch/out" && grep -q "nothing was run" "$scratch/out" ||
    fail "the missing package was not named"
ran "" "a run with a missing package"

# A package that dpkg has installed but whose file is gone counts as
# missing; dpkg-query is a stand-in here, which says so of one package
# that lists a file that is there and of one that lists one that is not.
cat >"$scratch/bin/dpkg-query" <<EOF
#!/bin/sh
case "\$*" in
*dealhands-whole*|*dealhands-broken*) ;;
*) exec /usr/bin/dpkg-query "\$@" ;;
esac
case "\$1" in
-W) printf installed ;;
-L) case "\$2" in dealhands-whole) echo /bin/sh ;; *) echo "$scratch/bin/gone" ;; esac ;;
esac
EOF
chmod +x "$scratch/bin/dpkg-query"
plant whole 80 " dealhands-whole" "" 'echo whole >>ran'
plant broken 90 " dealhands-broken" "" 'echo broken >>ran'
dispatch whole || fail "a package whose files are all there was missing: $(tail -n 3 "$scratch/out")"
ran "whole" "a whole package"
! dispatch broken || fail "a run with a package whose file is gone passed"
grep -q "lacks: dealhands-broken" "$scratch/out" || fail "a package whose file is gone was not missing"
ran "" "a package whose file is gone"

# A gate file dropped in is a gate: listed, with what it checks, and run
# by its name; a file of one gate per build makes one for each build of
# the table with the column, each with its build's values.
plant dropped 100 "" "" 'echo dropped >>ran'
(cd "$scratch" && bash .ci/run --list) >"$scratch/list"
grep -q "^dropped  *the planted gate dropped$" "$scratch/list" ||
    fail "a gate file dropped in is not listed with what it checks"
dispatch dropped || fail "a gate file dropped in does not run: $(tail -n 3 "$scratch/out")"
ran "dropped" "a gate file dropped in"
plant each 110 "" "" 'echo "each $ROW" >>ran' '# rows: suite
# makes: build/{name}-{suite}'
presets=$(. packaging/targets.sh && targets name suite | awk -F '\t' '$2 != "-" { print $1 }')
each_ran=$(. packaging/targets.sh && targets name suite | awk -F '\t' '$2 != "-" { print "each " $1 }')
dispatch each || fail "the gates of one per build do not run: $(tail -n 3 "$scratch/out")"
ran "$(paste -sd' ' <<<"$each_ran")" "the gates of one per build, by the file's name"
dispatch "$(head -n 1 <<<"$presets")" || fail "a gate of one per build does not run by its name"
ran "$(head -n 1 <<<"$each_ran")" "a gate of one per build, by its name"
(cd "$scratch" && bash .ci/run --headers) >"$scratch/headers"
grep -q "^$(head -n 1 <<<"$presets")|each|110||build/$(head -n 1 <<<"$presets")-yes|" "$scratch/headers" ||
    fail "a gate of one per build does not have its build's values in its headers"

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
cat >"$scratch/bin/cmake" <<'EOF'
#!/bin/sh
echo "-- Configuring done"
EOF
chmod +x "$scratch/bin/cmake"
! (cd "$scratch" && PATH="$scratch/bin:$PATH" && . .ci/lib/workflow.sh && workflow dev) \
    >/dev/null 2>&1 || fail "the workflow runner passed a workflow that ran no test"
echo "self-check: the dispatcher, the gates' headers and the ctest log check hold"
